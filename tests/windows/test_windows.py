"""The Windows build (MinGW-w64, scripts/windows.sh) under Wine on the tests'
own Xvfb, against the Linux build of the same source: Wine's WGL hands the
programs Mesa's llvmpipe, as GLX does on Linux, so what they print and draw
is the same. This is Wine on Mesa, not a Windows driver.

- Kelmira.exe: the console (line ends aside), also while it runs, since a
  redirected console must get its lines as they are written; a key tour's
  pictures outside the sphere's box (the two runs pause at different
  phases); a live edit with a mistake names the same file line and column;
  a shader file that is a folder or too large is refused in the same words.
- KelmiraLab.exe: headless pictures byte for byte, the files' rules (never
  replaced unless asked, folders made, the output targets judged in the
  same words), F12's path in one kind of separator; in folders named with a
  space and letters in and outside the ANSI code page, the folder's name
  printed right and the pictures written there; below GLSL 3.30 (Mesa's
  version override) the line that 3.3 is needed.
- The zip: the two programs, the shader file, the README, a folder for the
  answers and the course (its pages, pictures and goals, not the
  solutions) alone, the programs needing no DLL but Windows' own, the Lab
  run where it is unpacked, and the same bytes when packed again.
- A save while another program holds the file with no sharing (HoldFile.exe):
  said once, and built once it lets go.
- Started in a console of its own (as from Explorer): after a failure the
  window waits for Enter.
- The course's check, KelmiraLab.exe --check, in folders made from the zip
  and named beyond ASCII: the lines and status of Linux's check-exercise.sh
  for 01, 02, 04, 05 and 06, unchanged, solved and slipped.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile
from unittest import mock

from PIL import Image

from images import class_box, differing_pixels, identical, normals_shown, without_boxes
from kelmira_e2e import DEADLINE, EXE, SHIPPED_GLSL, Demo, XServer, wait_until
from platform_e2e import SPHERE_ANY_SHADE

WINDOWS = os.environ["KELMIRA_WINDOWS_BUILD"]
WINE = shutil.which("wine") or "wine"
KELMIRA_EXE = [WINE, os.path.join(WINDOWS, "app", "Kelmira.exe")]
LAB_EXE = [WINE, os.path.join(WINDOWS, "lab", "KelmiraLab.exe")]
LINUX_LAB = os.environ["KELMIRA_LAB_EXE"]
ZIP = os.environ["KELMIRA_WINDOWS_ZIP"]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Built by scripts/windows.sh tests: holds a file with no sharing until a line on its input.
HOLD_FILE = os.path.join(WINDOWS, "tests", "windows", "HoldFile.exe")
# What every Windows has: the programs need no other DLL.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "shell32.dll", "msvcrt.dll",
               "advapi32.dll", "imm32.dll", "ole32.dll", "winmm.dll"}

RELOADED = "Kelmira.glsl reloaded: both shader programs rebuilt.\n"
HAS_ERRORS = "Kelmira.glsl has errors: the running shaders are kept.\n"
WAITS = "Kelmira.glsl cannot be opened now (another program holds it): trying again\n"
REPEATING = "OpenGL error: the errors above repeat every frame; they are printed again when they change."
KEY_GUIDE_END = "Press ESCAPE to exit.\n"
# How far a normal line reaches out of the sphere's box, in pixels.
NORMALS_MARGIN = 16


def unix_lines(text):
    return text.replace("\r\n", "\n")


def sphere_boxes(pictures):
    """The sphere's box in each of a run's pictures, grown by its normals'
    reach where they are drawn. The normals program alone draws no sphere
    colour: there the box is the one before, in the same view (paused)."""
    boxes, before = [], None
    for picture in pictures:
        box = class_box(picture, SPHERE_ANY_SHADE) or before
        before = box
        if box is not None and normals_shown(picture):
            left, top, right, bottom = box
            box = (left - NORMALS_MARGIN, top - NORMALS_MARGIN, right + NORMALS_MARGIN, bottom + NORMALS_MARGIN)
        boxes.append(box)
    return boxes


def windows_path(unix_path):
    """The path as Wine shows it to the program: on drive Z:, with backslashes."""
    return "Z:" + unix_path.replace("/", "\\")


def start(test, exe, **demo_args):
    demo = Demo(exe=exe, **demo_args)
    test.addCleanup(demo.close)
    return demo


def without_wines_desktop(err):
    """Standard error less the closing lines of Wine's own processes (the
    desktop's explorer.exe and its helpers), which share it and say so when
    the test's X server stops after the program has ended."""
    return re.sub(r"(X connection to :\d+ broken \(explicit kill or server shutdown\)\.\n)+\Z", "", err)


