#!/usr/bin/env bash
# The output snapshot: every row the generator writes for the predefined
# report specifications on the sample installation, in one text file, so
# that a change meant only to make the generator faster can be shown to
# leave every output row as it was.
#
#   bash scripts/snapshot.sh BUILD_DIR OUT_FILE
#   bash scripts/snapshot.sh --compare BEFORE AFTER
#
# Examples (the "before" snapshot was taken with the tree before the speed
# work, /work/wt/before):
#   bash scripts/snapshot.sh /work/wt/before/build/release /work/wt/snapshot-before.txt
#   bash scripts/snapshot.sh build/release /tmp/snapshot-after.txt
#   bash scripts/snapshot.sh --compare /work/wt/snapshot-before.txt /tmp/snapshot-after.txt
#
# Taking a snapshot uses BUILD_DIR/bin/klvadmin (and the plug-ins beside it,
# as built by the target klv_installation) and the resources of the source
# tree that BUILD_DIR was configured from. In a fresh installation in a
# temporary folder (removed afterwards; KLV_SNAPSHOT_KEEP=1 keeps it) it
# writes the sample companies, activates the product in SAMINC, SAMLTD and
# SAMEUR, and in each company generates every report specification the
# company holds (the predefined ones) through QX0900 (Process command 0)
# for fiscal year 2025, periods 12, 6 and 0 (the opening balance; the
# view of the tree before the speed work allows no period beyond 12 in
# these companies), the session dated
# 2025-12-31. KLV_SNAPSHOT_PERIODS="12 14 15" names other periods (a file
# taken with other periods compares only with one taken with the same).
# After each company's pass of one period it writes into the
# snapshot:
#   - what the console printed for the pass ("run SPEC" per specification,
#     followed by the refusal and its messages when a run was refused),
#     without run numbers;
#   - for each run of the pass, every row of the run in each output table:
#     QXLINE (view QX0400), QXHEAD and QXHEAD2 (QX0401), QXTTLS (QX0405),
#     QXHDR1..QXHDR5 (QX0411..QX0415), QXCUBE (QX0410);
#   - every row of QXINFO (QX0420, the last cube of each report).
# A table section starts with a line naming the pass, the run and the
# table, then the column names; each row is one line of SQL-quoted values
# (sqlite3 .mode quote), the rows sorted by all their columns. SEQNO and
# the audit stamp (AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG) are left out.
#
# --compare exits 0 when the two files are identical; otherwise it prints
# the first differing rows column by column (at most 20 columns of each
# and 10 rows) and exits 1. Exit 2 on wrong usage or when a snapshot
# cannot be taken.
set -euo pipefail

usage() {
  echo "usage: snapshot.sh BUILD_DIR OUT_FILE | snapshot.sh --compare BEFORE AFTER" >&2
  exit 2
}

