# make run  — install what is missing, build the host and the page, start the application
# make test — the same set-up, then lint and every test through ctest
BUILD_DIR := build
JOBS := $(shell nproc)

.PHONY: all deps page host run test lint bench clean

all: host

deps:
	@scripts/install-deps.sh

page: deps
	npm run build

host: page
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Chromium's sandbox cannot run as root; only then is it turned off, for this run.
run: host
	@if [ "$$(id -u)" -eq 0 ]; then \
	  echo "make run: running as root, so the web engine's sandbox is off for this run"; \
	  QTWEBENGINE_DISABLE_SANDBOX=1 $(BUILD_DIR)/host/corvanta; \
	else \
	  $(BUILD_DIR)/host/corvanta; \
	fi

lint: deps
	npm run lint
	find host -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

test: host lint
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

bench: host
	scripts/run-bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) apps/windows/dist
