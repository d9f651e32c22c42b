#!/usr/bin/env bash
# Runs the benchmarks under a virtual display and prints their results.
set -euo pipefail
build_dir="${1:-build}"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
# Chromium's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
echo "command round trip, page to host to page:"
timeout 300 xvfb-run -a "$build_dir/bench/bench_bridge" 2>/dev/null
echo "socket bridge throughput, loopback server to page reader (bridge harness):"
cmake --build "$build_dir" --target corvanta-harness >/dev/null
timeout 300 node bench/tcp/throughput.mjs "$build_dir/host/corvanta-harness"
