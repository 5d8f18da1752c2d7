#!/usr/bin/env bash
# Installs what is missing, builds klvadmin, the report-set runner runklv
# and the view plug-ins an installation needs (nothing else), and runs the
# main job on the default data directory (or the one named by $1): sets up
# an installation with the sample companies, activates the product in
# them, writes SAMINC's sample column set and report specification with
# selection criteria (samples/criteria_columns.klv, criteria_report.klv)
# and its sample report sets (samples/report_sets.klv) and
# prints them with runklv as the administrator: once as one merged PDF and
# once as one XLSX file per report, into the folder named by $2 (default:
# reports/ beside the data directory). Ends with the installation folder,
# the administrator's password file, a console command to try and the
# report folder.
#
#   bash scripts/run.sh [DATA [REPORTS]]
#
# With KLV_BIN set to a folder holding klvadmin and runklv already built
# (with their plug-ins beside them), it takes the programs from there and
# neither checks the packages nor builds: the README's test makes the
# installation it runs the README's commands on so.
#
# Each stage prints one progress line and keeps its output in
# DATA/setup.log, whose end is shown when the stage fails; the warnings
# about accounts without a group category are summed up in one line, and
# the companies and SAMINC's chart of accounts are listed in the log only.
# runklv's own lines (one per report) always show.
#
# The administrator's password comes from KLV_ADMIN_PASSWORD or the file
# named by KLV_ADMIN_PASSWORD_FILE; when neither is set, a random one is
# made once and kept in DATA/admin.password (mode 0600). The reports are
# dated KLV_SESSION_DATE, by default 2025-12-31: the sample ledger covers
# 2023 to 2026.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:-klv-data}
bin=${KLV_BIN:-$PWD/build/release/bin}
klvadmin=$bin/klvadmin
runklv=$bin/runklv
# The installation is its owner's alone, as one klvadmin init makes: the
# data folder made here for the password file and the log before init is
# 0700, and the log (the companies, SAMINC's chart of accounts) 0600.
(umask 077 && mkdir -p "$data")
reports=${2:-$(dirname "$(cd "$data" && pwd)")/reports}
mkdir -p "$reports"
reports=$(cd "$reports" && pwd)
log=$data/setup.log
(umask 077 && : > "$log")
chmod 600 "$log"

# stage TEXT COMMAND...: runs one stage with its output in the log: one
# progress line, then one line summing up the accounts it warned have no
# group category; the end of the log when it fails.
stage() {
  local text=$1
  shift
  echo "run: $text"
  local before
  before=$(wc -l <"$log")
  if ! "$@" >>"$log" 2>&1; then
    echo "run: $text failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  local counts
  counts=$(tail -n +"$((before + 1))" "$log" |
    sed -n 's/^warning: \([A-Za-z0-9_]*\) account .* has no group category.*/\1/p' |
    sort | uniq -c | awk '{printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1}')
  if [ -n "$counts" ]; then
    echo "run:   accounts without a group category, shown among the unclassified accounts" \
      "of the statements: $counts (listed in $log)"
  fi
}

if [ -z "${KLV_BIN:-}" ]; then
  stage "checking the packages the build needs" bash scripts/setup.sh
  stage "building klvadmin, runklv and the view plug-ins in build/release (minutes on a fresh clone)" \
    env KLV_BUILD_TARGET=klv_installation bash scripts/build.sh release
fi

password_file=
if [ -z "${KLV_ADMIN_PASSWORD:-}" ] && [ -z "${KLV_ADMIN_PASSWORD_FILE:-}" ]; then
  if [ ! -f "$data/admin.password" ]; then
    (umask 077 && head -c 18 /dev/urandom | base64 > "$data/admin.password")
  fi
  export KLV_ADMIN_PASSWORD_FILE="$data/admin.password"
fi
if [ -n "${KLV_ADMIN_PASSWORD_FILE:-}" ]; then password_file=$KLV_ADMIN_PASSWORD_FILE; fi

# Each step is asked whether it is complete; an interrupted one finishes.
if ! "$klvadmin" --data "$data" init --check >/dev/null; then
  stage "setting up the installation in $data" "$klvadmin" --data "$data" init
fi
if ! "$klvadmin" --data "$data" sample --check >/dev/null; then
  stage "writing the sample companies SAMINC, SAMLTD and SAMEUR" "$klvadmin" --data "$data" sample
