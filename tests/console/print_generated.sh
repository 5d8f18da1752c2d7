#!/bin/sh
# The predefined statements of SAMINC generated through QX0900 and printed
# with `klvadmin print`, as a user does from the README: every report
# prints, the balance sheet balances as printed (Total Assets equals Total
# Liabilities and Equity in every column), and its Profit / Loss is the
# income statement's Net Income (Loss). The figures themselves are proved
# against the fiscal sets by the generator's tie-out tests; this checks
# that the printed pages carry them.
# Usage: print_generated.sh KLVADMIN DIR
set -eu
klv=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
data=$dir/data
"$klv" --data "$data" init >/dev/null
"$klv" --data "$data" sample >/dev/null
"$klv" --data "$data" activate SAMINC >/dev/null

# The printed line of row text $2 (an extended regular expression) in PDF
# $1: its amounts, one per line (the row's words are no amounts).
amounts() {
  pdftotext -layout "$1" - | grep -E "^ *$2 " | head -n 1 | tr -s ' ' '\n' |
    grep -E '^-?[0-9][0-9,.]*%?$' || true
}

for report in BSCYPY ISCYPY SCF ISP12G; do
  seq=$("$klv" --data "$data" view SAMINC QX0900 put REPTDEFID=$report process get SEQNO |
    sed -n 's/^SEQNO=//p')
  [ -n "$seq" ] || { echo "FAIL: $report generated no run"; exit 1; }
  "$klv" --data "$data" print SAMINC "$seq" --out "$dir/$report.pdf" >/dev/null
  pages=$(pdfinfo "$dir/$report.pdf" | sed -n 's/^Pages: *//p')
  [ "${pages:-0}" -ge 1 ] || { echo "FAIL: $report printed no page"; exit 1; }
  echo "$report: $pages page(s)"
done

assets=$(amounts "$dir/BSCYPY.pdf" "Total Assets")
equity=$(amounts "$dir/BSCYPY.pdf" "Total Liabilities and Equity")
[ -n "$assets" ] || { echo "FAIL: no Total Assets line"; exit 1; }
[ "$assets" = "$equity" ] || { echo "FAIL: Total Assets [$assets] is not Total Liabilities and Equity [$equity]"; exit 1; }
echo "balance sheet balances:" $assets

profit=$(amounts "$dir/BSCYPY.pdf" "Profit / Loss" | head -n 2)
income=$(amounts "$dir/ISCYPY.pdf" "Net Income \(Loss\)" | head -n 2)
[ -n "$profit" ] || { echo "FAIL: no Profit / Loss line"; exit 1; }
[ "$profit" = "$income" ] || { echo "FAIL: Profit / Loss [$profit] is not Net Income (Loss) [$income]"; exit 1; }
echo "profit is net income:" $profit
echo "print_generated: ok"
