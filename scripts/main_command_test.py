#!/usr/bin/python3
"""The README's main command as a plain user meets it, each script run from
a scratch copy of the tree (the scripts find everything from their own
folder):

- scripts/setup.sh asks for no administrator's rights when the packages are
  there: it makes the locales the tests run under only for the test command
  (--tests), through sudo for a plain user and directly for root;
- scripts/run.sh leaves an installation that is its owner's alone, as one
  `klvadmin init` makes: the data folder 0700 and no file in it that
  another user may read, its log (the companies, the chart of accounts)
  included, under the umask a user's shell usually has.

  main_command_test.py KLVADMIN RUNKLV
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KLVADMIN = RUNKLV = None


def write_program(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, 0o755)


class MainCommand(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="klv-main-command-test-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(self.tree, "scripts"))

    def copy_script(self, name):
        shutil.copy(os.path.join(SOURCE, "scripts", name), os.path.join(self.tree, "scripts"))

    def test_setup_makes_the_tests_locales_only_for_the_test_command(self):
        """Every package installed, npm there, exprtk fetched, and neither
        de_DE nor ru_RU generated (the usual state of a Debian machine): the
        programs a test must not see run are stand-ins that write what they
        were asked into a log."""
        self.copy_script("setup.sh")
        with open(os.path.join(SOURCE, "scripts", "setup.sh")) as f:
            integrity = re.search(r'EXPRTK_INTEGRITY="([^"]+)"', f.read()).group(1)
        include = os.path.join(self.tree, "build", "third_party", "include")
        os.makedirs(include)
        open(os.path.join(include, "exprtk.hpp"), "w").close()
        with open(os.path.join(include, "exprtk.integrity"), "w") as f:
            f.write(integrity)
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir)
        log = os.path.join(self.dir, "asked.log")
        asked = 'echo "$(basename "$0") $*" >> %s\n' % log
        write_program(bin_dir, "dpkg-query", "echo 'install ok installed'\n")
        write_program(bin_dir, "npm", asked)
        write_program(bin_dir, "locale", "printf 'C\\nC.utf8\\nPOSIX\\n'\n")
        write_program(bin_dir, "localedef", asked)
        write_program(bin_dir, "sudo", asked)
        write_program(bin_dir, "apt-get", asked)
        locales = ["localedef -i %s -f UTF-8 %s.UTF-8" % (l, l) for l in ("de_DE", "ru_RU")]
        # (what, the user's ID, the script's arguments, what it asked for)
        cases = [
            ("the main command as a plain user", 1000, [], []),
            ("the main command as root", 0, [], []),
            ("the test command as a plain user", 1000, ["--tests"],
             ["sudo " + l for l in locales]),
            ("the test command as root", 0, ["--tests"], locales),
        ]
        for what, uid, args, expected in cases:
            with self.subTest(what):
                write_program(bin_dir, "id", 'if [ "$1" = -u ]; then echo %d; else exec /usr/bin/id "$@"; fi\n'
                              % uid)
                if os.path.exists(log):
                    os.remove(log)
                env = dict(os.environ, PATH=bin_dir + ":/usr/bin:/bin")
                run = subprocess.run(["bash", os.path.join(self.tree, "scripts", "setup.sh")] + args,
                                     env=env, capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                lines = []
                if os.path.exists(log):
                    with open(log) as f:
                        lines = f.read().splitlines()
                self.assertEqual(lines, expected, run.stderr)

    def test_run_leaves_an_installation_private_to_its_owner(self):
        """run.sh from a tree whose packages are there and whose programs
        are built (the setup and build stages are stand-ins that succeed):
        the installation it makes, and the one it leaves when run again,
        let no other user in; the reports beside it are printed."""
        self.copy_script("run.sh")
        write_program(os.path.join(self.tree, "scripts"), "setup.sh", "exit 0\n")
        write_program(os.path.join(self.tree, "scripts"), "build.sh", "exit 0\n")
        os.makedirs(os.path.join(self.tree, "build"))
        os.symlink(os.path.dirname(os.path.dirname(os.path.abspath(KLVADMIN))),
                   os.path.join(self.tree, "build", "release"))
        os.symlink(os.path.join(SOURCE, "samples"), os.path.join(self.tree, "samples"))
        data = os.path.join(self.dir, "home", "klv-data")
        reports = os.path.join(self.dir, "home", "reports")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("KLV_") or k == "KLV_RESOURCES"}
        env["KLV_TEST_INSTALLATION"] = "1"

        def as_a_shell():
            os.umask(0o022)

        for what in ("made", "run again"):
            with self.subTest(what):
                run = subprocess.run(["bash", os.path.join(self.tree, "scripts", "run.sh"), data,
                                      reports], env=env, capture_output=True, text=True,
                                     timeout=900, preexec_fn=as_a_shell)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
                for name in ("setup.log", "admin.password"):
                    self.assertEqual(stat.S_IMODE(os.stat(os.path.join(data, name)).st_mode),
                                     0o600, name)
                for folder, folders, files in os.walk(data):
                    for name in folders + files:
                        path = os.path.join(folder, name)
                        self.assertEqual(os.lstat(path).st_mode & 0o077, 0,
                                         "%s: %o" % (path, os.lstat(path).st_mode))
                with open(os.path.join(data, "setup.log")) as f:
                    self.assertIn("SAMINC", f.read())
                self.assertIn("SAMINC_SAMPLEPDF_2025_12.pdf", os.listdir(reports))


if __name__ == "__main__":
    KLVADMIN, RUNKLV = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
