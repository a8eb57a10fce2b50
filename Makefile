# The two entry points of the README. Both install what they need first.
BUILD_TYPE ?= Release
DEMO ?= examples/demo/demo.qlx
# Seconds each fuzz target runs under `make fuzz`, and under `make test`.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 10
# The fuzz targets are built with clang, whose libFuzzer the Debian package brings.
FUZZ_CONFIGURE = CC=clang-19 CXX=clang++-19 cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_LIBFUZZER=ON -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
FUZZ_TARGETS := $(sort $(basename $(notdir $(filter-out fuzz/driver.cpp fuzz/libfuzzer_entry.cpp,$(wildcard fuzz/*.cpp)))))

# Where `make install` puts the programs and their files.
PREFIX ?= /usr/local

.PHONY: deps build demo test bench fuzz clean install deb web web-test web-check-breaks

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
# its reports readable. Then every fuzz target runs under libFuzzer for FUZZ_TEST_SECONDS (as
# `make fuzz` builds them), so a fault the fuzzer finds in seconds fails the test too.
test: deps
	bash scripts/install-deps --fuzz
	rm -rf build-test build-test-sanitize
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON
	cmake --build build-test
	cd build-test && ctest --output-on-failure -j4
	cmake -S . -B build-test-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQUILLON_SANITIZE=ON -DQUILLON_WERROR=OFF -DQUILLON_BENCH=OFF
	cmake --build build-test-sanitize
	cd build-test-sanitize && ctest --output-on-failure -j4
	rm -rf build-test-fuzz
	$(FUZZ_CONFIGURE) -B build-test-fuzz
	cmake --build build-test-fuzz --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	bash scripts/run-fuzz build-test-fuzz $(FUZZ_TEST_SECONDS) $(FUZZ_TARGETS)
	rm -rf build-web-demo
	$(MAKE) web-test BREAKS_BUILD=build-test

# Each fuzz target runs under libFuzzer for FUZZ_SECONDS, starting from its corpus in
# fuzz/corpus/<name>/ (new inputs collect in build-fuzz/corpus/<name>/, crashes in
# build-fuzz/crashes/); every target runs its full time, and the run fails if any of them
# failed (scripts/run-fuzz). Copy an input that found a fault into fuzz/corpus/<name>/ once fixed.
fuzz: deps
	bash scripts/install-deps --fuzz
	$(FUZZ_CONFIGURE) -B build-fuzz
	cmake --build build-fuzz --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	bash scripts/run-fuzz build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Every benchmark of a Release build, each figure beside its target (scripts/run-bench), and
# the figures of the demo's web build.
bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_WERROR=OFF
	cmake --build build-release
	$(MAKE) web WEB_OUT=build-web-demo STORY=$(DEMO)
	python3 scripts/run-bench build-release --web=build-web-demo

clean:
	rm -rf build build-test build-test-sanitize build-test-fuzz build-fuzz build-release build-deb build-web build-web-demo

# The player for a web page in build-web/: index.html, quillon.js, quillon.wasm and quillon.data
# (the story, STORY=path/to/story.qlx, the demo by default). The libraries are built once into
# ~/.cache/quillon-web (scripts/build-web-libs); serve the folder from any static web server.
STORY ?= $(DEMO)
WEB_CACHE ?= $(or $(QUILLON_WEB_CACHE),$(HOME)/.cache/quillon-web)
WEB_OUT ?= build-web
web: export EM_CONFIG = $(CURDIR)/packaging/web/emscripten.config
web:
	bash scripts/install-deps --web
	QUILLON_WEB_CACHE=$(WEB_CACHE) bash scripts/build-web-libs
	cmake -S . -B $(WEB_OUT)/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/packaging/web/toolchain.cmake \
	  -DQUILLON_WEB_LIBS=$(WEB_CACHE)/libs.cmake -DQUILLON_WEB_STORY=$(abspath $(STORY)) \
	  -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build $(WEB_OUT)/cmake --target quillon
	cp $(addprefix $(WEB_OUT)/cmake/src/web/,index.html quillon.js quillon.wasm quillon.data) \
	  $(WEB_OUT)/

# The desktop and the web build break the bundled stories' texts at the same places: each build's
# line_breaks program prints them, and scripts/compare-line-breaks fails on any difference. The
# desktop program comes from BREAKS_BUILD (`make build`'s tree unless told otherwise).
BREAKS_BUILD ?= build
web-check-breaks: export EM_CONFIG = $(CURDIR)/packaging/web/emscripten.config
web-check-breaks: deps web
	@test -f $(BREAKS_BUILD)/build.ninja || cmake -S . -B $(BREAKS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF -DQUILLON_WERROR=OFF
	cmake --build $(BREAKS_BUILD) --target line_breaks
	cmake --build $(WEB_OUT)/cmake --target line_breaks
	bash scripts/compare-line-breaks $(BREAKS_BUILD)/line_breaks $(WEB_OUT)/cmake/src/web/line_breaks.js

# The demo's web build in build-web-demo/ (which `make bench` measures too), checked to break
# lines as the desktop does, then played in headless Chromium by tests/web through Debian's
# python3, whose selenium install-deps installs; the screenshots of each step stay in
# build-web-demo/screenshots/ for a person to look at.
web-test:
	$(MAKE) web-check-breaks WEB_OUT=build-web-demo STORY=$(DEMO)
	/usr/bin/python3 tests/web/browser_test.py build-web-demo build-web-demo/screenshots
