# make run   : install what is missing, build, start the game in a window
# make test  : install what is missing, build, run every test
# make bench : install what is missing, build, run the benchmarks
# make fuzz  : install clang, build the fuzz targets (ASan, UBSan) in build-fuzz; run them with
#              scripts/fuzz-campaign (not part of `make test`)
# make web       : build the game for the browser into $(WEB_BUILD)/site
# make web-serve : build it and serve it on 127.0.0.1
# make web-bench : frame rate, download size and first frame of the browser build in headless chromium
BUILD ?= build
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
JOBS ?= $(shell nproc)
# The working build keeps debugging symbols; a plain `cmake -S . -B build` is a Release build.
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz

.PHONY: all setup configure build run test bench fuzz clean web web-build web-serve web-bench

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tarn $(ARGS)

# The browser build's tests are CTest entries of the desktop build; they need it built first.
test: build web-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@set -e; for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTARN_FUZZ=ON -DTARN_TESTS=OFF -DTARN_BENCH=OFF

fuzz:
	@bash scripts/setup fuzz
	@$(MAKE) --no-print-directory $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz

web-build: setup
	@if command -v em++ >/dev/null; then JOBS=$(JOBS) bash scripts/web-build $(WEB_BUILD); \
	else echo "emscripten is not installed: no browser build"; fi

web: setup
	JOBS=$(JOBS) bash scripts/web-build $(WEB_BUILD)

web-serve: web
	python3 scripts/web-serve --port $(WEB_PORT) $(WEB_BUILD)/site

web-bench: web
	node tests/web/e2e/bench-fps.mjs $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
