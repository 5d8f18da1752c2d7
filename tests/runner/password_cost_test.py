#!/usr/bin/python3
"""The password cost of an installation, through klvadmin and runklv as a
user runs them.

  password_cost_test.py RUNKLV KLVADMIN

`klvadmin init` makes a real installation whose password hashes are at
the interactive cost (libsodium's: 2 passes over 64 MiB); with
KLV_TEST_INSTALLATION=1 a new one is a test's scratch installation, its
hashes at the lowest cost (1 pass over 8 KiB), and init says so. The
setting changes nothing in an installation that exists, and a hash of the
lowest cost put into a real installation signs on to nothing until the
password is set again.
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
INTERACTIVE = "$argon2id$v=19$m=65536,t=2,p=1$"
LOWEST = "$argon2id$v=19$m=8,t=1,p=1$"
WEAK = ("The password of user ADMIN is stored at a lower cost than this installation takes; "
        "set it again (klvadmin user password ADMIN)")


class PasswordCost(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-password-cost-test-", KLVADMIN, ADMIN_PASSWORD, data="real",
                    KLV_SESSION_DATE="20251231")
        # The real installation is made as a user makes one: without the
        # setting.
        cls.env.pop("KLV_TEST_INSTALLATION")
        cls.real_init = cls.klvadmin(cls.data, "init")
        cls.scratch_data = os.path.join(cls.dir, "scratch")
        cls.scratch_init = cls.klvadmin(cls.scratch_data, "init", KLV_TEST_INSTALLATION="1")
        for data, org in ((cls.data, "REAL"), (cls.scratch_data, "SCR")):
            run = cls.klvadmin(data, "company", "create", org, "--currency", "USD")
            assert run.returncode == 0, run.stderr

    @classmethod
    def klvadmin(cls, data, *args, **settings):
        run = subprocess.run([KLVADMIN, "--data", data, *args], env=dict(cls.env, **settings),
                             capture_output=True, text=True, timeout=600)
        assert ADMIN_PASSWORD not in run.stdout + run.stderr, run
        return run

    def runklv(self, data, company):
        run = subprocess.run([RUNKLV, "ADMIN", "-", company, "MONTHEND"],
                             input=ADMIN_PASSWORD + "\n", env=dict(self.env, KLV_DATA=data),
                             capture_output=True, text=True, timeout=600)
        self.assertNotIn(ADMIN_PASSWORD, run.stdout + run.stderr)
        return run.returncode, run.stdout, run.stderr

    def hashes(self, data):
        return dict(installation.rows(os.path.join(data, "system.db"),
                                      "SELECT USERID, PWHASH FROM ASAUTH"))

    def set_hash(self, data, user, text):
        self.assertEqual(installation.changed(os.path.join(data, "system.db"),
                                              "UPDATE ASAUTH SET PWHASH = ? WHERE USERID = ?",
                                              text, user), 1)

    def assert_past_sign_on(self, data, company):
        """runklv signs on to `company` and stops at the ledger check of the
        company, which has no ledger."""
        code, stdout, stderr = self.runklv(data, company)
        self.assertEqual((code, stdout), (1, ""), stderr)
        self.assertTrue(stderr.startswith(
            "Warning: Company %s cannot print a statement yet: it lacks the company profile"
            % company), stderr)

    def assert_costs(self, data, prefix):
        hashes = self.hashes(data)
        self.assertTrue(hashes)
        for user, text in hashes.items():
            self.assertTrue(text.startswith(prefix), (user, text))

    def test_a_real_installation_hashes_at_the_interactive_cost_whatever_is_set_later(self):
        run = self.real_init
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines()[0],
                         "installation %s is ready (administrator ADMIN)" % self.data)
        self.assertNotIn("for tests", run.stdout)
        self.assert_costs(self.data, INTERACTIVE)
        # The setting at a later init or user add weakens nothing.
        run = self.klvadmin(self.data, "init", KLV_TEST_INSTALLATION="1")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("for tests", run.stdout)
        run = self.klvadmin(self.data, "user", "add", "CLERK", KLV_TEST_INSTALLATION="1",
                            KLV_PASSWORD="clerk-pa55")
        self.assertEqual((run.returncode, run.stdout), (0, "user CLERK added\n"), run.stderr)
        self.assertIn("CLERK", self.hashes(self.data))
        self.assert_costs(self.data, INTERACTIVE)

    def test_a_scratch_installation_hashes_at_the_lowest_cost_and_says_so(self):
        run = self.scratch_init
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines()[:2], [
            "installation %s is ready (administrator ADMIN)" % self.scratch_data,
            "installation %s is for tests: its password hashes are made at the lowest cost "
            "(KLV_TEST_INSTALLATION)" % self.scratch_data])
        self.assert_costs(self.scratch_data, LOWEST)
        # Known for what it is at every init, set or not.
        run = self.klvadmin(self.scratch_data, "init")
        self.assertIn("is for tests", run.stdout)
        run = self.klvadmin(self.scratch_data, "user", "add", "CLERK", KLV_PASSWORD="clerk-pa55")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_costs(self.scratch_data, LOWEST)
        # Its hashes sign on: runklv goes on past the sign-on.
        self.assert_past_sign_on(self.scratch_data, "SCR")

    def test_a_hash_below_the_cost_signs_on_to_nothing_until_set_again(self):
        # The administrator's hash of the scratch installation: the same
        # password, at the lowest cost.
        self.set_hash(self.data, "ADMIN", self.hashes(self.scratch_data)["ADMIN"])
        self.assertEqual(self.runklv(self.data, "REAL"), (3, "", "Warning: %s\n" % WEAK))
        run = self.klvadmin(self.data, "view", "REAL", "QX0001", "init")
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (1, "", "klvadmin: view: %s\n" % WEAK))
        # A wrong password hears what it always hears.
        run = self.klvadmin(self.data, "view", "REAL", "QX0001", "init",
                            KLV_ADMIN_PASSWORD="wrong")
        self.assertEqual((run.returncode, run.stderr),
                         (1, "klvadmin: view: Invalid user ID or password.\n"))
        run = self.klvadmin(self.data, "user", "password", "ADMIN", KLV_PASSWORD=ADMIN_PASSWORD)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_costs(self.data, INTERACTIVE)
        self.assert_past_sign_on(self.data, "REAL")


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
