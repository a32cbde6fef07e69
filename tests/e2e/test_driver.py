"""The driver's waits: a probe the program never meets fails once the program
has plainly settled or ended, saying what it waited for, instead of waiting
out the deadline."""
import unittest

from kelmira_e2e import Demo


class WaitTest(unittest.TestCase):
    def start(self):
        demo = Demo()
        self.addCleanup(demo.close)
        return demo

    def test_a_picture_never_shown_fails_once_the_program_has_settled(self):
        demo = self.start()
        demo.sync("r")  # paused: the same picture until a key changes it
        with self.assertRaises(AssertionError) as caught:
            demo.wait_for_picture(lambda picture: False, "picture that never comes")
        self.assertIn("no picture that never comes: the program settled without it", str(caught.exception))
        status, _, _ = demo.finish()
        self.assertEqual(status, 0)

    def test_a_console_line_never_written_fails_once_the_program_has_ended(self):
        demo = self.start()
        demo.send("Escape")
        with self.assertRaises(AssertionError) as caught:
            demo.wait_for_console(lambda out, err: "never printed" in out, "line that never comes")
        self.assertEqual(str(caught.exception), "no line that never comes: the program ended (status 0)")


if __name__ == "__main__":
    unittest.main()