compare() {
  local before=$1 after=$2
  [ -f "$before" ] && [ -f "$after" ] || { echo "snapshot: no such file: $before or $after" >&2; exit 2; }
  if cmp -s "$before" "$after"; then
    echo "snapshot: identical ($(wc -l < "$before") lines)"
    exit 0
  fi
  /usr/bin/python3 - "$before" "$after" <<'EOF'
import re, sys

# One value of sqlite3's quote mode: a quoted text, a blob, a number or NULL.
VALUE = re.compile(r"'(?:[^']|'')*'|X'[0-9A-Fa-f]*'|[^,]*")

def values(line):
    out, pos = [], 0
    while pos <= len(line):
        m = VALUE.match(line, pos)
        out.append(m.group(0))
        pos = m.end() + 1
    return out

def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")

a, b = read(sys.argv[1]), read(sys.argv[2])
section = columns = None
shown = 0
i = j = 0
while (i < len(a) or j < len(b)) and shown < 10:
    la = a[i] if i < len(a) else None
    lb = b[j] if j < len(b) else None
    if la == lb:
        if la.startswith("== "):
            section, columns = la, None
        elif la.startswith("columns: "):
            columns = la[len("columns: "):].split(",")
        i += 1
        j += 1
        continue
    shown += 1
    print("snapshot: differs at line %d of %s, line %d of %s" % (i + 1, sys.argv[1], j + 1, sys.argv[2]))
    print("  in: %s" % section)
    if la is None or lb is None:
        print("  %s ends here; the other goes on with: %s" %
              ("before" if la is None else "after", (la if lb is None else lb)[:300]))
        break
    if columns and not la.startswith(("==", "columns:")) and not lb.startswith(("==", "columns:")):
        va, vb = values(la), values(lb)
        key = ", ".join("%s=%s" % (c, v) for c, v in list(zip(columns, va))[:4])
        print("  row (before) %s" % key)
        n = 0
        for k in range(max(len(va), len(vb))):
            x = va[k] if k < len(va) else "(none)"
            y = vb[k] if k < len(vb) else "(none)"
            if x != y:
                n += 1
                if n <= 20:
                    name = columns[k] if k < len(columns) else "#%d" % (k + 1)
                    print("    %s: before %s, after %s" % (name, x[:120], y[:120]))
        if n > 20:
            print("    ... %d columns differ in all" % n)
    else:
        print("  before: %s" % (la[:300]))
        print("  after:  %s" % (lb[:300]))
    # Resynchronise on the next section line of both files, counting the
    # rows of the section from the first difference on.
    ra = rb = 0
    while i < len(a) and not a[i].startswith("== "):
        i += 1
        ra += 1
    while j < len(b) and not b[j].startswith("== "):
        j += 1
        rb += 1
    if ra != rb:
        print("  rows of the section from there on: before %d, after %d" % (ra, rb))
    # A section missing on one side: move the other to the same section.
    if i < len(a) and j < len(b) and a[i] != b[j]:
        sa, sb = set(x for x in a[i:] if x.startswith("== ")), None
        if b[j] in sa:
            while i < len(a) and a[i] != b[j]:
                i += 1
        else:
            while j < len(b) and b[j] != a[i]:
                j += 1
print("snapshot: DIFFERENT (%s against %s)" % (sys.argv[1], sys.argv[2]))
sys.exit(1)
EOF
  exit 1
}

