#!/usr/bin/env bash
# Records the autoplay reports that tests/autoplay_reference_test.cpp compares with, into
# tests/autoplay_reference.txt: tools/update_autoplay_reference.sh [BUILD_DIR] (default build).
# Run it only when a change is meant to alter the battles, and say so in the commit.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -x "$dir/zorvex_tests" ] || { echo "no $dir/zorvex_tests: build first (scripts/build $dir)" >&2; exit 1; }
ZORVEX_UPDATE_AUTOPLAY_REFERENCE=1 \
  ctest --test-dir "$dir" -j "$(nproc 2>/dev/null || echo 2)" -R '^Seeds/AutoplayReference\.' \
  --output-on-failure
git --no-pager diff --stat -- tests/autoplay_reference.txt
