# Two entry points: `make play` runs the game, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
PLAY_DIR := build/play
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
# make fuzz SECONDS=N fuzzes each target for N seconds; 0 only replays the corpora.
SECONDS ?= 0
# make soak DAYS=N plays N simulated days (SEED=S picks another repeatable one; SOAK_ARGS=--verbose).
DAYS ?= 7
SEED ?= 1

.PHONY: play test bench deps fuzz soak

deps:
	@tools/deps.sh

$(PLAY_DIR)/build.ninja: | deps
	@cmake -S . -B $(PLAY_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSN_TESTS=OFF >/dev/null

$(TEST_DIR)/build.ninja: | deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSN_SANITIZE=ON -DSN_WERROR=ON >/dev/null

$(BENCH_DIR)/build.ninja: | deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSN_BENCH=ON >/dev/null

play: deps $(PLAY_DIR)/build.ninja
	@cmake --build $(PLAY_DIR) --target starnotes -j $(JOBS)
	@$(PLAY_DIR)/starnotes play

test: deps $(TEST_DIR)/build.ninja
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps $(BENCH_DIR)/build.ninja
	@cmake --build $(BENCH_DIR) --target starnotes_bench -j $(JOBS)
	@$(BENCH_DIR)/bench/starnotes_bench $(BENCH_ARGS)

# The fuzz targets with clang's libFuzzer and both sanitizers; not part of `make test`, which
# replays the same targets' corpora without clang.
$(FUZZ_DIR)/build.ninja: | deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DSN_FUZZ=ON -DSN_TESTS=OFF >/dev/null

fuzz: deps $(FUZZ_DIR)/build.ninja
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@tools/fuzz.sh $(FUZZ_DIR) $(SECONDS)

# Long random play with the game's invariants checked after every action, in the sanitized
# test build (`make test` plays one day of it).
soak: deps $(TEST_DIR)/build.ninja
	@cmake --build $(TEST_DIR) --target starnotes_soak -j $(JOBS)
	@$(TEST_DIR)/tests/soak/starnotes_soak --days $(DAYS) --seed $(SEED) $(SOAK_ARGS)