def without_shader_file_line(text):
    return re.sub(r"^Kelmira Lab: shader file [^\n]*\n", "", text, flags=re.M)


def run(command, cwd, display):
    """(status, stdout, stderr) of a run to its end. The console goes to files,
    not pipes: Wine's desktop process would hold a pipe open after the
    program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, cwd=cwd, env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, timeout=DEADLINE).returncode
        texts = []
        for f in (out, err):
            f.seek(0)
            texts.append(unix_lines(f.read().decode()))
    return status, texts[0], without_wines_desktop(texts[1])


class KelmiraTest(unittest.TestCase):
    def test_console_is_linuxs_and_reaches_a_redirected_console_while_it_runs(self):
        consoles = []
        for exe in (KELMIRA_EXE, EXE):
            demo = start(self, exe)
            # Before any key and before the program ends: line by line, not at exit.
            demo.wait_for_console(lambda out, err: unix_lines(out).endswith(KEY_GUIDE_END),
                                  "the whole key guide while the program runs")
            self.assertTrue(demo.is_running())
            status, out, err = demo.finish()
            consoles.append((status, unix_lines(out), without_wines_desktop(unix_lines(err))))
        windows, linux = consoles
        self.assertEqual(windows, linux)
        self.assertEqual(linux[0], 0)
        self.assertIn("llvmpipe", linux[1])

    def test_two_saves_of_one_size_in_one_second_are_both_built(self):
        # Each save is a rename of a file whose time is set first, so the
        # program sees only the saved files: of one size, in one second,
        # apart by half a second. Microsoft's stat would tell them apart by
        # nothing.
        with open(SHIPPED_GLSL) as f:
            shipped = f.read()
        saves = [shipped.replace("vec4(theColor, 1.0)", "vec4(theColor.%s, 1.0)" % swizzle) for swizzle in ("grb", "brg")]
        self.assertEqual(len(saves[0]), len(saves[1]))
        second = (int(time.time()) - 10) * 10**9
        demo = start(self, KELMIRA_EXE)
        original = demo.sync("r", "w")
        path = os.path.join(demo.workdir, "Kelmira.glsl")
        for count, (text, offset) in enumerate(zip(saves, (100, 600)), start=1):
            with open(path + ".new", "w") as f:
                f.write(text)
            os.utime(path + ".new", ns=(second + offset * 10**6,) * 2)
            os.replace(path + ".new", path)
            demo.wait_for_console(lambda out, err, n=count: unix_lines(out).count(RELOADED) >= n,
                                  "rebuild %d on the console" % count)
        r, g, b = original.split()
        demo.wait_for_picture(lambda p: identical(p, Image.merge("RGB", (b, r, g))), "the second save's colours")
        status, _, _ = demo.finish()
        self.assertEqual(status, 0)

    def test_a_save_while_another_program_holds_the_file_is_built_once_it_lets_go(self):
        with open(SHIPPED_GLSL) as f:
            shipped = f.read()
        demo = start(self, KELMIRA_EXE)
        original = demo.sync("r", "w")
        holder = subprocess.Popen([WINE, HOLD_FILE, "Kelmira.glsl"], cwd=demo.workdir, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline(), "held\n")
        # Written in place, so the held file is the one changed (Wine's sharing
        # binds Windows programs only).
        with open(os.path.join(demo.workdir, "Kelmira.glsl"), "w") as f:
            f.write(shipped.replace("vec4(theColor, 1.0)", "vec4(theColor.grb, 1.0)"))
        demo.wait_for_console(lambda out, err: WAITS in unix_lines(out), "the line that it waits")
        self.assertNotIn(RELOADED, unix_lines(demo.console()[0]))
        holder.communicate("\n", timeout=DEADLINE)
        self.assertEqual(holder.returncode, 0)
        demo.wait_for_console(lambda out, err: RELOADED in unix_lines(out), "the rebuild once it is let go")
        r, g, b = original.split()
        demo.wait_for_picture(lambda p: identical(p, Image.merge("RGB", (g, r, b))), "the save's colours")
        status, out, _ = demo.finish()
        self.assertEqual(status, 0)
        self.assertEqual(unix_lines(out).count(WAITS), 1, "said once")
        self.assertNotIn("cannot be read", out)

    def test_a_shader_file_that_is_no_small_regular_file_is_refused_as_on_linux(self):
        def folder(path):
            os.mkdir(path)

        def too_large(path):
            with open(path, "wb") as f:
                f.truncate((16 << 20) + 1)  # sparse: one byte over the limit

        for name, make in [("folder", folder), ("over the size limit", too_large)]:
            with self.subTest(case=name):
                consoles = []
                for exe in (KELMIRA_EXE, EXE):
                    demo = start(self, exe, with_shader_file=False,
                                 prepare=lambda workdir: make(os.path.join(workdir, "Kelmira.glsl")))
                    # With no shaders, every frame raises the same GL errors: once
                    # the note that they repeat is out, the console says no more.
                    demo.wait_for_console(lambda out, err: REPEATING in err, "the note of repeating errors")
                    status, out, err = demo.finish()
                    consoles.append((status, unix_lines(out), without_wines_desktop(unix_lines(err))))
                    demo.close()
                windows, linux = consoles
                self.assertIn("not a regular file" if name == "folder" else "larger than the limit", linux[1] + linux[2])
                self.assertEqual(windows, linux)

    def test_key_tour_draws_linuxs_pictures_outside_the_sphere(self):
        # Cumulative steps, each from the paused animation; the normals
        # modes come after a step that sets the view they keep.
        tour = [
            ("start", ()),
            ("fill", ("w",)),
            ("finer meshes", ("shift+m", "shift+m", "shift+m")),
            ("no culling, other view", ("c", "Left", "Left", "Up")),
            ("normals with edges", ("n",)),
            ("normals under the scene", ("n",)),
            ("coarser, wireframe", ("m", "m", "m", "m", "w")),
        ]
        pictures = []
        for exe in (KELMIRA_EXE, EXE):
            demo = start(self, exe)
            shots = [demo.sync("r")]
            for _, keys in tour[1:]:
                shots.append(demo.sync(*keys))
            status, _, _ = demo.finish()
            self.assertEqual(status, 0)
            pictures.append(shots)
        spheres = [sphere_boxes(shots) for shots in pictures]
        for (name, _), windows, linux, *boxes in zip(tour, *pictures, *spheres):
            with self.subTest(step=name):
                self.assertEqual(windows.size, linux.size)
                self.assertEqual(
                    differing_pixels(without_boxes(windows, boxes), without_boxes(linux, boxes), threshold=0), 0)

    def test_live_edit_with_a_mistake_names_the_same_line_and_column(self):
        with open(SHIPPED_GLSL) as f:
            shipped = f.read()
        broken = shipped.replace("vec4(theColor, 1.0)", "vec4(theColour, 1.0)")
        self.assertNotEqual(broken, shipped)
        reports = []
        for exe in (KELMIRA_EXE, EXE):
            demo = start(self, exe)
            demo.sync("r")
            path = os.path.join(demo.workdir, "Kelmira.glsl")
            with open(path + ".new", "w") as f:
                f.write(broken)
            os.replace(path + ".new", path)  # saved by rename, as many editors do
            found = demo.wait_for_console(lambda out, err: re.search(re.escape(HAS_ERRORS) + "([^\n]*)\n",
                                                                     unix_lines(out)),
                                          "the shader file's errors on the console")
            reports.append(found.group(1))
            status, _, _ = demo.finish()
            self.assertEqual(status, 0)
        windows, linux = reports
        line = broken[:broken.index("theColour")].count("\n") + 1
        self.assertRegex(linux, r"^Kelmira\.glsl:%d:\d+: error: " % line)
        self.assertEqual(windows, linux)


class LabTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.dirs = {}
        for name in ("windows", "linux"):
            self.dirs[name] = tempfile.mkdtemp(prefix="kelmira-windows-%s-" % name)
            self.addCleanup(shutil.rmtree, self.dirs[name], True)
            shutil.copy(SHIPPED_GLSL, self.dirs[name])

    def both(self, *args):
        """Runs both Labs with args in their own folders; their (status, stdout, stderr)."""
        return (run(LAB_EXE + list(args), self.dirs["windows"], self.x.display),
                run([LINUX_LAB] + list(args), self.dirs["linux"], self.x.display))

    def read(self, side, name):
        with open(os.path.join(self.dirs[side], name), "rb") as f:
            return f.read()

    def test_headless_pictures_are_linuxs_byte_for_byte(self):
        cases = [
            ("start", ["--screenshot", "a.png", "--no-overlay"], ["a.png"]),
            ("keys", ["--screenshot", "a.png", "--no-overlay", "--keys", "w n M M Left Up"], ["a.png"]),
            ("normals under the filled scene", ["--screenshot", "a.png", "--no-overlay", "--keys", "w n n c",
                                                "--frames", "7"], ["a.png"]),
            ("other size", ["--screenshot", "a.png", "--no-overlay", "--size", "321x203", "--keys", "m Right"],
             ["a.png"]),
            ("part map, grey", ["--part-map", "parts.png", "--keys", "w M"], ["parts.png"]),
            ("recording into a folder made for it", ["--record", "frames", "--frames", "3", "--no-overlay",
                                                      "--keys", "w"],
             ["frames/frame-0001.png", "frames/frame-0002.png", "frames/frame-0003.png"]),
        ]
        for name, args, files in cases:
            with self.subTest(case=name):
                for d in self.dirs.values():
                    for f in files:
                        if os.path.exists(os.path.join(d, f)):
                            os.remove(os.path.join(d, f))
                windows, linux = self.both(*args)
                self.assertEqual(windows[0], 0, windows)
                self.assertEqual(linux[0], 0, linux)
                # The shader file by its full path, in one kind of separator.
                self.assertIn("Kelmira Lab: shader file %s\\Kelmira.glsl\n" % windows_path(self.dirs["windows"]),
                              windows[1] + windows[2])
                for f in files:
                    self.assertEqual(self.read("windows", f), self.read("linux", f), f)

    def test_output_targets_are_judged_as_on_linux(self):
        for side in self.dirs.values():
            for folder in ("one", "two", "sub"):
                os.mkdir(os.path.join(side, folder))
            with open(os.path.join(side, "file.png"), "wb") as f:
                f.write(b"mine")
        cases = [
            ("one file by two names", ["--screenshot", "a.png", "--part-map", "./a.png"], 2),
            ("one name in two folders", ["--screenshot", "one/x.png", "--part-map", "two/x.png", "--no-overlay"], 0),
            ("a frame of the recording", ["--screenshot", "rec/frame-0002.png", "--record", "rec", "--frames", "3"], 2),
            ("a folder is not replaced", ["--screenshot", "sub", "--overwrite"], 1),
            ("a recording inside a file", ["--record", "file.png/rec"], 1),
        ]
        for name, args, expected in cases:
            with self.subTest(case=name):
                windows, linux = self.both(*args)
                self.assertEqual(windows[0], expected, windows)
                # Status and standard error (where the console goes beside a
                # JSON document), less the line that names each one's folder.
                self.assertEqual([windows[0], without_shader_file_line(windows[2])],
                                 [linux[0], without_shader_file_line(linux[2])])
                self.assertEqual(self.read("windows", "file.png"), b"mine")

    def test_a_picture_is_replaced_only_when_asked_and_leaves_no_temporary_file(self):
        args = ["--screenshot", "a.png", "--no-overlay", "--keys", "w"]
        for side in self.dirs:
            with open(os.path.join(self.dirs[side], "a.png"), "wb") as f:
                f.write(b"mine")
        refused = self.both(*args)
        self.assertEqual(refused[0], refused[1])
        self.assertEqual(refused[0][0], 1)
        self.assertEqual(self.read("windows", "a.png"), b"mine")

        replaced = self.both(*args, "--overwrite")
        self.assertEqual(replaced[0][0], 0, replaced[0])
        self.assertEqual(self.read("windows", "a.png"), self.read("linux", "a.png"))
        self.assertEqual(sorted(os.listdir(self.dirs["windows"])), ["Kelmira.glsl", "a.png"])

    def test_f12_prints_the_pictures_path_with_one_kind_of_separator(self):
        demo = start(self, LAB_EXE, title="Kelmira Lab")
        demo.xdotool("key", "F12")
        out = demo.wait_for_console(lambda out, err: "picture written to " in out and out.endswith("\n") and out,
                                    "the F12 picture's line")
        line = unix_lines(out)[unix_lines(out).index("Kelmira Lab: picture written to "):].splitlines()[0]
        path = line[len("Kelmira Lab: picture written to "):line.rindex(" (")]
        self.assertEqual(path, windows_path(os.path.join(demo.workdir, "kelmira-lab-0001.png")))
        wait_until(lambda: os.path.exists(os.path.join(demo.workdir, "kelmira-lab-0001.png")), "the picture")
        status, _, _ = demo.finish()
        self.assertEqual(status, 0)


# Folders a student's course may lie in: a space, a letter of the ANSI code
# page, and letters outside it, which the narrow calls turn into "?".
STUDENT_FOLDERS = ("Grafik Kurs", "Grafik Übung", "Łódź Kurs")


class FolderNameTest(unittest.TestCase):
    """The Lab in folders named beyond ASCII: the paths it prints are the
    folder's own name in UTF-8, and its pictures land there."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.parent = tempfile.mkdtemp(prefix="kelmira-windows-names-")
        self.addCleanup(shutil.rmtree, self.parent, True)

    def folder(self, name):
        folder = os.path.join(self.parent, name)
        os.mkdir(folder)
        shutil.copy(SHIPPED_GLSL, folder)
        return folder

    def test_a_screenshot_there_names_the_folder_and_is_written_there(self):
        for name in STUDENT_FOLDERS:
            with self.subTest(folder=name):
                folder = self.folder(name)
                # By a bare name, and by the full path on the command line.
                full = windows_path(os.path.join(folder, "full.png"))
                for target, printed in (("a.png", "a.png"), (full, full)):
                    status, out, err = run(LAB_EXE + ["--screenshot", target, "--no-overlay"], folder, self.x.display)
                    self.assertEqual(status, 0, (out, err))
                    self.assertIn("Kelmira Lab: shader file %s\\Kelmira.glsl\n" % windows_path(folder), out)
                    self.assertIn("Kelmira Lab: picture written to %s (" % printed, out)
                self.assertEqual(sorted(os.listdir(folder)), ["Kelmira.glsl", "a.png", "full.png"])

    def test_without_a_shader_file_it_names_the_folder_it_looked_in(self):
        folder = os.path.join(self.parent, STUDENT_FOLDERS[-1])
        os.mkdir(folder)
        status, out, _ = run(LAB_EXE + ["--screenshot", "a.png", "--no-overlay"], folder, self.x.display)
        self.assertEqual(status, 1)
        self.assertIn("Kelmira Lab: no Kelmira.glsl in %s, where the Lab reads it" % windows_path(folder), out)
        # The build puts one beside the program, as the zip does.
        self.assertIn("Kelmira Lab: the Lab's own folder %s has a Kelmira.glsl: start the Lab there to read it\n"
                      % windows_path(os.path.join(WINDOWS, "lab")), out)

    def test_below_glsl_330_it_says_the_shader_file_needs_opengl_33_as_on_linux(self):
        folder = self.folder(STUDENT_FOLDERS[-1])
        old_driver = dict(MESA_GL_VERSION_OVERRIDE="3.0", MESA_GLSL_VERSION_OVERRIDE="130")
        with mock.patch.dict(os.environ, old_driver):
            status, out, err = run(LAB_EXE + ["--screenshot", "a.png"], folder, self.x.display)
        self.assertEqual(status, 1, (out, err))
        self.assertRegex(out, r"(?m)^Kelmira Lab: the shader file's #version 330 needs OpenGL 3\.3; the driver gave "
                              r"OpenGL 3\.0[^\n]* with GLSL 1\.30$")
        self.assertEqual(os.listdir(folder), ["Kelmira.glsl"])

    def test_f12_writes_there_and_names_the_folder(self):
        folder = os.path.join(self.parent, STUDENT_FOLDERS[-1])
        os.mkdir(folder)
        # The run's own folder is made inside the one named beyond ASCII.
        with mock.patch.object(tempfile, "tempdir", folder):
            demo = start(self, LAB_EXE, title="Kelmira Lab")
        demo.xdotool("key", "F12")
        out = demo.wait_for_console(lambda out, err: "picture written to " in out and out.endswith("\n") and out,
                                    "the F12 picture's line")
        picture = os.path.join(demo.workdir, "kelmira-lab-0001.png")
        self.assertIn("Kelmira Lab: picture written to %s (" % windows_path(picture), unix_lines(out))
        wait_until(lambda: os.path.exists(picture), "the picture")
        status, _, _ = demo.finish()
        self.assertEqual(status, 0)


