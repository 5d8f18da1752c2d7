"""What a new user meets first, checked through the view console.

    console_checks.py KLVADMIN DATADIR CHECK

Each CHECK makes an installation of its own in DATADIR (init, then the
sample companies) and runs klvadmin on it as a user would:

  views        every registered view opens and lists its records
  amounts      the fiscal-set view's amounts by period code equal the sums
               of the stored fiscal-set rows
  text         a text put through the console is the text the database
               column holds and the console gets back
  errors       each refusal is one line on stderr that says what is wrong
  permissions  the data directory is 0700, its database files 0600

The settings come from the environment (the administrator's password in
KLV_ADMIN_PASSWORD). Exit status 0 when every check held; each failure is
printed.
"""
import os
import shutil
import sqlite3
import stat
import subprocess
import sys

KLVADMIN, DATA, CHECK = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def klv(*args, data=None):
    """Runs klvadmin on the data directory; answers (exit code, stdout, stderr)."""
    p = subprocess.run([KLVADMIN, "--data", data or DATA, *args], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, encoding="utf-8")
    return p.returncode, p.stdout, p.stderr


def expect(cond, what):
    if not cond:
        failures.append(what)


def install():
    shutil.rmtree(DATA, ignore_errors=True)
    for step in ("init", "sample"):
        rc, out, err = klv(step)
        if rc != 0:
            sys.exit(f"klvadmin {step} failed: {err}")


def registered():
    with sqlite3.connect(f"file:{DATA}/system.db?mode=ro", uri=True) as db:
        return sorted(r[0] for r in db.execute("SELECT VIEWID FROM VIEWREG"))


# --- views -------------------------------------------------------------------------
# Every view the installation registers: its link (the system database or
# the company), its first field, and the fewest records the sample holds
# (the product's views start empty; their tables are created first).
VIEWS = {
    "AS0003": ("system", "USERID", 1),
    "AS0020": ("system", "ORGID", 4),      # numbers its fields from 0
    "CS0001": ("company", "ORGID", 1),
    "CS0002": ("company", "FSCYEAR", 1),
    "CS0003": ("system", "CURID", 5),
    "CS0004": ("system", "RATETYPE", 1),
    "CS0005": ("system", "HOMECUR", 1),
    "CS0006": ("system", "HOMECUR", 100),
    "CS0020": ("company", "SEQID", 1),
    "GL0001": ("company", "ACCTID", 100),
    "GL0005": ("company", "OPTIONID", 1),
    "GL0021": ("company", "IDSEG", 1),
    "GL0022": ("company", "IDSEG", 1),
    "GL0031": ("company", "ACCTID", 100),  # field numbers with a gap (26..224)
    "GL0055": ("company", "ACCTGRPCOD", 1),
    "GL0110": ("company", "ACCTID", 100),
    "GL0500": ("company", "LOCATION", 0),
    "QX0001": ("company", "OPTIONID", 0),
    "QX0010": ("company", "GROUPID", 0),
    "QX0011": ("company", "GROUPID", 0),
    "QX0020": ("company", "GROUPID", 0),
    "QX0021": ("company", "GROUPID", 0),
    "QX0030": ("company", "MSGID", 0),
    "QX0035": ("company", "RECPID", 0),
    "QX0040": ("company", "GROUPID", 0),
    "QX0041": ("company", "GROUPID", 0),
    "QX0110": ("company", "ROWSETID", 0),
    "QX0111": ("company", "ROWSETID", 0),
    "QX0120": ("company", "COLSETID", 0),
    "QX0121": ("company", "COLSETID", 0),
    "QX0130": ("company", "DATASETID", 0),
    "QX0190": ("company", "REPTDEFID", 0),
    # The process views: a request record that lives in the instance.
    "QX0100": ("company", "OPERATION", 1),
    "QX0999": ("company", "RECID", 1),
    "QX0310": ("company", "ACCTID", 100),
    # The output views of generated runs (empty until a run writes them).
    "QX0400": ("company", "SEQNO", 0),
    "QX0401": ("company", "SEQNO", 0),
    "QX0405": ("company", "SEQNO", 0),
    "QX0410": ("company", "SEQNO", 0),
    "QX0411": ("company", "SEQNO", 0),
    "QX0412": ("company", "SEQNO", 0),
    "QX0413": ("company", "SEQNO", 0),
    "QX0414": ("company", "SEQNO", 0),
    "QX0415": ("company", "SEQNO", 0),
    "QX0420": ("company", "REPORTID", 0),
    # The generator's request: one record, never stored.
    "QX0900": ("company", "TYPE", 0),
}


