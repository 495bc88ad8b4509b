# The two commands of the README: `make run` and `make test`. Both install what is missing.
PACKAGES := g++ cmake make pkg-config libncurses-dev libgtest-dev tmux locales
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test setup build install clean

setup:
	@scripts/need-packages.sh $(PACKAGES)

build: setup
	cmake -S . -B $(BUILD) -DZEL_SANITIZE=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zel examples/menu.dat

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: setup
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX))
	cmake --build build-release -j $(JOBS)
	cmake --install build-release

clean:
	rm -rf $(BUILD) build-release
