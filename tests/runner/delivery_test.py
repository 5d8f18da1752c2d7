#!/usr/bin/python3
"""runklv's delivery into a folder against what others put in its way, on a
scratch installation of its own (setup.sh), session date 2025-12-31.

  delivery_test.py RUNKLV KLVADMIN SETUP_SH

Each case runs the real runklv with the password on standard input and a
private TMPDIR, and compares its exit status, its lines and the folders
before and after, byte for byte.
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"


def snapshot(folder, skip=lambda name: False):
    """Everything under `folder`: {relative path: bytes, or None for a
    folder}, without the names `skip` answers true for."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            out[os.path.relpath(os.path.join(root, d), folder)] = None
        for f in files:
            if skip(f):
                continue
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.relpath(os.path.join(root, f), folder)] = fh.read()
    return out


def owned(path):
    """A file's owner and bytes."""
    with open(path, "rb") as f:
        return os.lstat(path).st_uid, f.read()


class Delivery(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-delivery-test-", KLVADMIN, ADMIN_PASSWORD, KLV_SESSION_DATE="20251231",
                    KLV_SECRET_VALUE="smtp-Pa55-w0rd", KLV_PASSWORD="inq-pa55")
        cls.setup_script(SETUP)
        cls.console("QX0020", "init", "put", "GROUPID=EACH", "DESC=One PDF each", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + os.path.join(cls.dir, "out"),
                    "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                    "insert")

    def runklv(self, printdir):
        """runklv on set EACH delivering into `printdir`: (exit, stdout,
        stderr); its private folder is gone afterwards."""
        self.console("QX0020", "put", "GROUPID=EACH", "read", "put", "PRINTDIR=" + printdir,
                     "update")
        tmp = os.path.join(self.dir, "tmp")
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        env = dict(self.env, TMPDIR=tmp)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "EACH"], input=ADMIN_PASSWORD + "\n",
                             env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return run.returncode, run.stdout, run.stderr

    def folder(self, name, mode=0o755):
        path = os.path.join(self.dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        os.chmod(path, mode)
        return path

    def test_a_destination_in_the_data_folder_is_refused_before_the_first_report(self):
        """The data folder, a folder in it (there or still to be made) and a
        link to it: one line in the words of `klvadmin print --out`, exit 5,
        no report run, nothing made or written in the data folder."""
        link = os.path.join(self.dir, "link-to-data")
        if not os.path.islink(link):
            os.symlink(self.data, link)
        data = os.path.realpath(self.data)
        # The company files and the runner's own lock change with every run.
        moving = lambda name: name.endswith((".db", ".db-wal", ".db-shm", ".db-journal", ".lock"))
        for printdir in [self.data, os.path.join(self.data, "reports"),
                         os.path.join(self.data, "USER", "ADMIN", "new"), link,
                         os.path.join(link, "reports")]:
            with self.subTest(printdir):
                before = snapshot(self.data, moving)
                code, stdout, stderr = self.runklv(printdir)
                self.assertEqual((code, stdout), (5, ""), stderr)
                self.assertEqual(stderr, "Warning: Report set EACH: destination folder %s lies in "
                                 "the data folder %s; print outside it\n" % (printdir, data))
                self.assertEqual(snapshot(self.data, moving), before)

    def test_a_journal_another_user_planted_is_left_alone(self):
        """In a shared folder with the sticky bit another user plants a
        journal with its commit, naming root's notes, and a waiting file
        with their bytes: root's runklv leaves both alone, says so in one
        line, and delivers its set; the notes keep root's bytes."""
        if os.geteuid() != 0:
            self.skipTest("needs root to plant files as another user")
        shared = self.folder("shared", 0o1777)
        notes = os.path.join(shared, "SAMINC_notes.pdf")
        journal = os.path.join(shared, ".klv-delivery-ZZZZZZ")
        waiting = journal + ".1"
        with open(notes, "wb") as f:
            f.write(b"root's notes")
        with open(waiting, "wb") as f:
            f.write(b"their bytes")
        with open(journal, "w") as f:
            f.write("file SAMINC_notes.pdf\ncommit %d\n" % os.stat(waiting).st_ino)
        for planted in (journal, waiting):
            os.chown(planted, 64302, 64302)
        before = {p: owned(p) for p in (notes, journal, waiting)}
        code, stdout, stderr = self.runklv(shared)
        self.assertIn("left alone %s: it belongs to user 64302, not to user root who runs this "
                      "runklv\n" % journal, stdout)
        self.assertNotIn("left behind", stdout)
        self.assertEqual({p: owned(p) for p in (notes, journal, waiting)}, before)
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(sorted(os.listdir(shared)), [".klv-delivery-ZZZZZZ",
                                                      ".klv-delivery-ZZZZZZ.1",
                                                      "SAMINC_BSCYPY_2025_12.PDF",
                                                      "SAMINC_notes.pdf"])


if __name__ == "__main__":
    RUNKLV, KLVADMIN, SETUP = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main(verbosity=2)
