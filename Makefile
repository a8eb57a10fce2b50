# The two entry points of the README. Both install what they need first.
BUILD_TYPE ?= Release
DEMO ?= examples/demo/demo.qlx

.PHONY: deps build demo test clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build build --target quillon

demo: build
	./build/quillon $(DEMO)

test: deps
	rm -rf build-test
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON
	cmake --build build-test
	cd build-test && ctest --output-on-failure -j4

clean:
	rm -rf build build-test
