# Two commands do all the set-up: `make test` and `make demo`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo bench clean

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

clean:
	rm -rf build build-* demo-output
