# The two entry points of the README. Both install what they need first.
BUILD_TYPE ?= Release
DEMO ?= examples/demo/demo.qlx
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(sort $(basename $(notdir $(filter-out fuzz/driver.cpp fuzz/libfuzzer_entry.cpp,$(wildcard fuzz/*.cpp)))))

# Where `make install` puts the programs and their files.
PREFIX ?= /usr/local

.PHONY: deps build demo test bench fuzz clean install deb web web-test

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build build --target quillon

demo: build
	./build/quillon $(DEMO)

# The release build of `make build`, installed under PREFIX with its manual pages, desktop entry,
# MIME type, icons, metainfo and examples (DESTDIR=... stages it elsewhere).
install: build
	cmake --build build --target quillon-check quillon_packaging
	cmake --install build --prefix $(PREFIX)

# quillon_<version>_<arch>.deb in this directory, from a release build of its own with the
# distribution's compiler flags (hardening included); the package's dependencies are computed
# from the binaries by dpkg-shlibdeps.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build build-deb --target quillon quillon-check quillon_packaging
	rm -f build-deb/package/quillon_*.deb
	cd build-deb && cpack --config CPackConfig.cmake
	cp build-deb/package/quillon_*.deb .
	@ls -l quillon_*.deb

# The suite runs twice: as built for release (warnings are errors), and under AddressSanitizer
# and UndefinedBehaviorSanitizer, where any finding fails its test. g++ 12 reports false
# maybe-uninitialized warnings under the sanitizers, so that tree does not make warnings fatal;
# it is built at -O1 with line tables only, which keeps its build short on a small machine and
# its reports readable.
test: deps
	rm -rf build-test build-test-sanitize
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON
	cmake --build build-test
	cd build-test && ctest --output-on-failure -j4
	cmake -S . -B build-test-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQUILLON_SANITIZE=ON -DQUILLON_WERROR=OFF -DQUILLON_BENCH=OFF
	cmake --build build-test-sanitize
	cd build-test-sanitize && ctest --output-on-failure -j4

# Each fuzz target runs under libFuzzer for FUZZ_SECONDS, starting from its corpus in
# fuzz/corpus/<name>/ (new inputs collect in build-fuzz/corpus/<name>/, crashes in
# build-fuzz/crashes/). Copy an input that found a fault into fuzz/corpus/<name>/ once fixed.
fuzz: deps
	bash scripts/install-deps --fuzz
	CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_LIBFUZZER=ON -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build build-fuzz --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes; \
	  dict=; if [ -f fuzz/dict/$$t.dict ]; then dict=-dict=fuzz/dict/$$t.dict; fi; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t- $$dict build-fuzz/corpus/$$t fuzz/corpus/$$t \
	    2> build-fuzz/$$t.log || { tail -n 60 build-fuzz/$$t.log; exit 1; }; \
	  grep -E '^stat::number_of_executed_units' build-fuzz/$$t.log | sed "s/^/fuzz: $$t /"; \
	done

# Every benchmark of a Release build, each figure beside its target (scripts/run-bench).
bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_WERROR=OFF
	cmake --build build-release
	python3 scripts/run-bench build-release

clean:
	rm -rf build build-test build-test-sanitize build-fuzz build-release build-deb build-web

# The player for a web page in build-web/: index.html, quillon.js, quillon.wasm and quillon.data
# (the story, STORY=path/to/story.qlx, the demo by default). The libraries are built once into
# ~/.cache/quillon-web (scripts/build-web-libs); serve the folder from any static web server.
STORY ?= $(DEMO)
WEB_CACHE ?= $(HOME)/.cache/quillon-web
web: export EM_CONFIG = $(CURDIR)/packaging/web/emscripten.config
web:
	bash scripts/install-deps --web
	QUILLON_WEB_CACHE=$(WEB_CACHE) bash scripts/build-web-libs
	cmake -S . -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/packaging/web/toolchain.cmake \
	  -DQUILLON_WEB_LIBS=$(WEB_CACHE)/libs.cmake -DQUILLON_WEB_STORY=$(abspath $(STORY)) \
	  -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build build-web/cmake --target quillon
	cp build-web/cmake/src/web/index.html build-web/cmake/src/web/quillon.js \
	  build-web/cmake/src/web/quillon.wasm build-web/cmake/src/web/quillon.data build-web/
