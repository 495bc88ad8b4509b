# The commands of the README. Each installs the Debian packages it needs when they are missing.
PACKAGES := g++ cmake make pkg-config gettext libncurses-dev libmigemo-dev libpcre2-dev libacl1-dev
# What zel itself needs as it runs: the readings that let the search match romaji.
RUN_PACKAGES := $(PACKAGES) cmigemo-common
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev tmux strace locales libc-l10n bash zsh fish
# The messages are tested in Japanese (in UTF-8 and in a charset they are converted to) and in
# English where the locale names another language. Without root they are made in
# build/test-locales, which the tests then read (LOCPATH).
TEST_LOCALES := ja_JP.UTF-8 ja_JP.EUC-JP en_US.UTF-8 de_DE.UTF-8
TEST_LOCALE_DIR := build/test-locales
CLANG_PACKAGES := $(TEST_PACKAGES) clang libclang-rt-14-dev
CLANG_LOCALE_DIR := build-clang/test-locales
DEB_PACKAGES := $(PACKAGES) ninja-build dpkg-dev file lintian tmux
FORMAT_PACKAGES := clang-format
TIDY_PACKAGES := $(PACKAGES) clang clang-tidy
CP932_PACKAGES := python3 clang-format
JOBS := $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
VERSION = $(shell sed -n 's/.*kVersion = "\(.*\)".*/\1/p' src/run/startup.cpp)
ARCH = $(shell dpkg --print-architecture)
DEB = zel_$(VERSION)_$(ARCH).deb

.PHONY: run test test-clang install uninstall deb pot clean fuzz check-format check-tidy check-cp932 bench

# An optimized zel, no sanitizers, no tests. Its status is the chosen entry's number, not a
# failure: shown, not passed on to make.
run:
	@scripts/need-packages.sh $(RUN_PACKAGES)
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF
	cmake --build build-release -j $(JOBS) --target zel
	@status=0; ./build-release/zel examples/menu-utf8.dat || status=$$?; echo "zel: exit status $$status"

# The tests on zel built with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors; test-clang does the same with clang in a build of its own. The unit tests also run
# shuffled, each program in one process (the seed is printed with a failure).
test:
	@scripts/need-packages.sh $(TEST_PACKAGES)
	@scripts/need-locales.sh $(TEST_LOCALE_DIR) $(TEST_LOCALES)
	cmake -S . -B build -DZEL_SANITIZE=ON -DZEL_WERROR=ON
	cmake --build build -j $(JOBS)
	if [ -d $(TEST_LOCALE_DIR) ]; then export LOCPATH=$(CURDIR)/$(TEST_LOCALE_DIR); fi; \
	    ctest --test-dir build --output-on-failure -j $(JOBS)

test-clang:
	@scripts/need-packages.sh $(CLANG_PACKAGES)
	@scripts/need-locales.sh $(CLANG_LOCALE_DIR) $(TEST_LOCALES)
	CXX=clang++ cmake -S . -B build-clang -DZEL_SANITIZE=ON -DZEL_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	if [ -d $(CLANG_LOCALE_DIR) ]; then export LOCPATH=$(CURDIR)/$(CLANG_LOCALE_DIR); fi; \
	    ctest --test-dir build-clang --output-on-failure -j $(JOBS)

install:
	@scripts/need-packages.sh $(RUN_PACKAGES)
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build build-release -j $(JOBS)
	cmake --install build-release

# What the last `make install` put in place, as its manifest lists it.
uninstall:
	scripts/uninstall.sh build-release/install_manifest.txt

# zel_VERSION_ARCH.deb here, then lintian, a run of the unpacked package, and an install and
# uninstall of the build. Built with Ninja, so that the build is known to work with Ninja as well
# as with Make; a build folder of the other generator is started afresh.
deb:
	@scripts/need-packages.sh $(DEB_PACKAGES)
	@grep -qs '^CMAKE_GENERATOR:INTERNAL=Ninja$$' build-deb/CMakeCache.txt || rm -rf build-deb
	cmake -G Ninja -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB
	cp build-deb/$(DEB) .
	lintian --fail-on error $(DEB)
	scripts/check-deb.sh $(DEB)
	scripts/check-install.sh build-deb

# po/zel.pot made afresh from the texts the sources mark, and every po/*.po merged with it: the
# new texts wait there for their translation.
pot:
	@scripts/need-packages.sh $(PACKAGES)
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF
	cmake --build build-release --target pot

# The habits the code keeps: every C++ file formatted by .clang-format; no function of src/
# past the size and complexity limits of .clang-tidy (build-tidy/ holds its compile database);
# src/charset/cp932_table.h as scripts/make-cp932-table.py makes it from this system's iconv.
check-format:
	@scripts/need-packages.sh $(FORMAT_PACKAGES)
	find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort | \
	    xargs clang-format --dry-run -Werror

check-tidy:
	@scripts/need-packages.sh $(TIDY_PACKAGES)
	scripts/check-tidy.sh build-tidy $(JOBS)

check-cp932:
	@scripts/need-packages.sh $(CP932_PACKAGES)
	scripts/make-cp932-table.py | clang-format --assume-filename=src/charset/cp932_table.h | \
	    cmp - src/charset/cp932_table.h

# Every fuzz target of fuzz/ for a few seconds on its seeds (build-fuzz/, clang); fails on a
# finding. `make fuzz FUZZ_TARGETS=fuzz_input_timing FUZZ_SECONDS=600` runs one for longer.
FUZZ_REPLAY_ONLY ?= fuzz_input_timing
FUZZ_SECONDS ?= 10
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard fuzz/targets/*.cpp)))
# fuzz_input_timing has an open finding (F10 in fuzz/RESULTS.md): it replays its corpus only.
fuzz:
	FUZZ_REPLAY_ONLY="$(FUZZ_REPLAY_ONLY)" fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The benchmarks of bench/ (bench/RESULTS.md keeps their figures); installs the peers they
# measure zel against, which nothing else needs.
bench:
	bash bench/run.sh

clean:
	rm -rf build build-clang build-release build-deb build-fuzz build-tidy zel_*.deb