class LoneConsoleTest(unittest.TestCase):
    """The Lab started as Explorer starts it, in a console window made for it
    alone (Wine's start, without /b): a failure's lines stay until Enter;
    success closes the window as before."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.env = dict(os.environ, DISPLAY=self.x.display)

    def start(self, *args):
        program = subprocess.Popen([WINE, "start", "/wait", windows_path(LAB_EXE[1])] + list(args), env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        return program

    def test_a_failure_waits_for_enter_and_success_does_not(self):
        program = self.start("--frames", "none")
        # The console window, titled with the program's path.
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "KelmiraLab.exe"], env=self.env,
                                capture_output=True, text=True, timeout=DEADLINE, check=True).stdout.split()[0]
        # Its lines printed (the usage, at once), the Lab waits: without the
        # wait it would be gone well within this.
        with self.assertRaises(subprocess.TimeoutExpired, msg="the console window went with the failure"):
            program.wait(timeout=3)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, timeout=DEADLINE, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=self.env, timeout=DEADLINE, check=True)
        self.assertEqual(program.wait(timeout=DEADLINE), 2, "a bad argument's status, once Enter is pressed")

        # Nothing to read after success: it ends by itself.
        self.assertEqual(self.start("--help").wait(timeout=DEADLINE), 0)


# The course's checks compared: the exercises a Windows student checks with
# KelmiraLab.exe alone (03 and 07 build C++), unchanged, solved and slipped.
CHECKED_EXERCISES = ("01", "02", "04", "05", "06")


class CourseCheckTest(unittest.TestCase):
    """KelmiraLab.exe --check in folders made from the zip and named with a
    space and letters in and outside the ANSI code page, against Linux's
    check-exercise.sh on a scratch copy of the tree with the same files: the
    same lines and the same status."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        usage = run(LAB_EXE + ["--help"], ROOT, self.x.display)[1]
        if "--check NN" not in usage:
            self.skipTest("this KelmiraLab.exe has no --check")
        self.parent = tempfile.mkdtemp(prefix="kelmira-windows-course-")
        self.addCleanup(shutil.rmtree, self.parent, True)
        with zipfile.ZipFile(ZIP) as z:
            z.extractall(self.parent)
        self.folders = []
        for name in STUDENT_FOLDERS:
            folder = os.path.join(self.parent, name)
            shutil.copytree(os.path.join(self.parent, "Kelmira"), folder)
            self.folders.append(folder)

    def linux_check(self, tree, number):
        status, out, err = tree.check(number, "--lab", LINUX_LAB, env=dict(DISPLAY=self.x.display))
        self.assertIn(status, (0, 1), err)
        return status, out

    def windows_check(self, folder, number):
        """The folder's own KelmiraLab.exe, which finds course/ beside it: (status, stdout), stderr."""
        status, out, err = run([WINE, os.path.join(folder, "KelmiraLab.exe"), "--check", number], folder,
                               self.x.display)
        # A difference picture is named in Windows' separators: out\course\01-front-diff.png.
        out = re.sub(r"(?m)^(    difference picture: )(\S+)", lambda m: m.group(1) + m.group(2).replace("\\", "/"), out)
        return (status, out), err

    def test_the_check_agrees_with_linuxs_in_every_folder(self):
        from course_support import Tree, exercises
        from test_solutions import SLIPS
        for number in CHECKED_EXERCISES:
            exercise = exercises.find(number)
            tree = Tree(self)
            for step in ("unchanged", "solution", "slip"):
                if step == "solution":
                    tree.apply(exercise.solution)
                elif step == "slip":
                    tree.replace(*SLIPS[number])
                linux = self.linux_check(tree, number)
                # The zip's course lies beside the program: its first line names the page there.
                page = re.compile(r"\A(Exercise %s, [^\n]* \()docs/course/" % number)
                self.assertRegex(linux[1], page)
                beside = (linux[0], page.sub(r"\1course/", linux[1]))
                if step == "solution" and exercise.kind == "shader":
                    # A pass keeps the answer, said in a line of its own, which Windows must say alike.
                    self.assertIn("\n  your answer: kept in answers/kept/%s-Kelmira.glsl " % number, linux[1])
                # The student's files of the exercise, where the zip keeps them.
                for folder in self.folders:
                    for rel in exercise.files:
                        target = os.path.join(folder, "Kelmira.glsl" if rel == "assets/Kelmira.glsl" else rel)
                        if os.path.exists(tree.path(rel)):
                            shutil.copy(tree.path(rel), target)
                        elif os.path.exists(target):
                            os.remove(target)
                    with self.subTest(exercise=number, step=step, folder=os.path.basename(folder)):
                        windows, err = self.windows_check(folder, number)
                        self.assertEqual(windows, beside, err)
                        self.assertEqual(linux[0], 0 if step == "solution" else 1)