fi
# The product is activated in each sample company (activate --check: 0
# activated at the current version, 1 not yet, 3 no activation view in
# this installation's view lists, which skips the step).
unavailable=0
for org in SAMINC SAMLTD SAMEUR; do
  rc=0
  "$klvadmin" --data "$data" activate --check "$org" >/dev/null 2>&1 || rc=$?
  case $rc in
    0) ;;
    1) stage "activating the product in $org" "$klvadmin" --data "$data" activate "$org" ;;
    3) unavailable=1; break ;;
    *)
      echo "run: cannot tell whether $org is activated:" >&2
      "$klvadmin" --data "$data" activate --check "$org" >&2 || true
      exit 1
      ;;
  esac
done
if [ "$unavailable" = 1 ]; then
  echo "run: data activation is not available in this build (no activation view registered); the sample companies are not activated"
fi
{
  "$klvadmin" --data "$data" company list
  echo
  echo "Chart of accounts of SAMINC (view GL0110):"
  "$klvadmin" --data "$data" view SAMINC GL0110 list "" ACCTID ACCTDESC ACCTTYPE ACCTGRPCOD GRPCAT
} >>"$log" 2>&1

# The sample report sets: written while one is missing, then pointed at the
# report folder (only when it is not there already, so a second run
# changes nothing).
printed=0
if [ "$unavailable" = 0 ]; then
  # The sample column set and specification whose amounts use selection
  # criteria, written while the specification is missing.
  if [ "$("$klvadmin" --data "$data" view SAMINC QX0190 put REPTDEFID=ISPROV exists)" != yes ]; then
    stage "writing the sample column set PROVACT of SAMINC" \
      "$klvadmin" --data "$data" view SAMINC QX0120 --script samples/criteria_columns.klv
    stage "writing the sample report specification ISPROV of SAMINC" \
      "$klvadmin" --data "$data" view SAMINC QX0190 --script samples/criteria_report.klv
  fi
  exists() { "$klvadmin" --data "$data" view SAMINC QX0020 put "GROUPID=$1" exists; }
  if [ "$(exists SAMPLEPDF)" != yes ] || [ "$(exists SAMPLEXLSX)" != yes ]; then
    stage "writing the sample report sets SAMPLEPDF and SAMPLEXLSX of SAMINC" \
      "$klvadmin" --data "$data" view SAMINC QX0020 --script samples/report_sets.klv
  fi
  for set in SAMPLEPDF SAMPLEXLSX; do
    if [ "$("$klvadmin" --data "$data" view SAMINC QX0020 put "GROUPID=$set" read \
           get DELMETHOD PRINTDIR | tr '\n' ' ')" != "DELMETHOD=3 PRINTDIR=$reports " ]; then
      stage "delivering $set into $reports" "$klvadmin" --data "$data" view SAMINC QX0020 \
        put "GROUPID=$set" read put DELMETHOD=3 "PRINTDIR=$reports" update
    fi
  done
  # runklv signs on as the administrator with the password on standard
  # input, never in its command line.
  if [ -n "${KLV_ADMIN_PASSWORD:-}" ]; then
    password=$KLV_ADMIN_PASSWORD
  else
    password=$(head -n 1 "$KLV_ADMIN_PASSWORD_FILE")
  fi
  export KLV_SESSION_DATE=${KLV_SESSION_DATE:-20251231}
  printed=1
  for set in SAMPLEPDF SAMPLEXLSX; do
    echo
    echo "Report set $set of SAMINC (runklv):"
    if ! printf '%s\n' "$password" | KLV_DATA="$data" "$runklv" ADMIN - SAMINC "$set"; then
      echo "run: runklv could not print report set $set (see the line above)" >&2
      printed=2
    fi
  done
  unset password
fi
echo
echo "Installation:   $(cd "$data" && pwd)"
if [ -n "$password_file" ]; then
  echo "Administrator:  ADMIN, password in $(cd "$(dirname "$password_file")" && pwd)/$(basename "$password_file")"
else
  echo "Administrator:  ADMIN, password from KLV_ADMIN_PASSWORD"
fi
echo "Setup log:      $(cd "$data" && pwd)/setup.log (each stage's output, SAMINC's chart of accounts)"
echo "Try the console (klvadmin view --help for its operations):"
example="$klvadmin --data $(cd "$data" && pwd) view SAMINC GL0110 put ACCTID=1000 read get ACCTDESC GRPCAT"
if [ -n "$password_file" ] && [ -z "${KLV_ADMIN_PASSWORD:-}" ]; then
  example="KLV_ADMIN_PASSWORD_FILE=$(cd "$(dirname "$password_file")" && pwd)/$(basename "$password_file") $example"
fi
echo "  $example"
case $printed in
  1) echo "Reports:        $reports (SAMPLEPDF as one PDF, SAMPLEXLSX as one XLSX file per report)" ;;
  2) echo "Reports:        $reports (not all printed: see the lines above)"; exit 1 ;;
  *) echo "Reports:        none (the product is not activated in this build)" ;;
esac
