#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh release     optimised build in build/release
#   scripts/build.sh sanitize    AddressSanitizer + UBSan build in build/sanitize
# Extra arguments go to cmake's configure step. KLV_BUILD_TARGET names the
# one target to build (all targets when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case "$kind" in
  # Optimised without debug information, and the sanitizer build with line
  # tables only: both keep the test run short on small machines.
  release)  args=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
  # The sanitizer build uses clang: with the sanitizers on it compiles this
  # tree in about a quarter less processor time than GCC.
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DKLV_SANITIZE=ON -DKLV_EXPRTK=ON)
            export CC=clang CXX=clang++ ;;
  *) echo "build: unknown build kind '$kind' (release or sanitize)" >&2; exit 2 ;;
esac
# CMake keeps the compiler a tree was first configured with; a tree made
# with another one is configured afresh.
cache="build/$kind/CMakeCache.txt"
if [ -n "${CXX:-}" ] && [ -f "$cache" ] &&
   ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$CXX")" "$cache"; then
  rm -rf "$cache" "build/$kind/CMakeFiles"
fi
# A compiler cache, where the machine has one, makes a rebuild after a small
# change (or a test run in a second clone) cost seconds instead of minutes.
# Paths are hashed relative to the tree, so clones in other folders share it.
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # The test programs share a precompiled header (cmake/klv_helpers.cmake),
  # which the cache takes only when told that its use is safe here.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S . -B "build/$kind" -G Ninja "${args[@]}" "$@" >/dev/null
cmake --build "build/$kind" ${KLV_BUILD_TARGET:+--target "$KLV_BUILD_TARGET"}
