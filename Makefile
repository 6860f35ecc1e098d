# make run   : install what is missing, build, start the game in a window
# make test  : install what is missing, build, run every test
# make bench : install what is missing, build, run the benchmarks
# make fuzz  : install clang, build the fuzz targets (ASan, UBSan) in build-fuzz; run them with
#              scripts/fuzz-campaign (not part of `make test`)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz

.PHONY: all setup configure build run test bench fuzz clean

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tarn $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@set -e; for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTARN_FUZZ=ON -DTARN_TESTS=OFF -DTARN_BENCH=OFF

fuzz:
	@bash scripts/setup fuzz
	@$(MAKE) --no-print-directory $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
