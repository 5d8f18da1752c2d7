#!/bin/sh
# Interrupted set-up finishes when run again: init, sample and company
# create are killed (SIGKILL) at several points of their run, then run
# again; each re-run must finish and the step's --check must call it
# complete. Where a kill lands depends on the machine, so every step is
# killed after several delays, from before its first write to after its
# last; the assertion is the same for every one of them.
#   resume.sh KLVADMIN DIR
set -u
klvadmin=$1
dir=$2
export KLV_ADMIN_PASSWORD=resume-adm1n KLV_ADMIN_PASSWORD_FILE=
failures=0
check() {  # check WHAT COMMAND...: the command must succeed
  what=$1; shift
  if ! out=$("$@" 2>&1); then
    echo "FAILED: $what: $out"
    failures=$((failures + 1))
  fi
}
for delay in 0.02 0.2 0.6 1.5; do
  d=$dir/d$delay
  rm -rf "$d"
  timeout -s KILL "$delay" "$klvadmin" --data "$d" init >/dev/null 2>&1
  check "init after a kill at ${delay}s" "$klvadmin" --data "$d" init
  check "init --check after a kill at ${delay}s" "$klvadmin" --data "$d" init --check
  timeout -s KILL "$delay" "$klvadmin" --data "$d" sample >/dev/null 2>&1
  check "sample after a kill at ${delay}s" "$klvadmin" --data "$d" sample
  check "sample --check after a kill at ${delay}s" "$klvadmin" --data "$d" sample --check
  check "the samples' account view after a kill at ${delay}s" \
    "$klvadmin" --data "$d" view SAMEUR GL0110 init put ACCTID=1000 read get GRPCAT
  timeout -s KILL "$delay" "$klvadmin" --data "$d" company create NEW_1 --currency USD \
    >/dev/null 2>&1
  # Either the kill came first (the re-run makes it) or the company is
  # there (the re-run says so); then the company works.
  out=$("$klvadmin" --data "$d" company create NEW_1 --currency USD 2>&1)
  case $out in
    *"company NEW_1 is ready"*|*"company NEW_1 exists already"*) ;;
    *) echo "FAILED: company create after a kill at ${delay}s: $out"; failures=$((failures + 1));;
  esac
  check "the new company's account view after a kill at ${delay}s" \
    "$klvadmin" --data "$d" view NEW_1 GL0110 list ""
  out=$("$klvadmin" --data "$d" sample 2>&1)
  case $out in
    *"exist in $d already"*) ;;
    *) echo "FAILED: sample on the finished installation: $out"; failures=$((failures + 1));;
  esac
done
echo "interrupted set-up: $failures failed"
[ "$failures" -eq 0 ]
