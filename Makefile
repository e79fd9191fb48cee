# Two entry points: `make play` runs the game, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
PLAY_DIR := build/play
TEST_DIR := build/test
BENCH_DIR := build/bench

.PHONY: play test bench deps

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
