"""The checker's own settings, without the Lab, and what a message shows
of a student's text: a short, escaped excerpt. (The answer files are read
by the check's engine: tests/check/AnswersTest.cpp.)"""
import os
import unittest

from course_support import SOURCE
import builds
import lab
from untrusted import excerpt


class ExcerptTest(unittest.TestCase):
    def test_a_bad_line_is_shown_short_and_escaped(self):
        cases = [("floor", "floor"), ("\ufefffloor\u200b", "\\ufefffloor\\u200b"), ("a\x1b[2Jb", "a\\x1b[2Jb"),
                 ("x" * 100, "x" * 40 + "...")]
        for text, shown in cases:
            with self.subTest(text=text[:10]):
                self.assertEqual(excerpt(text), shown)


class SettingsTest(unittest.TestCase):
    def test_build_jobs_are_bounded_and_said_so(self):
        said = []
        cases = [("1", 1, []), ("64", 64, []), ("1000000000", 64, ["KELMIRA_CHECK_JOBS is 1000000000: building "
                                                                   "with at most 64 jobs."])]
        for text, jobs, messages in cases:
            with self.subTest(text=text):
                said.clear()
                os.environ["KELMIRA_CHECK_JOBS"] = text
                try:
                    self.assertEqual(builds.build_jobs(said.append), jobs)
                finally:
                    del os.environ["KELMIRA_CHECK_JOBS"]
                self.assertEqual(said, messages)

    def test_the_check_copies_as_much_of_the_shader_file_as_the_program_reads(self):
        self.assertEqual(lab.shader_file_limit(SOURCE), 16 << 20)


if __name__ == "__main__":
    unittest.main()
