#!/usr/bin/python3
"""runklv's delivery into a folder against what others put in its way, and
what it finds of a runklv killed part-way, on a scratch installation of its
own (setup.sh), session date 2025-12-31.

  delivery_test.py RUNKLV KLVADMIN SETUP_SH

Each case runs the real runklv with the password on standard input and a
private TMPDIR, and compares its exit status, its lines and the folders
before and after, byte for byte.
"""
import hashlib
import os
import pwd
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"
# The set's own file, which every run of set EACH delivers.
SET_FILE = "SAMINC_BSCYPY_2025_12.PDF"
# Another user, who owns what the tests give them.
NOBODY = pwd.getpwnam("nobody").pw_uid
ALONE = ": it belongs to user nobody, not to user root who runs this runklv"
LEFT = " left behind by a runklv that ended"


def snapshot(folder, skip=lambda name: False):
    """Everything under `folder`: {relative path: bytes, None for a folder,
    or ("link", where it leads)}, without the names `skip` answers true
    for."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            if skip(name):
                continue
            if os.path.islink(path):
                out[os.path.relpath(path, folder)] = ("link", os.readlink(path))
            elif name in dirs:
                out[os.path.relpath(path, folder)] = None
            else:
                with open(path, "rb") as fh:
                    out[os.path.relpath(path, folder)] = fh.read()
    return out


def content_mark(data):
    """What a delivery's commit records of a file: its size and BLAKE2b-256
    sum."""
    return "%d:%s" % (len(data), hashlib.blake2b(data, digest_size=32).hexdigest())


def left_delivery(folder, placed, tag="Killed"):
    """Lays out in `folder` what a runklv killed after the point of no
    return leaves of its delivery of TAG-A.PDF to TAG-D.PDF over their old
    files: its journal .klv-delivery-TAG (six characters) with the commit;
    each of A to D in `placed` took its place by an exchange of names (its
    old file waits under the journal's name and ".N"), the others' new
    files wait there. The journal's path, and {name: (old, new bytes)}."""
    journal = os.path.join(folder, ".klv-delivery-" + tag)
    files = {"%s-%s.PDF" % (tag, x): (b"old " + x.encode(), b"new " + x.encode())
             for x in "ABCD"}
    marks = []
    for n, (name, (old, new)) in enumerate(sorted(files.items()), 1):
        target, waiting = os.path.join(folder, name), "%s.%d" % (journal, n)
        with open(target, "wb") as f:
            f.write(new if name[len(tag) + 1] in placed else old)
        with open(waiting, "wb") as f:
            f.write(old if name[len(tag) + 1] in placed else new)
        marks.append(content_mark(new))
    with open(journal, "w") as f:
        f.write("".join("file %s\n" % name for name in sorted(files)))
        f.write("commit content %s\n" % " ".join(marks))
    return journal, files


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

    def runklv(self, printdir, tmp_holds=lambda tmp: []):
        """runklv on set EACH delivering into `printdir`: (exit, stdout,
        stderr). Its TMPDIR is made anew and given what `tmp_holds` puts
        there first; afterwards it holds only the names that call answers
        (no private folder is left)."""
        self.console("QX0020", "put", "GROUPID=EACH", "read", "put", "PRINTDIR=" + printdir,
                     "update")
        tmp = os.path.join(self.dir, "tmp")
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        stays = tmp_holds(tmp)
        env = dict(self.env, TMPDIR=tmp)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "EACH"], input=ADMIN_PASSWORD + "\n",
                             env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(sorted(os.listdir(tmp)), sorted(stays), "a private folder was left")
        return run.returncode, run.stdout, run.stderr

    def recovered(self, stdout):
        """The lines runklv printed before the month it reports: what it
        found of earlier runklvs."""
        lines = stdout.splitlines(True)
        first = next((n for n, line in enumerate(lines) if line.startswith("SAMINC: fiscal")),
                     len(lines))
        return "".join(lines[:first])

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

    def test_a_link_at_a_target_is_named_with_where_it_leads_before_the_first_report(self):
        """A link at the set's file name that leads out of the folder or
        nowhere stops the set before its first report: exit 5, one line
        naming the link and where it leads, the folder as it was. (Every
        kind of link: DestinationFolder.ALinkAtATargetNamesWhereItLeads.)"""
        out = self.folder("linked")
        elsewhere = os.path.join(self.dir, "elsewhere.pdf")
        with open(elsewhere, "wb") as f:
            f.write(b"a file outside")
        target = os.path.join(out, SET_FILE)
        # (what, the link's text, the words after "it is a link to ")
        cases = [("out of the folder", elsewhere, elsewhere + ", which does not lie in " + out),
                 ("nowhere", "/nonexistent/x.pdf", "/nonexistent/x.pdf, which does not exist")]
        for what, to, leads in cases:
            with self.subTest(what):
                if os.path.lexists(target):
                    os.remove(target)
                os.symlink(to, target)
                before = snapshot(out)
                code, stdout, stderr = self.runklv(out)
                self.assertEqual((code, stdout), (5, ""), stderr)
                self.assertEqual(stderr, "Warning: Report set EACH: cannot write %s: it is a link to "
                                 "%s\n" % (target, leads))
                self.assertEqual(snapshot(out), before)
                with open(elsewhere, "rb") as f:
                    self.assertEqual(f.read(), b"a file outside")

    def test_deliveries_left_half_way_end_whole_or_old_and_others_files_stay(self):
        """Three runklvs killed after the point of no return left their
        deliveries in one folder, and before the next runklv delivers there:
        another user owns a waiting file of the first (its set goes back to
        its old files), put a file beside the second's (finished, their file
        stays), and the user replaced a file of the third's in its place
        (kept, said once, the rest finished). The next runklv says what it
        did, one line a file, and delivers its own set; the runklv after it
        has nothing to say."""
        if os.geteuid() != 0:
            self.skipTest("needs root to give files to another user")
        out = self.folder("half-way")
        theirs, t = left_delivery(out, "A", "Theirs")
        self.give(theirs + ".3", b"new C")
        beside, b = left_delivery(out, "AB", "Beside")
        self.give(beside + ".3.old", b"theirs")
        mine, m = left_delivery(out, "A", "UserAs")
        with open(os.path.join(out, "UserAs-A.PDF"), "wb") as f:
            f.write(b"mine")
        code, stdout, stderr = self.runklv(out)
        self.assertEqual((code, stderr), (0, ""), stdout)
        half = " half-way through its delivery"
        removed = lambda j, ns: ["removed %s.%d%s" % (j, n, LEFT) for n in ns] + [
            "removed %s%s" % (j, LEFT)]
        lines = (["left alone %s.3.old%s" % (beside, ALONE)]
                 + ["delivered %s/Beside-%s.PDF%s%s" % (out, x, LEFT, half) for x in "CD"]
                 + removed(beside, (1, 2, 3, 4))
                 + ["left alone %s.3%s" % (theirs, ALONE),
                    "took back %s/Theirs-A.PDF%s%s: its earlier file is back" % (out, LEFT, half)]
                 + removed(theirs, (1, 2, 4))
                 + ["delivered %s/UserAs-%s.PDF%s%s" % (out, x, LEFT, half) for x in "BCD"]
                 + ["kept %s/UserAs-A.PDF: it is neither the new file of the delivery%s nor the "
                    "earlier one, so it is the user's own" % (out, LEFT)]
                 + removed(mine, (1, 2, 3, 4)))
        self.assertEqual(self.recovered(stdout), "".join(line + "\n" for line in lines))
        after = {name: old for name, (old, new) in t.items()}
        after.update({name: new for name, (old, new) in list(b.items()) + list(m.items())})
        after.update({"UserAs-A.PDF": b"mine", os.path.basename(theirs) + ".3": b"new C",
                      os.path.basename(beside) + ".3.old": b"theirs"})
        found = snapshot(out)
        self.assertIn(SET_FILE, found)
        del found[SET_FILE]
        self.assertEqual(found, after)
        for planted in (theirs + ".3", beside + ".3.old"):
            self.assertEqual(os.lstat(planted).st_uid, NOBODY)
        code, stdout, stderr = self.runklv(out)
        self.assertEqual((code, stderr, self.recovered(stdout)), (0, "", ""), stdout)

    def test_a_delivery_that_can_go_neither_way_stops_the_set(self):
        """The set of a runklv killed after the point of no return can be
        neither finished (another user owns a waiting file) nor taken back
        (the old file that would come back is theirs too): the next runklv
        touches nothing, says what it left alone and, in one line, what
        stops it, exit 5 before its first report; the journal stays."""
        if os.geteuid() != 0:
            self.skipTest("needs root to give files to another user")
        out = self.folder("stuck")
        journal, _ = left_delivery(out, "A")
        for theirs in (journal + ".1", journal + ".2"):
            os.chown(theirs, NOBODY, -1)
        before = snapshot(out)
        code, stdout, stderr = self.runklv(out)
        self.assertEqual(code, 5, stdout + stderr)
        self.assertEqual(stdout, "left alone %s.1%s\nleft alone %s.2%s\n"
                         % (journal, ALONE, journal, ALONE))
        self.assertEqual(stderr, "Warning: Report set EACH: the delivery%s in %s can be neither "
                         "finished nor taken back: the new %s/Killed-B.PDF waits in %s.2%s; the "
                         "earlier %s/Killed-A.PDF lies in %s.1%s; its journal %s stays until "
                         "that changes\n"
                         % (LEFT, out, out, journal, ALONE, out, journal, ALONE, journal))
        self.assertEqual(snapshot(out), before)

    def test_an_empty_private_folder_a_kill_left_is_removed(self):
        """A runklv killed between making its private folder and its lock
        file leaves the folder empty: the next runklv removes it once it has
        stood a minute, naming it, and leaves a new one alone (a runklv may
        be making it right now)."""
        def holds(tmp):
            for name, age in (("klv-Killed", 120), ("klv-Making", 0)):
                os.mkdir(os.path.join(tmp, name), 0o700)
                then = time.time() - age
                os.utime(os.path.join(tmp, name), (then, then))
            return ["klv-Making"]
        code, stdout, stderr = self.runklv(self.folder("empty-tmp"), holds)
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(self.recovered(stdout), "removed the private folder %s%s\n"
                         % (os.path.join(self.dir, "tmp", "klv-Killed"), LEFT))

    def give(self, path, data):
        """Writes `data` as the file `path` of the other user's."""
        self.write(path, data)
        os.chown(path, NOBODY, -1)

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SETUP")
