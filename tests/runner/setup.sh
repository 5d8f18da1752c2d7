#!/bin/sh
# Makes the scratch installation of the runner's command-line tests:
#   setup.sh KLVADMIN DATA
# the sample companies, the product activated in SAMINC, its options (the
# SMTP password from KLV_SECRET_VALUE), recipients, a recipient group, the
# report sets of sets.klv, and the user INQ (password KLV_PASSWORD) who
# holds only the inquiry right QXCOMMINQ, the user REP (the same password)
# who holds only the generation right QXREPORTER, and the user CLERK (the
# same password) who holds both but not the setup right QXSETUP. The sets
# deliver into DATA-reports beside DATA (runklv refuses a folder in the
# data folder), made anew here. It is a test's scratch installation
# (KLV_TEST_INSTALLATION): its password hashes are made at the lowest cost.
set -eu
klvadmin=$1
data=$2
here=$(dirname "$0")
rm -rf "$data" "$data-reports"
KLV_TEST_INSTALLATION=1 "$klvadmin" --data "$data" init >/dev/null
"$klvadmin" --data "$data" sample >/dev/null 2>&1
"$klvadmin" --data "$data" activate SAMINC >/dev/null
"$klvadmin" --data "$data" view SAMINC QX0001 --script "$here/options.klv" >/dev/null
"$klvadmin" --data "$data" view SAMINC QX0035 --script "$here/recipients.klv" >/dev/null
"$klvadmin" --data "$data" view SAMINC QX0040 --script "$here/recipient_groups.klv" >/dev/null
"$klvadmin" --data "$data" view SAMINC QX0190 --script "$here/specs.klv" >/dev/null
sed "s|@REPORTS@|$data-reports|g" "$here/sets.klv" >"$data/sets.klv"
"$klvadmin" --data "$data" view SAMINC QX0020 --script "$data/sets.klv" >/dev/null
rm -f "$data/sets.klv"
"$klvadmin" --data "$data" user add INQ >/dev/null
"$klvadmin" --data "$data" user grant INQ QXCOMMINQ --company SAMINC >/dev/null
"$klvadmin" --data "$data" user add REP >/dev/null
"$klvadmin" --data "$data" user grant REP QXREPORTER --company SAMINC >/dev/null
"$klvadmin" --data "$data" user add CLERK >/dev/null
"$klvadmin" --data "$data" user grant CLERK QXREPORTER QXCOMMINQ --company SAMINC >/dev/null
echo "runner test installation ready"
