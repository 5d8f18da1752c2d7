#!/usr/bin/python3
"""What the design and setup views keep up by themselves, through the view
console on a scratch installation of their own (the sample, SAMINC
activated, the session date 2025-12-31, the administrator ADMIN):

- the predefined column sets: every one deleted, QX0120's process command
  0 restores each, header and columns, as the activation wrote it (the
  activation's rows are the expected ones, read with sqlite3 before the
  deletes; only the audit stamp's time may differ);
- the maintenance stamp (DATELASTMN, LASTMNBY) of every view that has
  one: set back with sqlite3, it is stamped with the session date and the
  user by an update of QX0110, QX0120 and QX0130 even when no field
  changed (and by no other view's), and by a put that changes a field in
  every view (QX0030 stamping the date alone).

  design_upkeep_test.py RUNKLV KLVADMIN
"""
import os
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "upk33p-pa55"
SESSION_DATE = 20251231
AUDIT = ("AUDTDATE", "AUDTTIME", "AUDTUSER", "AUDTORG")


def rows(data, table, key):
    """Every row of `table` in SAMINC of `data`, by its key columns `key`,
    each as {column: value} without the audit stamp."""
    with installation.database(os.path.join(data, "SAMINC.db")) as c:
        c.row_factory = sqlite3.Row
        return {tuple(r[k] for k in key): {n: r[n] for n in r.keys() if n not in AUDIT}
                for r in c.execute("SELECT * FROM %s" % table)}


class Console:
    def typed(self, view, *ops):
        """The console's operations on view `view` of SAMINC: exit status,
        standard output and standard error."""
        run = subprocess.run([KLVADMIN, "--data", self.data, "view", "SAMINC", view, *ops],
                             env=self.env, capture_output=True, text=True, timeout=600)
        return run.returncode, run.stdout, run.stderr


class PredefinedColumnSets(Console, installation.Scratch, unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-predefined-sets-test-", KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE=str(SESSION_DATE))
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])

    def test_command_0_restores_every_predefined_set_as_the_activation_wrote_it(self):
        headers = rows(self.data, "QXCOLH", ["COLSETID"])
        columns = rows(self.data, "QXCOLD", ["COLSETID", "COLID"])
        sets = sorted(k[0].strip() for k in headers)
        # Among them the sets of a fixed description width (COLWIDTH 2.000).
        self.assertEqual(sorted(k[0].strip() for k, h in headers.items() if h["COLWIDTH"]),
                         ["CYB1VB2V", "P12", "P12G", "RAF12", "SSC", "TTP"])
        self.assertEqual(len(sets), 19)
        for set_id in sets:
            self.assertTrue([k for k in columns if k[0].strip() == set_id], set_id)

        ops = []
        for set_id in sets:
            ops += ["put", "COLSETID=" + set_id, "read", "delete"]
        self.assertEqual(self.typed("QX0120", *ops), (0, "", ""))
        self.assertEqual(rows(self.data, "QXCOLH", ["COLSETID"]), {})
        self.assertEqual(rows(self.data, "QXCOLD", ["COLSETID", "COLID"]), {})

        self.assertEqual(self.typed("QX0120", "init", "put", "PROCESSCMD=0", "process"),
                         (0, "", ""))
        restored = rows(self.data, "QXCOLH", ["COLSETID"])
        restored_columns = rows(self.data, "QXCOLD", ["COLSETID", "COLID"])
        for set_id in sets:
            with self.subTest(set_id):
                key = [k for k in headers if k[0].strip() == set_id][0]
                self.assertEqual(restored.get(key), headers[key])
                self.assertEqual({k: v for k, v in restored_columns.items() if k[0] == key[0]},
                                 {k: v for k, v in columns.items() if k[0] == key[0]})
        self.assertEqual(restored_columns.keys(), columns.keys())


# (view, table, key column, key, a put that changes a field, whether an
# update stamps without a change, whether a changing put stamps the user).
STAMPED = [
    ("QX0010", "QXCOYH", "GROUPID", "NORTH", "DESC=Changed", False, True),
    ("QX0020", "QXRPGH", "GROUPID", "MONTHEND", "DESC=Changed", False, True),
    ("QX0030", "QXMSG", "MSGID", "DEFAULT", "SUBJECT=Changed", False, False),
    ("QX0035", "QXRECP", "RECPID", "CFO", "NAME=Changed", False, True),
    ("QX0040", "QXRECH", "GROUPID", "BOARD", "DESC=Changed", False, True),
    ("QX0110", "QXROWH", "ROWSETID", "BS", "DESC=Changed", True, True),
    ("QX0120", "QXCOLH", "COLSETID", "CYPYV", "DESC=Changed", True, True),
    ("QX0130", "QXDATA", "DATASETID", "CSG", "DESC=Changed", True, True),
    ("QX0190", "QXREPT", "REPTDEFID", "BSCYPY", "DESC=Changed", False, True),
]
OLD_DATE, OLD_USER = 20200101, "SOMEONE"


class MaintenanceStamps(Console, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-maintenance-stamps-test-", KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE=str(SESSION_DATE))
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])
        cls.console("QX0010", "init", "put", "GROUPID=NORTH", "DESC=North", "detail", "new",
                    "detail", "put", "ORGID=SAMINC", "detail", "insert", "insert")
        cls.console("QX0020", "init", "put", "GROUPID=MONTHEND", "DESC=Month-end",
                    "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0",
                    "PRINTDIR=" + os.path.join(cls.dir, "out"), "detail", "new", "detail", "put",
                    "REPTDEFID=BSCYPY", "detail", "insert", "insert")
        cls.console("QX0035", "init", "put", "RECPID=CFO", "NAME=Chief Financial Officer",
                    "ADDRESS=cfo@saminc.example", "insert")
        cls.console("QX0040", "init", "put", "GROUPID=BOARD", "DESC=Board", "detail", "new",
                    "detail", "put", "RECPID=CFO", "detail", "insert", "insert")

    def stamp_back(self, table, column, key):
        """The record's stamp set back to SOMEONE on 2020-01-01 with sqlite3."""
        self.assertEqual(installation.changed(
            os.path.join(self.data, "SAMINC.db"),
            "UPDATE %s SET DATELASTMN = ?, LASTMNBY = ? WHERE %s = ?" % (table, column),
            OLD_DATE, OLD_USER, key), 1)

    def stored_stamp(self, table, column, key):
        (date, user), = installation.rows(os.path.join(self.data, "SAMINC.db"),
                                          "SELECT DATELASTMN, LASTMNBY FROM %s WHERE %s = ?"
                                          % (table, column), key)
        return date, user.strip()

    def test_updates_and_changing_puts_stamp_date_and_user(self):
        for view, table, column, key, put, on_update, user_on_put in STAMPED:
            for what, ops, date, user in (
                    ("update alone", [], on_update, on_update),
                    ("changing put", ["put", put], True, user_on_put)):
                with self.subTest(view=view, write=what):
                    self.stamp_back(table, column, key)
                    expected = (SESSION_DATE if date else OLD_DATE,
                                "ADMIN" if user else OLD_USER)
                    self.assertEqual(
                        self.typed(view, "put", "%s=%s" % (column, key), "read", *ops, "update",
                                   "get", "DATELASTMN", "LASTMNBY"),
                        (0, "DATELASTMN=%d\nLASTMNBY=%s\n" % expected, ""))
                    self.assertEqual(self.stored_stamp(table, column, key), expected)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