[ $# = 3 ] && [ "$1" = --compare ] && compare "$2" "$3"
[ $# = 2 ] || usage
build=$(cd "$1" && pwd) || usage
out=$2
klvadmin=$build/bin/klvadmin
[ -x "$klvadmin" ] || { echo "snapshot: no klvadmin in $build/bin (build the target klv_installation)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "snapshot: the sqlite3 command is needed" >&2; exit 2; }
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[ -d "$source_dir/resources" ] || { echo "snapshot: no source tree for $build" >&2; exit 2; }

data=$(mktemp -d "${TMPDIR:-/tmp}/klv-snapshot.XXXXXX")
if [ "${KLV_SNAPSHOT_KEEP:-}" != 1 ]; then trap 'rm -rf "$data"' EXIT; else echo "snapshot: installation kept in $data"; fi
export KLV_ADMIN_PASSWORD=snapshot-adm1n KLV_ADMIN_PASSWORD_FILE= KLV_RESOURCES=$source_dir/resources
export KLV_SESSION_DATE=20251231 KLV_TRACE= KLV_DEBUG_OUTPUT= LC_ALL=C

fail() {
  echo "snapshot: $1" >&2
  [ -f "$data/step.log" ] && tail -n 20 "$data/step.log" >&2
  exit 2
}
run() { "$klvadmin" --data "$data" "$@" >"$data/step.log" 2>&1 </dev/null || fail "klvadmin $* failed"; }

run init
run sample
companies="SAMINC SAMLTD SAMEUR"
for org in $companies; do run activate "$org"; done

year=2025
periods=${KLV_SNAPSHOT_PERIODS:-12 6 0}
run_tables="QXLINE QXHEAD QXHEAD2 QXTTLS QXHDR1 QXHDR2 QXHDR3 QXHDR4 QXHDR5 QXCUBE"
left_out="'SEQNO','AUDTDATE','AUDTTIME','AUDTUSER','AUDTORG'"

# The columns kept of each table, by table name (read once): their names,
# and what selects them from the SQL table that holds the rows (`from`). A
# compact table's rows lie in klv_compact_<table>: its key fields are
# columns, every other field is read from the JSON column klv_rest, empty
# ('' or 0, as a column of its own would hold it) where the row does not
# hold it. A table of one column per field is read as it is.
declare -A kept selected from
columns_of() {
  local db=$1 table=$2 compact
  if [ -z "${kept[$table]:-}" ]; then
    compact=$(sqlite3 "$db" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'klv_compact_$table'")
    if [ "$compact" = 1 ]; then
      from[$table]=klv_compact_$table
      kept[$table]=$(sqlite3 "$db" "SELECT group_concat(name, ',') FROM (SELECT name FROM klv_fields WHERE tbl = '$table' AND name NOT IN ($left_out) ORDER BY idx)")
      # Field types: 1 text, 5 real, 2 bytes (a blob unless one byte), the
      # others numbers.
      selected[$table]=$(sqlite3 "$db" <<SQL
SELECT group_concat(CASE WHEN name IN (SELECT name FROM pragma_table_info('klv_compact_$table'))
  THEN name
  ELSE 'ifnull(json_extract(klv_rest, ''\$.' || name || '''), ' ||
    CASE WHEN type = 1 THEN ''''''
         WHEN type = 5 THEN '0.0'
         WHEN type = 2 AND size > 1 THEN 'X''' || hex(zeroblob(size)) || ''''
         ELSE '0' END || ')'
  END, ',')
FROM (SELECT name, type, size FROM klv_fields WHERE tbl = '$table' AND name NOT IN ($left_out) ORDER BY idx);
SQL
      )
    else
      from[$table]=$table
      kept[$table]=$(sqlite3 "$db" "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('$table') WHERE name NOT IN ($left_out) ORDER BY cid)")
      selected[$table]=${kept[$table]}
    fi
    [ -n "${kept[$table]}" ] || fail "$db has no table $table"
  fi
}

# dump TABLE LABEL WHERE: the SQL of one table section of the rows WHERE
# selects (run by one sqlite3 per pass).
dump() {
  local table=$1 label=$2 where=$3 cols n
  cols=${kept[$table]}
  n=$(awk -F, '{ print NF }' <<<"$cols")
  echo ".print '== $label $table'"
  echo ".print 'columns: $cols'"
  echo "SELECT ${selected[$table]} FROM ${from[$table]} WHERE $where ORDER BY $(seq -s, 1 "$n");"
}

tmp_out=$out.part
{
  echo "# klv output snapshot: predefined report specifications, fiscal year $year, periods $periods,"
  echo "# companies $companies; SEQNO and the audit stamp left out; rows sorted by all columns"
  for org in $companies; do
    db=$data/$org.db
    specs=$(sqlite3 "$db" "SELECT trim(REPTDEFID) FROM QXREPT ORDER BY REPTDEFID")
    [ -n "$specs" ] || fail "$org holds no report specifications"
    for period in $periods; do
      script=$data/pass.klv
      : >"$script"
      for spec in $specs; do
        printf 'echo "run %s"\ninit\nput REPTDEFID=%s FISCYR=%s FISCPER=%s PROCESSCMD=0\ntry process\nget SEQNO\n' \
          "$spec" "$spec" "$year" "$period" >>"$script"
      done
      console=$data/pass.out
      "$klvadmin" --data "$data" view "$org" QX0900 --script "$script" >"$console" 2>&1 </dev/null ||
        { cat "$console" >&2; fail "the generation pass of $org, period $period, failed"; }
      pass="$org $year/$period"
      echo "== $pass console"
      grep -v '^SEQNO=' "$console"
      # The runs: "run SPEC" then, when it generated, "SEQNO=N" (0 when not).
      for table in $run_tables QXINFO; do columns_of "$db" "$table"; done
      {
        echo ".mode quote"
        while read -r spec seqno; do
          [ "$seqno" -gt 0 ] || continue
          for table in $run_tables; do dump "$table" "$pass $spec" "SEQNO = $seqno"; done
        done < <(awk '/^run / { spec = $2 } /^SEQNO=/ { sub(/^SEQNO=/, ""); print spec, $0 }' "$console")
        dump QXINFO "$pass" "1"
      } >"$data/dump.sql"
      sqlite3 -bail "$db" <"$data/dump.sql" || fail "cannot read the output tables of $org"
    done
  done
} >"$tmp_out"
mv "$tmp_out" "$out"
echo "snapshot: $(wc -l < "$out") lines, $(du -h "$out" | cut -f1) in $out"
