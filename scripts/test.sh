#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, with a short fuzz run of
# the filter parser in between. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build's packages and what the tests read their results with
# (TEST_PACKAGES of scripts/setup.sh).
bash scripts/setup.sh --tests
jobs=$(nproc)

# The sources keep the house style (.clang-format).
bash scripts/format.sh --check

bash scripts/build.sh release -DKLV_WERROR=ON
(cd build/release && ctest -j"$jobs" --output-on-failure --timeout 600)

# The filter parser under libFuzzer, briefly, from its fixed seed corpus.
bash scripts/fuzz.sh 30

bash scripts/build.sh sanitize -DKLV_WERROR=ON
# Leak detection stays on; the suppressions name third-party libraries only
# (fontconfig keeps its caches until the process ends).
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
   LSAN_OPTIONS=suppressions="$PWD/../../scripts/lsan.supp" \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest -j"$jobs" --output-on-failure --timeout 900)
