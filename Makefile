# Everyday entry points. Each target installs what is missing first, so a fresh Debian 12 machine needs nothing
# but this checkout.

FUZZ_SECONDS ?= 60
SOAK_MINUTES ?= 2
SOURCES = $(shell git ls-files -co --exclude-standard -- '*.cpp' '*.h' 2>/dev/null)

.PHONY: deps run build test test-core test-tsan bench fuzz soak package format lint

deps:
	@scripts/install-deps

# The three programs only: the console opens without waiting for the test suite.
build: deps
	cmake --preset dev
	cmake --build --preset dev --target vormelle vormelle-projection vormelle-tool

run: build
	scripts/with-display build/dev/bin/vormelle $(ARGS)

test: deps
	cmake --preset asan
	cmake --build --preset asan
	scripts/with-display ctest --preset asan

# The core and its tests without Qt and SDL: a GUI header reaching the core fails here. An include across the
# layers (DESIGN.md §1) fails before anything is compiled.
test-core: deps
	scripts/check-layers
	cmake --preset core
	cmake --build --preset core
	ctest --preset core

test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

bench: deps
	cmake --preset release
	cmake --build --preset release
	scripts/with-display scripts/run-benchmarks build/release/bin

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/run-fuzzers build/fuzz/bin $(FUZZ_SECONDS)

# A show stepped every 100 ms with 500 phones and 20 projection pages watching; figures and chart in build/soak.
soak: deps
	cmake --preset release
	cmake --build --preset release --target vormelle-tool vormelle-projection
	scripts/soak $(SOAK_MINUTES)

# The Debian package of the three programs with their data and desktop files: build/package/vormelle_*.deb.
package: deps
	cmake --preset package
	cmake --build --preset package
	cd build/package && cpack -G DEB
	@ls build/package/*.deb

format: deps
	clang-format -i $(SOURCES)

lint: deps
	cmake --preset dev
	clang-format --dry-run --Werror $(SOURCES)
	run-clang-tidy -quiet -p build/dev $(filter %.cpp,$(SOURCES))