def check_views():
    install()
    views = registered()
    expect(views == sorted(VIEWS), f"registered views {views} differ from the table {sorted(VIEWS)}")
    for view in views:
        link, first, fewest = VIEWS.get(view, ("company", None, 0))
        system = ["--system"] if link == "system" else []
        rc, out, err = klv("view", *system, "SAMINC", view, "create", "list", "")
        lines = out.splitlines()
        expect(rc == 0 and err == "", f"{view}: create and list failed ({rc}): {err.strip()}")
        if rc != 0:
            continue
        # The first line says what create did; the header follows.
        header = lines[1].split("\t") if len(lines) > 1 else []
        expect(header[:1] == [first], f"{view}: header starts {header[:1]}, not {first}")
        expect(len(lines) - 2 >= fewest, f"{view}: {len(lines) - 2} records, fewer than {fewest}")
        expect(all(len(l.split("\t")) == len(header) for l in lines[2:]),
               f"{view}: a record line has not one value per field")


# --- amounts -------------------------------------------------------------------------
def check_amounts():
    install()
    key = dict(ACCTID="1000", FSCSDSG="1", FSCSCURN="USD", FSCSCURTYP="F")
    with sqlite3.connect(f"file:{DATA}/SAMINC.db?mode=ro", uri=True) as db:
        def row(year):
            q = ("SELECT OPENBAL, " + ", ".join(f"NETPERD{p}" for p in range(1, 13)) +
                 " FROM GLAFS WHERE ACCTID=? AND FSCSYR=? AND FSCSDSG=? AND FSCSCURN=? AND FSCSCURTYP=?")
            r = db.execute(q, (key["ACCTID"], str(year), key["FSCSDSG"], key["FSCSCURN"],
                               key["FSCSCURTYP"])).fetchone()
            return (r[0], list(r[1:])) if r else (0, [0] * 12)
        (open24, net24), (_, net23) = row(2024), row(2023)
    # Stored amounts are scaled by 1000 (3 decimals).
    cases = [  # (report period, field, amount in thousandths)
        (3, 1103, open24 + sum(net24[:3])),               # code 1: balance at the period
        (3, 4800, sum(net23[3:]) + sum(net24[:3])),       # code 38: last twelve periods
        (12, 1100, open24 + sum(net24)),
        (1, 4800, sum(net23[1:]) + net24[0]),
    ]
    for period, field, thousandths in cases:
        puts = [f"{k}={v}" for k, v in key.items()] + ["FSCSYR=2024", f"PERIOD={period}"]
        rc, out, err = klv("view", "SAMINC", "GL0031", "init", "put", *puts, "read", "get", str(field))
        want = f"{field}={'-' if thousandths < 0 else ''}{abs(thousandths) // 1000}.{abs(thousandths) % 1000:03d}"
        expect(rc == 0 and out.strip() == want,
               f"period {period} field {field}: got {out.strip()!r} {err.strip()}, want {want!r}")


# --- text ----------------------------------------------------------------------------
def check_text():
    install()
    texts = ["Ünïcødé ÿ", "Ærø straße", "plain ASCII", "é" * 60]  # 60: the field's size
    for text in texts:
        rc, out, err = klv("view", "SAMINC", "GL0001", "put", "ACCTID=1000", "read",
                           "put", f"ACCTDESC={text}",
                           "update", "init", "put", "ACCTID=1000", "read", "get", "ACCTDESC")
        expect(rc == 0 and out == f"ACCTDESC={text}\n", f"{text!r}: console got {out!r} {err!r}")
        with sqlite3.connect(f"file:{DATA}/SAMINC.db?mode=ro", uri=True) as db:
            stored = db.execute("SELECT ACCTDESC FROM GLAMF WHERE ACCTID='1000'").fetchone()[0]
        expect(stored == text, f"{text!r}: the column holds {stored!r}")
        rc, out, err = klv("view", "SAMINC", "GL0001", "list", f'ACCTDESC = "{text}"', "ACCTID")
        expect(out == "ACCTID\n1000\n", f"{text!r}: a filter on the text finds {out!r} {err!r}")
    # Refused: a character outside Latin-1, and one character too many.
    for text, why in [("Ünïcødé €", "'€' (U+20AC) is outside Latin-1"),
                      ("é" * 61, "is too long for field ACCTDESC of view GL0001, which takes"
                                 " at most 60 characters.")]:
        rc, out, err = klv("view", "SAMINC", "GL0001", "put", "ACCTID=1000", "read",
                           "put", f"ACCTDESC={text}", "update")
        expect(rc == 1 and why in err and err.count("\n") == 1, f"{text!r}: {rc} {err!r}")
    with sqlite3.connect(f"file:{DATA}/SAMINC.db?mode=ro", uri=True) as db:
        stored = db.execute("SELECT ACCTDESC FROM GLAMF WHERE ACCTID='1000'").fetchone()[0]
    expect(stored == texts[-1], f"a refused put changed the column to {stored!r}")


