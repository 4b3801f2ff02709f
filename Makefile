# Quick start: `make run` opens the game in a window, `make play` runs the game's main job,
# `make test` runs every test, `make package` builds the Debian package.
# Each target installs what is missing (scripts/deps.sh), configures and builds first.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run play package bench clean format

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@./$(BUILD)/coalhaul

play: build
	@./$(BUILD)/coalhaul play

package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@./$(BUILD)/bench/coal_bench
	@./$(BUILD)/bench/audio_bench
	@./$(BUILD)/bench/input_bench
	@if [ -n "$$DISPLAY" ]; then ./$(BUILD)/bench/coal_render_bench; \
	else SDL_VIDEODRIVER=offscreen ./$(BUILD)/bench/coal_render_bench; fi

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
