#!/usr/bin/env bash
# Builds the filter parser's libFuzzer target with clang (AddressSanitizer
# and UndefinedBehaviorSanitizer on) and runs it briefly from the fixed
# seed corpus with a fixed seed. Any crash, leak or sanitizer report fails.
#   scripts/fuzz.sh [seconds]     (default 30; build dir KLV_FUZZ_BUILD, default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=${KLV_FUZZ_BUILD:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKLV_FUZZ=ON -DKLV_SANITIZE=ON -DKLV_EXPRTK=OFF -DKLV_WERROR=ON >/dev/null
cmake --build "$dir" --target filter_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp host/db/fuzz_corpus/* "$work/"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$dir/bin/filter_fuzz" -seed=1 -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$work"