class ZipTest(unittest.TestCase):
    def test_the_zip_holds_the_programs_and_the_course_and_runs_where_it_is_unpacked(self):
        with zipfile.ZipFile(ZIP) as z:
            names = sorted(z.namelist())
            self.assertEqual([n for n in names if not n.startswith("Kelmira/course/")],
                             ["Kelmira/", "Kelmira/Kelmira.exe", "Kelmira/Kelmira.glsl", "Kelmira/KelmiraLab.exe",
                              "Kelmira/README.txt", "Kelmira/answers/"])
            readme = z.read("Kelmira/README.txt").decode()
            self.assertEqual(readme.count("\n"), readme.count("\r\n"), "Windows' line ends")
            self.assertIn("KelmiraLab.exe --check 01", readme)
            # The course as the project has it, less the teacher's solutions.
            course = os.path.join(ROOT, "docs", "course")
            expected = {}
            for folder, _, files in os.walk(course):
                rel = os.path.relpath(folder, course)
                if rel.split(os.sep)[0] == "solutions":
                    continue
                for f in files:
                    path = os.path.join(folder, f)
                    expected["Kelmira/course/" + os.path.relpath(path, course).replace(os.sep, "/")] = path
            in_zip = [n for n in names if n.startswith("Kelmira/course/") and not n.endswith("/")]
            self.assertEqual(sorted(in_zip), sorted(expected))
            for name, path in expected.items():
                with open(path, "rb") as f:
                    self.assertTrue(z.read(name) == f.read(), name)
            work = tempfile.mkdtemp(prefix="kelmira-windows-zip-")
            self.addCleanup(shutil.rmtree, work, True)
            z.extractall(work)
        folder = os.path.join(work, "Kelmira")
        for exe in ("Kelmira.exe", "KelmiraLab.exe"):
            headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.path.join(folder, exe)], check=True,
                                     capture_output=True, text=True, timeout=DEADLINE).stdout
            dlls = set(re.findall(r"DLL Name: (\S+)", headers))
            self.assertTrue(dlls, exe)
            self.assertLessEqual({d.lower() for d in dlls}, SYSTEM_DLLS, exe)
        # The unpacked Lab draws the Linux Lab's picture from its own folder.
        x = XServer()
        self.addCleanup(x.stop)
        linux = tempfile.mkdtemp(prefix="kelmira-windows-linux-")
        self.addCleanup(shutil.rmtree, linux, True)
        shutil.copy(SHIPPED_GLSL, linux)
        args = ["--screenshot", "z.png", "--no-overlay", "--keys", "w n"]
        self.assertEqual(run([WINE, os.path.join(folder, "KelmiraLab.exe")] + args, folder, x.display)[0], 0)
        self.assertEqual(run([LINUX_LAB] + args, linux, x.display)[0], 0)
        with open(os.path.join(folder, "z.png"), "rb") as a, open(os.path.join(linux, "z.png"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_the_zip_is_the_same_from_pack_to_pack(self):
        with open(ZIP, "rb") as f:
            first = f.read()
        # A second later: any time written into the programs or the entries differs.
        time.sleep(1.1)
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "windows.sh"), "pack"], check=True,
                       capture_output=True, timeout=DEADLINE)
        with open(ZIP, "rb") as f:
            self.assertTrue(f.read() == first, "the zip differs from the one packed before")


if __name__ == "__main__":
    unittest.main()
