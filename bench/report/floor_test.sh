#!/bin/sh
# The floor's figures against what the ledger guarantees, on a small ledger
# of one company written by klvadmin sample:
#   - the balance sheet balances: Total Assets (220) plus Total Liabilities
#     and Equity (350), raw signed, is zero in both years' columns;
#   - its Profit / Loss line (330) is the income statement's net income
#     (230) over the twelve periods (M), in the current and the prior year;
#   - with --store compact and --store work the floor prints the same
#     figures, writes one output row per account line and per row or total,
#     and leaves none of them behind.
# Usage: floor_test.sh KLVADMIN REPORT_FLOOR DIR
set -e
klvadmin=$1 floor=$2 dir=$3
rm -rf "$dir"
export KLV_ADMIN_PASSWORD=floor-test
"$klvadmin" --data "$dir" init >/dev/null
"$klvadmin" --data "$dir" sample --companies 1 --accounts 300 --years 2 >/dev/null </dev/null
# Activated: the company file then holds the output tables the stores copy.
"$klvadmin" --data "$dir" activate LG0001 >/dev/null </dev/null
"$floor" --data "$dir" --report bs --companies 1 --year 2024 --period 12 >"$dir/bs.out"
"$floor" --data "$dir" --report is --companies 1 --year 2024 --period 12 >"$dir/is24.out"
"$floor" --data "$dir" --report is --companies 1 --year 2023 --period 12 >"$dir/is23.out"
# amount KIND ROW COLUMN FILE: the amount of one printed line, in mills.
amount() {
  awk -v kind="$1" -v row="$2" -v col="$3" \
    '$1 == kind && $2 == 1 && $3 == row && $4 == col { v = $5; sub(/\./, "", v); print v + 0; n++ }
     END { if (n != 1) exit 1 }' "$4"
}
failed=0
check() {  # check WHAT A B: A must equal B
  if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAILED: $1: $2 against $3"; failed=1; fi
}
for col in A B; do
  assets=$(amount total 220 $col "$dir/bs.out")
  equity=$(amount total 350 $col "$dir/bs.out")
  check "balance sheet column $col balances" "$((assets + equity))" 0
  test "$assets" != 0
done
check "profit of 2024 is the net income of periods 1-12" \
  "$(amount row 330 A "$dir/bs.out")" "$(amount total 230 M "$dir/is24.out")"
check "profit of 2023 is the net income of periods 1-12" \
  "$(amount row 330 B "$dir/bs.out")" "$(amount total 230 M "$dir/is23.out")"
lines=$(grep -c '^LG0001 ' "$dir/bs.out")
check "one line per account with fiscal sets" "$lines" \
  "$(sqlite3 "$dir/LG0001.db" "SELECT COUNT(DISTINCT ACCTID) FROM GLAFS WHERE FSCSDSG = 'A'")"
# The output stores: the same figures, every line written, nothing left.
expected=$(awk '$1 == "LG0001" { n++ } ($1 == "row" || $1 == "total") && !seen[$2 " " $3]++ { n++ }
                END { print n + 0 }' "$dir/bs.out")
for store in compact work; do
  "$floor" --data "$dir" --report bs --companies 1 --year 2024 --period 12 --store $store \
    >"$dir/bs-$store.out" 2>"$dir/bs-$store.err" || echo "the $store store failed: $(cat "$dir/bs-$store.err")"
  check "$store store prints the floor's figures" \
    "$(sed '$d' "$dir/bs-$store.out" | cmp -s "$dir/bs.out" - && echo same || echo different)" same
  check "$store store writes a row per line" \
    "$(sed -n '$s/^stored \([0-9]*\) output rows$/\1/p' "$dir/bs-$store.out")" "$expected"
  check "$store store leaves no row behind" \
    "$(sqlite3 "$dir/LG0001.db" "SELECT COUNT(*) FROM floor_output")" 0
done
echo "floor check: $failed failed"
exit $failed
