#!/usr/bin/env bash
# The crash-safety loop at full length: the saver's renewal and total writes
# killed with SIGKILL at random moments, 1,000 times (CI runs 200), then the
# figures: kills, corrupt files, inconsistent renewal groups and temporary
# files left over a minute old.
#
#   bench/crash_safety.sh [BUILD_DIR [KILLS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
kills=${2:-1000}
mkdir -p "$build/test-tmp"
KELVORA_KILLS=$kills KELVORA_TEST_TMP="$build/test-tmp" \
  "$build/app_tests" --gtest_filter='CrashSafety.*' --gtest_brief=1 | grep -E "crash safety|FAILED"