# --- errors --------------------------------------------------------------------------
def check_errors():
    install()
    scratch = DATA + "-scratch"
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    damaged = scratch + "/damaged"
    os.makedirs(damaged)
    with open(damaged + "/system.db", "wb") as f:
        f.write(b"not a database " * 100)
    unfinished = scratch + "/unfinished"
    os.makedirs(unfinished)
    open(unfinished + "/system.db", "wb").close()
    empty = scratch + "/empty"
    os.makedirs(empty)
    long_field = "F" * 200
    cases = [  # (data directory, console words, the one line on stderr)
        (scratch + "/none", ["view", "SAMINC", "GL0001", "init"],
         f"klvadmin: view: {scratch}/none is no installation: it is no data directory (it does not "
         f"exist); bash scripts/run.sh {scratch}/none (in the source tree) makes the sample"
         f" installation there, klvadmin --data {scratch}/none init an empty one"),
        (empty, ["view", "SAMINC", "GL0001", "init"],
         f"klvadmin: view: {empty} is no installation (no system.db); bash scripts/run.sh {empty}"
         f" (in the source tree) makes the sample installation there, klvadmin --data {empty} init"
         f" an empty one"),
        (damaged, ["view", "SAMINC", "GL0001", "init"],
         f"klvadmin: view: {damaged}/system.db is damaged (file is not a database)"),
        (damaged, ["identify", "GL0001"],
         f"klvadmin: identify: {damaged}/system.db is damaged (file is not a database)"),
        (unfinished, ["view", "SAMINC", "GL0001", "init"],
         f"klvadmin: view: {unfinished}/system.db holds no view registry (an unfinished init); run "
         f"klvadmin --data {unfinished} init"),
        (DATA, ["view", "SAMINC", "GL0055", "init", "put", "ACCTGRPCOD=NOPE", "read"],
         "klvadmin: view GL0055: read failed: no record has this key (status 119)"),
        (DATA, ["view", "SAMINC", "GL0055", "init", "put", "ACCTGRPCOD=CASH", "GRPCOD=10", "insert"],
         "klvadmin: view GL0055: insert failed: Database operation has failed: status 127 (key "
         "already exists) in view G/L Account Group, engine code 1555: insert: key exists. (status 127)"),
        # The master records' field rules refuse a typed value outside them.
        (DATA, ["view", "SAMINC", "GL0055", "init", "put", "GRPCOD=-1"],
         "klvadmin: view GL0055: put GRPCOD failed: Invalid Input. GRPCOD is -1; an account "
         "group's category must be one of 10, 20 ... 210. (status 1140)"),
        (DATA, ["view", "SAMINC", "GL0021", "init", "put", "IDSEG=000003", "SEGVAL=123"],
         "klvadmin: view GL0021: put SEGVAL failed: Invalid Input. SEGVAL is \"123\"; a value of "
         "segment 000003 takes at most 2 characters. (status 1140)"),
        (DATA, ["view", "SAMINC", "CS0001", "init", "put", "ORGID=SAMINC", "read", "put",
                "HOMECUR=ZZZ"],
         "klvadmin: view CS0001: put HOMECUR failed: Invalid Input. HOMECUR is \"ZZZ\"; the "
         "currency ZZZ does not exist (table CSCCD). (status 1140)"),
        (DATA, ["view", "SAMINC", "CS0003", "init", "put", "DECIMALS=4"],
         "klvadmin: view CS0003: put DECIMALS failed: Invalid Input. DECIMALS is 4; a currency "
         "has 0 to 3 decimals. (status 1140)"),
        (DATA, ["view", "SAMINC", "GL0001", "get", long_field],
         f"klvadmin: view GL0001: get {'F' * 40}... failed: View GL0001 has no field {'F' * 40}.... "
         "(status 1142)"),
        (DATA, ["view", "SAMINC", "GL0001", "put", "ACCTDESC=" + "x" * 100],
         f"klvadmin: view GL0001: put ACCTDESC failed: '{'x' * 40}...' is too long for field "
         "ACCTDESC of view GL0001, which takes at most 60 characters. (status 2005)"),
        (DATA, ["view", "SAMINC", "QX0110", "init"],
         "klvadmin: view QX0110: open failed: Database operation has failed: status 133 (table does "
         "not exist) in view Row Set Header: table QXROWH does not exist. the tables of QX0110 do "
         "not exist in SAMINC; make them with: klvadmin view SAMINC QX0110 create (status 133)"),
        # A view of the companies opened on the system database by --system.
        (DATA, ["view", "SAMINC", "CS0001", "--system", "init"],
         "klvadmin: view CS0001: open failed: Database operation has failed: status 133 (table does "
         "not exist) in view Company Profile: table CSCOM does not exist. the tables of CS0001 do "
         "not exist in the system database; its records lie in each company: leave out --system "
         "(status 133)"),
    ]
    for data, words, line in cases:
        rc, out, err = klv(*words, data=data)
        expect(rc == 1 and err == line + "\n", f"{words} on {data}:\n  got  {err!r}\n  want {line!r}")
    # A script line holding a NUL byte is refused, naming the line, before
    # any operation runs: the NUL would cut the value where it stands.
    before = klv("view", "SAMINC", "GL0001", "put", "ACCTID=1000", "read", "get", "ACCTDESC")[1]
    nul_cases = [  # (what, script text, the line refused)
        ("in a value", "put ACCTID=1000\0junk\nread\nput ACCTDESC=Changed\nupdate\n", 1),
        ("in an operation", "put ACCTID=1000\nread\nput ACCTDESC=Changed\nupd\0ate\n", 4),
        ("in a quoted value", 'put ACCTID=1000\nread\nput "ACCTDESC=Cha\0nged"\nupdate\n', 3),
    ]
    for what, text, line_no in nul_cases:
        script = os.path.join(scratch, "nul.klv")
        with open(script, "w") as f:
            f.write(text)
        rc, out, err = klv("view", "SAMINC", "GL0001", "--script", script)
        want = (f"klvadmin: view: {script}:{line_no}: the line holds a NUL byte "
                "(see klvadmin view --help)\n")
        expect((rc, out, err) == (2, "", want), f"NUL {what}: got {(rc, out, err)!r}")
        after = klv("view", "SAMINC", "GL0001", "put", "ACCTID=1000", "read", "get", "ACCTDESC")[1]
        expect(after == before, f"NUL {what}: the account became {after!r} (was {before!r})")
    # Reading commands write nothing: an empty company file stays empty.
    company = DATA + "/SAMINC.db"
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(company + suffix):
            os.remove(company + suffix)
    open(company, "wb").close()
    for words in (["view", "SAMINC", "GL0001", "list", ""], ["view", "SAMINC", "GL0031", "init"]):
        klv(*words)
        expect(os.path.getsize(company) == 0, f"{words} grew the empty company file")
    # A data directory that cannot be written (not testable as root: root
    # writes everywhere).
    if os.geteuid() != 0:
        os.chmod(DATA, 0o500)
        rc, out, err = klv("view", "SAMLTD", "GL0001", "init")
        os.chmod(DATA, 0o700)
        expect(err == f"klvadmin: view: data directory {DATA} is not writable\n", f"read-only: {err!r}")
    shutil.rmtree(scratch, ignore_errors=True)


# --- permissions ---------------------------------------------------------------------
def check_permissions():
    install()
    # A write leaves -wal and -shm files beside the company's database.
    klv("view", "SAMINC", "GL0001", "put", "ACCTID=1000", "read", "update")
    mode = stat.S_IMODE(os.stat(DATA).st_mode)
    expect(mode == 0o700, f"the data directory is {mode:o}, not 700")
    files = sorted(f for f in os.listdir(DATA) if ".db" in f)
    expect("system.db" in files and "SAMINC.db" in files, f"database files {files}")
    for name in files:
        mode = stat.S_IMODE(os.stat(os.path.join(DATA, name)).st_mode)
        expect(mode == 0o600, f"{name} is {mode:o}, not 600")
    # A company made later is private too.
    rc, out, err = klv("company", "create", "NEWCO", "--name", "New Company", "--currency", "USD")
    expect(rc == 0, f"company create: {err}")
    mode = stat.S_IMODE(os.stat(DATA + "/NEWCO.db").st_mode)
    expect(mode == 0o600, f"NEWCO.db is {mode:o}, not 600")


CHECKS = {"views": check_views, "amounts": check_amounts, "text": check_text,
          "errors": check_errors, "permissions": check_permissions}
CHECKS[CHECK]()
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
