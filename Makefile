# The two entry points of the README. Both install what they need first.
BUILD_TYPE ?= Release
DEMO ?= examples/demo/demo.qlx

.PHONY: deps build demo test bench clean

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

# Every benchmark of a Release build, each figure beside its target (scripts/run-bench).
bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_WERROR=OFF
	cmake --build build-release
	python3 scripts/run-bench build-release

clean:
	rm -rf build build-test build-release
