#!/bin/sh
# company create checks the home currency against the currency table once
# the installation has currencies; one case a line:
#   installation  ORGID  currency  expected output (grep pattern)  exit
#   KLVADMIN DIR
set -u
klvadmin=$1
dir=$2
export KLV_ADMIN_PASSWORD=cur-adm1n KLV_ADMIN_PASSWORD_FILE=
rm -rf "$dir"
"$klvadmin" --data "$dir/samples" init >/dev/null && "$klvadmin" --data "$dir/samples" sample >/dev/null \
  && "$klvadmin" --data "$dir/bare" init >/dev/null || { echo "set-up failed"; exit 1; }
failures=0
while read -r inst org cur expect code; do
  out=$("$klvadmin" --data "$dir/$inst" company create "$org" --currency "$cur" 2>&1)
  got=$?
  if [ "$got" != "$code" ] || ! printf '%s\n' "$out" | grep -q "$expect"; then
    echo "FAILED: $inst $org $cur: exit $got: $out"; failures=$((failures + 1))
  fi
  # A refused company leaves neither a row nor a file.
  if [ "$code" != 0 ] && { [ -e "$dir/$inst/$org.db" ] ||
      "$klvadmin" --data "$dir/$inst" company list | grep -q "^$org	"; }; then
    echo "FAILED: $inst $org $cur left the company behind"; failures=$((failures + 1))
  fi
done <<'CASES'
samples NEWX XXX ^klvadmin:.company:.currency.XXX.is.not.in.the.currency.table.(CSCCD):.add.it.through.view.CS0003.first$ 1
samples NEWE EUR ^company.NEWE.is.ready.(currency.EUR)$ 0
samples NEWC CAD ^company.NEWC.is.ready.(currency.CAD)$ 0
samples NEWL usd is.no.currency.code 1
bare NEWX XXX ^company.NEWX.is.ready.(currency.XXX)$ 0
CASES
echo "currency check: $failures failed"
[ "$failures" -eq 0 ]
