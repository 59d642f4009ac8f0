# Two commands do all the set-up: `make test` and `make demo`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# The program alone, optimised, without tests: what `make demo` runs and `make package` ships.
RELEASE_BUILD ?= build-release

.PHONY: deps program-deps configure build test release demo package check-package bench clean \
  windows windows-configure test-windows package-windows

deps:
	@scripts/setup-deps.sh

# What building the program alone needs: no clang, test libraries or browser.
program-deps:
	@scripts/setup-deps.sh --program

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

release: program-deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_BUILD_TESTS=OFF \
	  $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target vantor

demo: release
	rm -rf demo-output
	$(RELEASE_BUILD)/driver/vantor -i examples -o demo-output
	@echo "--- written:"
	@find demo-output -type f | sort
	@echo "--- api/features:"
	@cat demo-output/api/features; echo

# $(RELEASE_BUILD)/packages/: vantor_<version>_<arch>.deb and vantor-<version>-<system>.tar.gz
package: release
	@VANTOR_EXTRA_PACKAGES="dpkg-dev file" scripts/setup-deps.sh --program
	cd $(RELEASE_BUILD) && cpack
	@ls -l $(RELEASE_BUILD)/packages/*.deb $(RELEASE_BUILD)/packages/*.tar.gz

# Unpacks the packages into a temporary root and runs what they install on examples/.
check-package: package
	@VANTOR_EXTRA_PACKAGES="man-db" scripts/setup-deps.sh --program
	scripts/check-package.sh $(RELEASE_BUILD)/packages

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
