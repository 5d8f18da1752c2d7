#!/usr/bin/env bash
# Installs what is missing, builds klvadmin and the view plug-ins an
# installation needs (nothing else), and runs the main job on the default
# data directory (or the one named by $1): sets up an installation with the
# sample companies, activates the product in them and shows SAMINC's chart
# of accounts through the view console. Ends with the installation folder,
# the administrator's password file and a console command to try.
#
# On a terminal every stage shows its own output; otherwise (a log, a pipe)
# each stage prints one progress line and keeps its output in
# DATA/setup.log, shown when the stage fails.
#
# The administrator's password comes from KLV_ADMIN_PASSWORD or the file
# named by KLV_ADMIN_PASSWORD_FILE; when neither is set, a random one is
# made once and kept in DATA/admin.password (mode 0600).
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:-klv-data}
klvadmin=build/release/bin/klvadmin
mkdir -p "$data"
log=$data/setup.log
: > "$log"

# stage TEXT COMMAND...: runs one stage, quietly when not on a terminal.
stage() {
  local text=$1
  shift
  if [ -t 1 ]; then
    "$@"
    return
  fi
  echo "run: $text"
  if ! "$@" >>"$log" 2>&1; then
    echo "run: $text failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

stage "checking the packages the build needs" bash scripts/setup.sh
stage "building klvadmin and the view plug-ins in build/release" \
  env KLV_BUILD_TARGET=klv_installation bash scripts/build.sh release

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
"$klvadmin" --data "$data" company list
echo
echo "Chart of accounts of SAMINC (view GL0110):"
"$klvadmin" --data "$data" view SAMINC GL0110 list "" ACCTID ACCTDESC ACCTTYPE ACCTGRPCOD GRPCAT
echo
echo "Installation:   $(cd "$data" && pwd)"
if [ -n "$password_file" ]; then
  echo "Administrator:  ADMIN, password in $(cd "$(dirname "$password_file")" && pwd)/$(basename "$password_file")"
else
  echo "Administrator:  ADMIN, password from KLV_ADMIN_PASSWORD"
fi
echo "Try the console (klvadmin view --help for its operations):"
example="$(pwd)/$klvadmin --data $(cd "$data" && pwd) view SAMINC GL0110 put ACCTID=1000 read get ACCTDESC GRPCAT"
if [ -n "$password_file" ] && [ -z "${KLV_ADMIN_PASSWORD:-}" ]; then
  example="KLV_ADMIN_PASSWORD_FILE=$(cd "$(dirname "$password_file")" && pwd)/$(basename "$password_file") $example"
fi
echo "  $example"
