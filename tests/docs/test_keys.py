"""docs/lab.md lists the keys of both key tables, by name, each with its line;
and the check names the key where the page and a table differ."""
import json
import os
import subprocess
import unittest

import doc_keys

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
KEY_GUIDE = os.environ.get("KELMIRA_KEY_GUIDE", "")


def page(program_rows, lab_rows, lab_header="the Lab's own (`lab/LabKeys.cpp`)"):
    text = "# Keys\n\nSome prose.\n\n| `--keys` | the key guide (`app/KeyTable.cpp`) |\n|---|---|\n"
    text += "".join("| %s | %s |\n" % row for row in program_rows)
    text += "\nMore prose.\n\n| `--keys` | %s |\n|---|---|\n" % lab_header
    return text + "".join("| %s | %s |\n" % row for row in lab_rows) + "\nThe end.\n"


class KeyListTest(unittest.TestCase):
    maxDiff = None

    @unittest.skipUnless(KEY_GUIDE, "kelmira_key_guide is not built here (the Lab needs Dear ImGui)")
    def test_the_lab_page_lists_the_key_tables(self):
        done = subprocess.run([KEY_GUIDE], check=True, capture_output=True, text=True, timeout=60)
        tables = json.loads(done.stdout)
        self.assertTrue(tables["keys"] and tables["lab keys"])
        with open(os.path.join(SOURCE, "docs", "lab.md"), encoding="utf-8") as f:
            text = f.read()
        self.assertEqual(doc_keys.key_list_problems("docs/lab.md", text, tables), [])

    def test_the_check_names_the_key_that_differs(self):
        keys = [{"name": "a", "line": "Press a.\n"}, {"name": "b", "line": None}, {"name": "c", "line": "C | or not"}]
        lab = [{"name": "F1", "line": "hides"}]
        rows = [("`a` `b`", "Press a."), ("`c`", "C \\| or not")]
        lab_rows = [("`F1`", "hides")]
        cases = [
            # what is planted, the page, the tables, what the message names (None: no message)
            ("nothing", page(rows, lab_rows), (keys, lab), None),
            ("a row gone from the page", page(rows[:1], lab_rows), (keys, lab), "does not list key c"),
            ("a line changed on the page", page([rows[0], ("`c`", "C")], lab_rows), (keys, lab), "key c:"),
            ("a key named on the page alone", page(rows + [("`e`", "E")], lab_rows), (keys, lab), "lists key e"),
            ("a key listed twice", page(rows + [("`c`", "C")], lab_rows), (keys, lab), "key c twice"),
            ("a row's keys split", page([("`a`", "Press a."), ("`b`", "Press a."), rows[1]], lab_rows), (keys, lab),
             "key b: docs/lab.md lists it with b"),
            ("the rows in another order", page(rows[::-1], lab_rows), (keys, lab), "key c: docs/lab.md lists it out"),
            ("a key added to a table", page(rows, lab_rows), (keys + [{"name": "d", "line": "D"}], lab),
             "does not list key d of app/KeyTable.cpp (its row: | `d` | D |)"),
            ("a key added to the Lab's", page(rows, lab_rows), (keys, lab + [{"name": "F5", "line": "five"}]),
             "does not list key F5 of lab/LabKeys.cpp"),
            ("a line changed in a table", page(rows, lab_rows), (keys, [{"name": "F1", "line": "shows"}]), "key F1:"),
            ("a table's list gone", page(rows, lab_rows, "the Lab's own"), (keys, lab),
             "no table of the keys of lab/LabKeys.cpp"),
        ]
        for planted, text, (program, own), named in cases:
            with self.subTest(planted=planted):
                problems = doc_keys.key_list_problems("docs/lab.md", text, {"keys": program, "lab keys": own})
                if named is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(named in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
