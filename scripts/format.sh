#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format and the style in
# .clang-format at the top of the tree.
#
#   bash scripts/format.sh           formats every source file in place
#   bash scripts/format.sh --check   changes nothing; lists each file whose
#                                    formatting differs and exits 1 if any
#
# The sources are the *.cc, *.h and *.inc files git tracks, outside build/
# and any third_party/ folder (files fetched by scripts/setup.sh are not
# ours to format).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

fmt=${CLANG_FORMAT:-clang-format}
if ! command -v "$fmt" >/dev/null 2>&1; then
  echo "format: $fmt not found (scripts/setup.sh installs clang-format)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cc' '*.h' '*.inc' |
                     grep -v -e '^build/' -e '/third_party/' -e '^third_party/')

jobs=$(nproc)
if ((check)); then
  # clang-format names each file that differs in an error line of its own.
  out=$(printf '%s\0' "${files[@]}" |
        xargs -0 -P "$jobs" -n 25 "$fmt" --style=file --dry-run --Werror 2>&1 >/dev/null || true)
  mapfile -t bad < <(grep -E '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$out" |
                     cut -d: -f1 | sort -u)
  if ((${#bad[@]})); then
    printf '%s\n' "${bad[@]}"
    echo "format: ${#bad[@]} of ${#files[@]} files are not formatted (bash scripts/format.sh formats them)" >&2
    exit 1
  fi
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 25 "$fmt" --style=file -i
