# Quick start: `make run` opens the game in a window, `make play` runs the game's main job,
# `make test` runs every test, `make package` builds the Debian package.
# Each target installs what is missing (scripts/deps.sh), configures and builds first.
# `make web` builds the game for the browser into build-web/web/, `make web-run` serves it,
# `make web-test` tests it under node and in a headless browser as a phone (`make test` runs
# its node tests once it is built).
BUILD ?= build
WEB_BUILD ?= build-web
WEB_PORT ?= 8765
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run play package bench clean format web web-run web-test \
        web-bench

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@if [ -f $(WEB_BUILD)/web/coalhaul.wasm ]; then \
	    ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS) -LE browser; \
	else echo "(no web build in $(WEB_BUILD)/: \`make web\` builds it, and \`make test\` then runs its tests under node; \`make web-test\` in a browser too)"; fi

# The web: Emscripten's toolchain file is the switch; the libraries come from web-deps.sh's cache.
web: deps
	@sysroot=$$(bash scripts/web-deps.sh) && \
	NODE_PATH=/usr/share/nodejs cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
	    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DCOAL_WEB_SYSROOT=$$sysroot \
	    -DCOAL_DESKTOP=$(abspath $(BUILD))/coalhaul >/dev/null && \
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "the page is in $(WEB_BUILD)/web/ (make web-run serves it)"

web-run: web
	@echo "open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	@cd $(WEB_BUILD)/web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The browser tests' driver (puppeteer-core) from npm, as locked; it downloads no browser.
web/test/node_modules/.package-lock.json: web/test/package-lock.json
	@cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent

web-test: build web web/test/node_modules/.package-lock.json
	@ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

# The page's figures: its files gzipped, load to menu, frames per second in each scene as a
# phone and at 1280x720, beside the desktop's render bench in the same run.
web-bench: build web web/test/node_modules/.package-lock.json
	@node web/test/bench.mjs $(WEB_BUILD)/web $(BUILD)/bench/coal_render_bench 3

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
	@if [ -n "$$DISPLAY" ]; then ./$(BUILD)/bench/start_bench; \
	else SDL_VIDEODRIVER=offscreen ./$(BUILD)/bench/start_bench; fi

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
