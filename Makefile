# Two commands do all the set-up: `make test` and `make demo`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo bench clean windows windows-configure test-windows \
  package-windows

deps:
	@scripts/setup-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	rm -rf demo-output
	$(BUILD)/driver/vantor -i examples -o demo-output
	@echo "--- written:"
	@find demo-output -type f | sort
	@echo "--- api/features:"
	@cat demo-output/api/features; echo

bench:
	$(MAKE) build BUILD=build-bench BUILD_TYPE=Release CMAKE_FLAGS="-DVANTOR_BUILD_BENCH=ON"

# Windows: vantor.exe cross-built with MinGW-w64 (static, x86-64), tested under wine.
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix googletest
WINE_PACKAGES = wine64

windows-configure:
	@VANTOR_EXTRA_PACKAGES="$(VANTOR_EXTRA_PACKAGES) $(WINDOWS_PACKAGES)" scripts/setup-deps.sh
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)

windows: windows-configure
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target vantor
	@echo "built $(WINDOWS_BUILD)/driver/vantor.exe"

test-windows: windows-configure
	@VANTOR_EXTRA_PACKAGES="$(VANTOR_EXTRA_PACKAGES) $(WINE_PACKAGES)" scripts/setup-deps.sh
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) configure
	cmake --build $(BUILD) -j $(JOBS) --target vantor
	scripts/compare-windows.sh $(WINDOWS_BUILD)/driver/vantor.exe $(BUILD)/driver/vantor

package-windows: windows
	scripts/package-windows.sh $(WINDOWS_BUILD)

clean:
	rm -rf build build-* demo-output
