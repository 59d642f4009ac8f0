# Two commands do all the set-up: `make test` and `make demo`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# The program alone, optimised, without tests: what `make demo` runs and `make package` ships.
RELEASE_BUILD ?= build-release

.PHONY: deps configure build test release demo package check-package bench clean

deps:
	@scripts/setup-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

release: deps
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
	@VANTOR_EXTRA_PACKAGES="dpkg-dev file" scripts/setup-deps.sh
	cd $(RELEASE_BUILD) && cpack
	@ls -l $(RELEASE_BUILD)/packages/*.deb $(RELEASE_BUILD)/packages/*.tar.gz

# Unpacks the packages into a temporary root and runs what they install on examples/.
check-package: package
	@VANTOR_EXTRA_PACKAGES="man-db" scripts/setup-deps.sh
	scripts/check-package.sh $(RELEASE_BUILD)/packages

bench:
	$(MAKE) build BUILD=build-bench BUILD_TYPE=Release CMAKE_FLAGS="-DVANTOR_BUILD_BENCH=ON"

clean:
	rm -rf build build-* demo-output
