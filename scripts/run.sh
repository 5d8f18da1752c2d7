#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the default data
# directory (or the one named by $1): sets up an installation with the
# sample companies and shows SAMINC's chart of accounts through the view
# console.
#
# The administrator's password comes from KLV_ADMIN_PASSWORD or the file
# named by KLV_ADMIN_PASSWORD_FILE; when neither is set, a random one is
# made once and kept in DATA/admin.password (mode 0600).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
data=${1:-klv-data}
klvadmin=build/release/bin/klvadmin

if [ -z "${KLV_ADMIN_PASSWORD:-}" ] && [ -z "${KLV_ADMIN_PASSWORD_FILE:-}" ]; then
  mkdir -p "$data"
  if [ ! -f "$data/admin.password" ]; then
    (umask 077 && head -c 18 /dev/urandom | base64 > "$data/admin.password")
  fi
  export KLV_ADMIN_PASSWORD_FILE="$data/admin.password"
fi

# Each step is asked whether it is complete; an interrupted one finishes.
if ! "$klvadmin" --data "$data" init --check >/dev/null; then
  "$klvadmin" --data "$data" init
fi
if ! "$klvadmin" --data "$data" sample --check >/dev/null; then
  "$klvadmin" --data "$data" sample
fi
"$klvadmin" --data "$data" company list
echo
echo "Chart of accounts of SAMINC (view GL0110):"
"$klvadmin" --data "$data" view SAMINC GL0110 list "" ACCTID ACCTDESC ACCTTYPE ACCTGRPCOD GRPCAT
