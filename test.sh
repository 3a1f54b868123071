#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every test through CTest.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"
./scripts/setup
./scripts/build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
