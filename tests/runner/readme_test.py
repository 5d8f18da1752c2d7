#!/usr/bin/python3
"""The README as a user pastes it: every indented command block of
README.md, in order, in one bash shell, on the installation the README's
main command (scripts/run.sh) made, with the programs under test (run.sh
takes them from KLV_BIN) and HOME a scratch folder.

The shell runs in a folder laid out as the clone the README speaks of: the
installation in klv-data, build/release/bin the programs under test,
samples the repository's. The main command is the installation itself and
the test command is what runs this test, so neither runs again; a block of
SQL runs in sqlite3 on DATA/SAMINC.db, as the README's text says. A block
fails the test when the shell stops in it (errexit) or when it writes
anything to stderr (a failure a loop goes on past, `|| echo`, `|| break`).

Then what the blocks made is checked against the company files:

- each sample company's month-end set is printed by the loop, into the
  file its fiscal period names;
- the consolidation recipe prints one balance sheet over SAMINC and
  SAMLTD: its totals are both companies' fiscal sets, SAMLTD's translated
  into USD at the rate of type SP in effect at the report date (read from
  the system database), not SAMINC's alone;
- `detail new` numbers a line as the README says (after the current line,
  halfway to the next, 1,000 past the last), and the README's example adds
  its report last;
- the own-ledger loop puts every record of its scripts;
- the heading example stores `$LONGDATE` itself, for the report to expand;
- a deactivation drops a changed predefined record without counting it,
  as the README says (on a copy of the installation);
- `klvadmin print --layout NAME` takes a user layout of DATA/layouts as
  runklv takes RPTFILE, and a user layout that names a paper is refused in
  one line that says where the paper is set.

  readme_test.py RUNKLV KLVADMIN README
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import pdf_files  # noqa: E402

RUNKLV = KLVADMIN = README = None
DATE = "20251231"
# The SMTP password the mail block's `putsecret` reads, as the user would
# type it at the terminal.
SMTP_PASSWORD = "r3adme-smtp"
# Blocks that are not run again: the installation is the main command's,
# and the test command is what runs this test.
NOT_RUN = ("bash scripts/run.sh", "bash scripts/test.sh")
MARK = "@@readme-block "


def readme_blocks():
    """The README's indented blocks, in order, each as its text without the
    indent."""
    with open(README) as f:
        lines = f.read().split("\n")
    blocks, current = [], []
    for line in lines + [""]:
        if line.startswith("    "):
            current.append(line[4:])
        elif current:
            blocks.append("\n".join(current))
            current = []
    return blocks


def is_sql(block):
    return re.match(r"(SELECT|WITH)\b", block, re.IGNORECASE) is not None


def shell_script(blocks):
    """The blocks as one bash script, each behind a marker line on stdout
    and stderr; the shell stops at the first command that fails."""
    out = ["shopt -s expand_aliases", "set -e"]
    for i, block in enumerate(blocks):
        if block in NOT_RUN:
            continue
        out.append(f"echo '{MARK}{i}'; echo '{MARK}{i}' >&2")
        if is_sql(block):
            out.append("sqlite3 -bail \"$KLV_DATA/SAMINC.db\" <<'KLV_README_SQL'\n"
                       f"{block}\nKLV_README_SQL")
        else:
            out.append(block)
    return "\n".join(out) + "\n"


def by_block(text):
    """{block index: what the block printed} of one stream of the script."""
    held, current = {}, None
    for line in text.splitlines(keepends=True):
        if line.startswith(MARK):
            current = int(line[len(MARK):])
            held[current] = ""
        elif current is not None:
            held[current] += line
    return held


class Readme(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-readme-test-", KLVADMIN, "", data="clone/klv-data")
        repo = os.path.dirname(README)
        bin_dir = os.path.dirname(KLVADMIN)
        if os.path.dirname(RUNKLV) != bin_dir:
            raise AssertionError("klvadmin and runklv must lie in one folder for run.sh")
        cls.clone = os.path.dirname(cls.data)
        cls.home = os.path.join(cls.dir, "home")
        tmp = os.path.join(cls.dir, "tmp")
        for folder in (cls.clone, cls.home, tmp, os.path.join(cls.clone, "build", "release")):
            os.makedirs(folder, exist_ok=True)
        os.symlink(bin_dir, os.path.join(cls.clone, "build", "release", "bin"))
        os.symlink(os.path.join(repo, "samples"), os.path.join(cls.clone, "samples"))
        # A user's shell: no installation named, no password, no session
        # date, until the README's blocks set them.
        for name in ("KLV_DATA", "KLV_ADMIN_PASSWORD", "KLV_ADMIN_PASSWORD_FILE",
                     "KLV_SESSION_DATE", "KLV_SECRET_VALUE"):
            cls.env.pop(name, None)
        cls.env.update({"HOME": cls.home, "TMPDIR": tmp})
        main = subprocess.run(["bash", os.path.join(repo, "scripts", "run.sh"), cls.data],
                              env=dict(cls.env, KLV_BIN=bin_dir), capture_output=True,
                              text=True, stdin=subprocess.DEVNULL)
        if main.returncode != 0:
            raise AssertionError("scripts/run.sh: " + main.stdout + main.stderr)
        cls.pristine = os.path.join(cls.dir, "pristine")
        shutil.copytree(cls.data, cls.pristine)
        cls.blocks = readme_blocks()
        cls.shell = subprocess.run(["bash", "-c", shell_script(cls.blocks)],
                                 env=dict(cls.env, KLV_SECRET_VALUE=SMTP_PASSWORD),
                                 cwd=cls.clone, capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL, timeout=900)
        cls.out, cls.err = by_block(cls.shell.stdout), by_block(cls.shell.stderr)
        cls.admin_env = dict(cls.env, KLV_ADMIN_PASSWORD_FILE=os.path.join(
            cls.data, "admin.password"))

    @classmethod
    def klvadmin(cls, *args, data=None):
        return subprocess.run([KLVADMIN, "--data", data or cls.data, *args], env=cls.admin_env,
                              capture_output=True, text=True)

    def block(self, marker):
        """The index of the one README block that holds `marker`."""
        found = [i for i, b in enumerate(self.blocks) if marker in b]
        self.assertEqual(len(found), 1, f"README blocks holding {marker!r}: {found}")
        return found[0]

    def period(self, org):
        """The fiscal period of company `org` that holds the report date."""
        return installation.fiscal_period(self.data, org, int(DATE))

    def test_every_block_runs_in_order(self):
        for text in NOT_RUN:
            self.assertIn(text, self.blocks)
        ran = [i for i, b in enumerate(self.blocks) if b not in NOT_RUN]
        failed = [f"README block {i}:\n{self.blocks[i]}\nwrote on stderr:\n{self.err[i]}"
                  for i in sorted(self.err) if self.err[i]]
        if self.shell.returncode != 0:
            last = max(self.out, default=None)
            failed.append(f"the shell stopped with status {self.shell.returncode} in README"
                          f" block {last}")
        if failed:
            self.fail("\n".join(failed))
        self.assertEqual(sorted(self.out), ran)

    def test_the_month_end_loop_prints_each_company(self):
        i = self.block('runklv ADMIN - "$org" MONTHEND')
        folder = os.path.join(self.home, "statements")
        for org in ("SAMINC", "SAMLTD", "SAMEUR"):
            name = f"{org}_MONTHEND_{DATE[:4]}_{self.period(org):02d}.pdf"
            self.assertIn(f"delivered into {folder}: {name}\n", self.out[i])
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        self.assertNotIn("failed", self.out[i])

    def translated(self, org):
        """The balance at the end of 2025 of each account of `org` in USD
        cents, with its type and group category (0 for an account whose
        group has none, which the balance sheet prints among the assets, as
        unclassified): SAMLTD's CAD amounts at
        the SP rate in effect at the report date, each account's amount
        rounded half away from zero to cents."""
        rate = None
        if org != "SAMINC":
            found = installation.rows(
                os.path.join(self.data, "system.db"),
                "SELECT RATE, RATEOPER FROM CSCRR WHERE HOMECUR = 'USD' AND RATETYPE = 'SP'"
                " AND SOURCECUR = 'CAD' AND RATEDATE <= ? ORDER BY RATEDATE DESC LIMIT 1",
                int(DATE))
            self.assertEqual(len(found), 1)
            rate = found[0]
        rows = installation.year_end_balances(self.data, org, ["ifnull(g.GRPCOD, 0)", "a.ACCTTYPE"])
        out = []
        for cat, kind, thousandths in rows:
            if rate is None:
                num, den = thousandths, 10
            elif rate[1] == 1:
                num, den = thousandths * rate[0], 10000000 * 10
            else:
                num, den = thousandths * 10000000, rate[0] * 10
            cents = (2 * abs(num) + den) // (2 * den)
            out.append((cat, kind, cents if num >= 0 else -cents))
        return out

    def test_the_consolidation_recipe_prints_both_companies(self):
        self.block("COYGROUP=NORTHAM")
        name = f"SAMINC_NORTHAM_{DATE[:4]}_{self.period('SAMINC'):02d}.pdf"
        lines = pdf_files.printed_lines(os.path.join(self.home, "statements", name))
        assets = {}
        for org in ("SAMINC", "SAMLTD"):
            assets[org] = sum(c for cat, kind, c in self.translated(org)
                              if kind == "B" and cat <= 70)
            self.assertNotEqual(assets[org], 0, org)
        # Whole dollars as printed; each company's amounts were rounded to
        # cents account by account, so the sum may lie a dollar off.
        expected = (assets["SAMINC"] + assets["SAMLTD"]) / 100
        self.assertLessEqual(abs(lines["Total Assets"] - expected), 1,
                             (lines["Total Assets"], expected))
        self.assertLessEqual(abs(lines["Total Liabilities and Equity"] - expected), 1)
        # Not the session company alone.
        self.assertGreater(abs(lines["Total Assets"] - assets["SAMINC"] / 100), 1)

    def set_lines(self, org, set_id):
        """The lines of report set `set_id` of `org` as stored: [(SEQNO,
        REPTDEFID)] in their order."""
        return installation.rows(os.path.join(self.data, org + ".db"),
                                 "SELECT SEQNO, trim(REPTDEFID) FROM QXRPGD WHERE GROUPID = ?"
                                 " ORDER BY SEQNO", set_id)

    def test_detail_new_numbers_a_line_as_the_readme_says(self):
        def after(numbers, current):
            """The README's rule: after the current line, halfway to the
            next, 1,000 past the last."""
            later = [n for n in numbers if n > current]
            return current + (min(later) - current) // 2 if later else current + 1000

        self.block("detail put SEQNO=2000 detail read")
        lines = self.set_lines("SAMINC", "MONTHEND")
        numbers = [n for n, _ in lines]
        # Typed one after another into the new set, then SCF after line
        # 2000, the last.
        expected, current = [], 0
        for report in ("BSCYPY", "ISCYPY"):
            current = after([n for n, _ in expected], current)
            expected.append((current, report))
        expected.append((after([n for n, _ in expected], 2000), "SCF"))
        self.assertEqual(lines, expected)
        # After the header's read no line is current; after a line's read
        # the new one follows it.
        for current in [None] + numbers:
            ops = ["view", "SAMINC", "QX0020", "put", "GROUPID=MONTHEND", "read"]
            if current is not None:
                ops += ["detail", "put", f"SEQNO={current}", "detail", "read"]
            r = self.klvadmin(*ops, "detail", "new", "detail", "get", "SEQNO")
            with self.subTest(current=current):
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.assertEqual(r.stdout, f"SEQNO={after(numbers, current or 0)}\n")
        self.assertEqual(self.set_lines("SAMINC", "MONTHEND"), lines)

    def test_the_own_ledger_loop_puts_every_script(self):
        self.block("samples/own_ledger/")
        scripts = sorted(glob.glob(os.path.join(os.path.dirname(README), "samples",
                                                "own_ledger", "*.klv")))
        accounts = set()
        fiscal_sets = 0
        for script in scripts:
            with open(script) as f:
                text = f.read()
            if "_GL0110_" in script:
                accounts |= set(re.findall(r"\bACCTID=(\S+)", text))
            if "_GL0031_" in script:
                fiscal_sets += len(re.findall(r"^insert$", text, re.MULTILINE))
        self.assertTrue(accounts and fiscal_sets)
        myco = os.path.join(self.data, "MYCO.db")
        stored = {a for (a,) in installation.rows(myco, "SELECT trim(ACCTID) FROM GLAMF")}
        (stored_sets,), = installation.rows(myco, "SELECT COUNT(*) FROM GLAFS")
        self.assertEqual(stored, accounts)
        self.assertEqual(stored_sets, fiscal_sets)
        r = self.klvadmin("activate", "--check", "MYCO")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_the_heading_example_stores_the_variable_itself(self):
        self.block("TEXT3=")
        r = self.klvadmin("view", "SAMINC", "QX0190", "put", "REPTDEFID=BSCYPY", "read",
                          "get", "TEXT3")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.strip(), "TEXT3=Balance sheet as at $LONGDATE (unaudited)")

    def test_deactivate_drops_a_changed_predefined_record_as_the_readme_says(self):
        with open(README) as f:
            readme = " ".join(f.read().split())
        said = ("`deactivate` counts only the records a user made: the records activation"
                " writes itself (the predefined report specifications, row sets and column"
                " sets, the data definition CSG and the message DEFAULT) are not counted,"
                " even when changed.")
        self.assertTrue(said in readme, "the README does not say: " + said)
        # The heading example on SAMLTD of a copy of the installation, which
        # holds nothing a user made.
        data = os.path.join(self.dir, "deactivated")
        shutil.copytree(self.pristine, data)
        self.addCleanup(shutil.rmtree, data, True)

        def text3():
            return installation.rows(os.path.join(data, "SAMLTD.db"),
                                     "SELECT TEXT3 FROM QXREPT WHERE REPTDEFID = 'BSCYPY'")[0][0]

        written = text3()
        heading = self.blocks[self.block("TEXT3=")].replace(" SAMINC ", " SAMLTD ")
        r = subprocess.run(["bash", "-c", f'klvadmin() {{ "{KLVADMIN}" "$@"; }}\nset -e\n'
                            + heading], env=dict(self.admin_env, KLV_DATA=data),
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(text3(), "Balance sheet as at $LONGDATE (unaudited)")
        self.assertNotEqual(written, text3())
        r = self.klvadmin("deactivate", "SAMLTD", data=data)
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (0, "company SAMLTD is deactivated\n", ""))
        r = self.klvadmin("activate", "SAMLTD", data=data)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(text3(), written)

    def generate(self):
        """A balance sheet generated through the console, as the README does
        it: its run number."""
        r = self.klvadmin("view", "SAMINC", "QX0900", "init", "put", "REPTDEFID=BSCYPY",
                          "PROCESSCMD=0", "process", "get", "SEQNO")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return re.search(r"SEQNO=(\d+)", r.stdout).group(1)

    def test_print_takes_a_user_layout_and_refuses_one_that_names_a_paper(self):
        layouts = os.path.join(self.data, "layouts")
        os.makedirs(layouts, exist_ok=True)
        with open(os.path.join(layouts, "MINE.rpt"), "w") as f:
            f.write("# mine\nfooter.audit = no\nchart.title = Mine\n")
        with open(os.path.join(layouts, "ONA4.rpt"), "w") as f:
            f.write("# mine on A4\npaper = A4\n")
        seqno = self.generate()
        out = os.path.join(self.dir, "printed.pdf")
        r = self.klvadmin("print", "SAMINC", seqno, "--layout", "MINE", "--out", out)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        self.assertEqual(r.stdout, f"printed run {seqno} of SAMINC through QXLTRP01[MINE.rpt]"
                                   f" into {out}\n")
        self.assertTrue(os.path.getsize(out) > 0)
        os.remove(out)
        r = self.klvadmin("print", "SAMINC", seqno, "--layout", "ONA4", "--out", out)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertEqual(r.stderr, 'klvadmin: print: report layout ONA4.rpt line 2: "paper = A4"'
                                   " is refused: the paper is set by PAGESIZE of the report"
                                   " specification (a user layout may give only a paper of its"
                                   " own, WIDTHxHEIGHT, for PAGESIZE 5)\n")
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "README")
