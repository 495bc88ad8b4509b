# The commands of the README. Each installs the Debian packages it needs when they are missing.
PACKAGES := g++ cmake make pkg-config libncurses-dev
TEST_PACKAGES := $(PACKAGES) libgtest-dev tmux locales bash zsh
CLANG_PACKAGES := $(TEST_PACKAGES) clang libclang-rt-14-dev
DEB_PACKAGES := $(PACKAGES) dpkg-dev file lintian tmux
JOBS := $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
VERSION = $(shell sed -n 's/.*kVersion = "\(.*\)".*/\1/p' src/run/startup.cpp)
ARCH = $(shell dpkg --print-architecture)
DEB = zel_$(VERSION)_$(ARCH).deb

.PHONY: run test test-clang install deb clean

# An optimized zel, no sanitizers, no tests. Its status is the chosen entry's number, not a
# failure: shown, not passed on to make.
run:
	@scripts/need-packages.sh $(PACKAGES)
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF
	cmake --build build-release -j $(JOBS) --target zel
	@status=0; ./build-release/zel examples/menu.dat || status=$$?; echo "zel: exit status $$status"

# The tests on zel built with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors; test-clang does the same with clang in a build of its own. The unit tests also run
# shuffled, each program in one process (the seed is printed with a failure).
test:
	@scripts/need-packages.sh $(TEST_PACKAGES)
	cmake -S . -B build -DZEL_SANITIZE=ON -DZEL_WERROR=ON
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-clang:
	@scripts/need-packages.sh $(CLANG_PACKAGES)
	CXX=clang++ cmake -S . -B build-clang -DZEL_SANITIZE=ON -DZEL_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS)

install:
	@scripts/need-packages.sh $(PACKAGES)
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build build-release -j $(JOBS)
	cmake --install build-release

# zel_VERSION_ARCH.deb here, then lintian and a run of the unpacked package.
deb:
	@scripts/need-packages.sh $(DEB_PACKAGES)
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB
	cp build-deb/$(DEB) .
	lintian --fail-on error $(DEB)
	scripts/check-deb.sh $(DEB)

clean:
	rm -rf build build-clang build-release build-deb zel_*.deb
