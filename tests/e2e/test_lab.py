"""KelmiraLab from the outside: the headless picture command (the same command
writes the same file, --keys reach the state those keys make, the panels leave
the scene in view, no file is ever replaced unless asked nor left half-written,
a picture without the scene's shaders is a failure, bad arguments are refused
with status 2), --record (every frame the picture of that many frames, under
the same rules for files), the frame inspector's headless options (JSON documents alone
on standard output, the frame up to a draw, the part map), and the Lab's
window driven with real X key and pointer events (F12 pictures of the scene
alone, F1, a drag, a pick). Its console escapes the control bytes a shader
file or a folder's name holds, from start-up on, where Kelmira's start-up
prints them as they are."""
import json
import os
import re
import resource
import shutil
import stat
import subprocess
import tempfile
import unittest

from PIL import Image, ImageChops, ImageMath

from images import PARTS, count, identical, shade_of
from kelmira_e2e import DEADLINE, SHIPPED_GLSL, Demo, XServer

LAB = os.environ.get("KELMIRA_LAB_EXE", "")
# The key tables' names and codes, as the program and the Lab have them
# (tests/lab/KeyNamesJson.cpp).
KEY_NAMES = os.environ.get("KELMIRA_KEY_NAMES", "")
GLFW_KEY_F1 = 290  # F2 to F25 follow it
STATE_LINE = "Kelmira Lab state: "
PANEL_COLUMN = 460  # the width the panels add beside the scene
STATE_NAMES = ("resolution", "normal mode", "wireframe", "culling", "animation", "step", "phase", "azimuth",
               "elevation")
CONTROL = re.compile("[\x00-\x08\x0b-\x1f\x7f]")  # a C0 control but line feed and tab, DEL


def escaped(text):
    """text with its ASCII controls as the console shows them: \\xNN."""
    return CONTROL.sub(lambda m: "\\x%02x" % ord(m.group()), text)


def drawn(image):
    """Mode "1": the pixels that are not background (black)."""
    r, g, b = image.convert("RGB").split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v else 0).convert("1")


def hidden_share(scene, overlay):
    """Of the scene's pixels (not background) in a picture without the
    overlay, the share that differ in the same place of one with it."""
    differ = drawn(ImageChops.difference(scene.convert("RGB"), overlay.convert("RGB").crop((0, 0) + scene.size)))
    scene_pixels = drawn(scene).histogram()[255]
    return ImageChops.logical_and(differ, drawn(scene)).histogram()[255] / scene_pixels


def parse_state(stdout):
    """The state line of a headless run: {"resolution": "4", "animation": "paused", ...}."""
    line = [l for l in stdout.splitlines() if l.startswith(STATE_LINE)][-1][len(STATE_LINE):]
    state = {}
    for item in line.split(", "):
        name = next(n for n in STATE_NAMES if item.startswith(n + " "))
        state[name] = item[len(name) + 1:]
    return state


def unknown_key_name():
    """A function key that no row of the program's key table nor of the
    Lab's has, by name or by code: its name ("F5"), which --keys refuses."""
    if not KEY_NAMES:
        raise RuntimeError("KELMIRA_KEY_NAMES is not set: it names kelmira_key_names (tests/lab), "
                           "which prints the key tables' names")
    done = subprocess.run([KEY_NAMES], check=True, capture_output=True, text=True, timeout=DEADLINE)
    tables = json.loads(done.stdout)
    rows = tables["keys"] + tables["lab keys"]
    names = {row["name"] for row in rows}
    codes = {row["key"] for row in rows}
    return next("F%d" % n for n in range(1, 26) if "F%d" % n not in names and GLFW_KEY_F1 + n - 1 not in codes)


@unittest.skipUnless(LAB, "KelmiraLab is not built (no Dear ImGui)")
class LabTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-lab-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        shutil.copy(SHIPPED_GLSL, self.workdir)
        self.env = dict(os.environ, DISPLAY=self.x.display)

    def path(self, name):
        return os.path.join(self.workdir, name)

    def lab(self, *args, env=None, preexec_fn=None, cwd=None):
        done = subprocess.run([LAB, *args], cwd=cwd or self.workdir, env=env or self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE, preexec_fn=preexec_fn)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def content(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, content):
        with open(self.path(name), "wb") as f:
            f.write(content)

    def picture(self, name, *args):
        """Runs the headless command into name; returns its state line's words."""
        status, out, err = self.lab("--screenshot", self.path(name), *args)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertNotIn("OpenGL ERROR", out)
        self.assertIn("Kelmira Lab: picture written to %s (" % self.path(name), out)
        return parse_state(out)

    def same_file(self, a, b):
        with open(self.path(a), "rb") as fa, open(self.path(b), "rb") as fb:
            return fa.read() == fb.read()


class HeadlessTest(LabTest):
    def test_the_panels_lie_beside_the_scene_and_hide_none_of_it(self):
        # The default size and the start view, with the panels and without.
        self.picture("scene.png", "--no-overlay")
        self.picture("overlay.png")
        with Image.open(self.path("scene.png")) as scene, Image.open(self.path("overlay.png")) as overlay:
            self.assertEqual(scene.size, (800, 600))
            self.assertEqual(overlay.size, (800 + PANEL_COLUMN, 600))
            share = hidden_share(scene, overlay)
            print("hidden share of the scene: %.2f %%" % (100 * share))
            self.assertLessEqual(share, 0.05)
            # The panels are there, in their column.
            self.assertGreater(drawn(overlay.crop((800, 0, 800 + PANEL_COLUMN, 600))).histogram()[255], 50000)

    def test_the_same_command_writes_the_same_file(self):
        args = ["--keys", "w M M Left Up n n F", "--frames", "7", "--size", "641x479", "--no-overlay"]
        self.picture("a.png", *args)
        self.picture("b.png", *args)
        self.assertTrue(self.same_file("a.png", "b.png"))
        with Image.open(self.path("a.png")) as image:
            self.assertEqual(image.size, (641, 479))

    def test_keys_reach_the_state_those_keys_make(self):
        # The angles as the overlay shows them: degrees, to 2 decimals.
        start = {"resolution": "4", "normal mode": "0", "wireframe": "on", "culling": "on",
                 "animation": "running", "step": 0.01, "phase": 0.01, "azimuth": "0.00 deg",
                 "elevation": "14.32 deg"}
        cases = [
            ("", 1, {}),
            ("M M M m", 1, {"resolution": "6"}),
            ("m m", 1, {"resolution": "3"}),
            ("M " * 80, 1, {"resolution": "80"}),
            ("n n n n N", 1, {"normal mode": "2", "phase": 0.02}),  # two passes a frame
            ("w W c", 1, {"culling": "off"}),
            ("w", 1, {"wireframe": "off"}),
            ("F F", 1, {"step": 0.020000000000000004, "phase": 0.020000000000000004}),
            ("f F", 1, {"step": 0.010000000000000002, "phase": 0.010000000000000002}),
            ("r", 5, {"animation": "paused", "phase": 0.0}),
            ("s s", 4, {"animation": "single step stopped", "phase": 0.01}),
            ("s r", 3, {"phase": 0.03}),
            ("Right Right Left", 1, {"azimuth": "0.57 deg"}),
            ("Left " * 5, 1, {"azimuth": "-2.86 deg"}),
            ("Up " * 60, 1, {"elevation": "42.14 deg"}),
            ("Down " * 120, 1, {"elevation": "-42.14 deg"}),
            ("z q", 1, {}),
        ]
        for keys, frames, changes in cases:
            with self.subTest(keys=keys):
                state = self.picture("k.png", "--overwrite", "--no-overlay", "--keys", keys, "--frames", str(frames))
                expected = dict(start, **changes)
                for name, value in expected.items():
                    got = float(state[name]) if isinstance(value, float) else state[name]
                    self.assertEqual(got, value, "%s after %r" % (name, keys))

    def test_the_azimuth_wraps_as_the_arrows_wrap_it(self):
        state = self.picture("w.png", "--no-overlay", "--keys", "Right " * 315)
        self.assertEqual(state["azimuth"], "-179.52 deg")  # past 180 at the 315th step, less 360

    def test_keys_to_the_same_state_draw_the_same_picture(self):
        pairs = [("w N n", "W n N"), ("M m", ""), ("Left Right", ""), ("c c w w", ""), ("r", "R")]
        for a, b in pairs:
            with self.subTest(keys=(a, b)):
                self.picture("a.png", "--overwrite", "--no-overlay", "--frames", "3", "--keys", a)
                self.picture("b.png", "--overwrite", "--no-overlay", "--frames", "3", "--keys", b)
                self.assertTrue(self.same_file("a.png", "b.png"))
        self.picture("a.png", "--overwrite", "--no-overlay", "--frames", "3", "--keys", "w")
        self.assertFalse(self.same_file("a.png", "b.png"), "w changes the picture")

    def test_memory_stays_flat_in_the_number_of_frames(self):
        """With the panels, as many frames as a run may want hold no more
        memory than a few: llvmpipe kept every frame that was never flushed
        (0.7 GB more at 5,000 frames than at 500)."""
        def peak_kib(frames):
            child = subprocess.Popen([LAB, "--screenshot", self.path("m.png"), "--overwrite", "--frames", str(frames)],
                                     cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(child.returncode, 0, "%d frames" % frames)
            return usage.ru_maxrss
        few, many = peak_kib(300), peak_kib(3000)
        print("peak memory: %d MiB at 300 frames, %d MiB at 3000" % (few // 1024, many // 1024))
        self.assertLess(many - few, 32 * 1024)

    def test_bad_arguments_are_refused_with_status_2(self):
        unknown = unknown_key_name()
        cases = [
            (["--bogus"], "unknown argument '--bogus'"),
            (["picture.png"], "unknown argument 'picture.png'"),
            (["--screenshot"], "--screenshot needs a value"),
            (["--keys", "w"], "--keys only goes with --screenshot, --record, --list-draws, --inspect or --part-map"),
            (["--screenshot", "x.png", "--keys", "w " + unknown], "unknown key name '%s' in --keys" % unknown),
            (["--screenshot", "x.png", "--frames", "0"], "--frames needs a whole number from 1 to 100000, not '0'"),
            (["--screenshot", "x.png", "--size", "800x"], "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800x'"),
            (["--screenshot", "x.png", "--frames", "2", "--frames", "2"], "--frames is given twice"),
            (["--screenshot", "x.png", "--part-map", "./x.png", "--overwrite"],
             "--screenshot and --part-map name the same file"),
            (["--record", ".", "--frames", "2", "--screenshot", "frame-0002.png", "--overwrite"],
             "--screenshot names frame 2 of --record"),
        ]
        no_display = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args, reason in cases:
            with self.subTest(args=args):
                status, out, err = self.lab(*args, env=no_display)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("KelmiraLab: %s\n\nUsage: KelmiraLab " % reason), err)
                self.assertFalse(os.path.exists(self.path("x.png")))

    def test_a_picture_never_replaces_a_file_unless_asked(self):
        shader = self.content("Kelmira.glsl")
        self.write("x.png", b"earlier")
        for name, earlier in (("x.png", b"earlier"), ("Kelmira.glsl", shader)):
            with self.subTest(refused=name):
                status, out, err = self.lab("--screenshot", self.path(name))
                self.assertEqual((status, out), (1, ""))  # refused before anything starts
                self.assertEqual(err, "KelmiraLab: %s exists: not replaced (--overwrite replaces it)\n"
                                 % self.path(name))
                self.assertEqual(self.content(name), earlier)
        self.picture("x.png", "--no-overlay", "--overwrite")
        with Image.open(self.path("x.png")) as image:
            self.assertEqual(image.size, (800, 600))
        self.assertEqual(sorted(os.listdir(self.workdir)), ["Kelmira.glsl", "x.png"])

    def test_without_a_display_it_says_so_a_line_a_message_and_exits_with_1(self):
        no_display = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args in ([], ["--screenshot", self.path("x.png")], ["--list-draws"], ["--record", self.path("rec")]):
            with self.subTest(args=args):
                status, out, err = self.lab(*args, env=no_display)
                self.assertEqual((status, out), (1, ""))
                lines = err.split("\n")
                self.assertEqual(lines[-1], "", "the last message ends its line")
                self.assertTrue(all(line.startswith("KelmiraLab: ") for line in lines[:-1]), err)
                self.assertIn("DISPLAY", err)  # GLFW's own description, on a line of its own
                self.assertEqual(lines[-2], "KelmiraLab: GLFW could not start (no display?): no window, no GL, "
                                 "nothing drawn")
        self.assertEqual(os.listdir(self.workdir), ["Kelmira.glsl"])

    def test_overwrite_replaces_a_regular_file_only(self):
        """Whoever runs it: a device node (made here, with the numbers of
        /dev/null, when root may make one), a FIFO or a folder at an output's
        name is refused before anything starts, and stays as it was."""
        def device(path):
            os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 3))
        kinds = [("a character device", device, stat.S_ISCHR), ("a FIFO", os.mkfifo, stat.S_ISFIFO),
                 ("a folder", os.mkdir, stat.S_ISDIR)]
        outputs = [("--screenshot", "out.png"), ("--part-map", "out.png"), ("--record", "rec/frame-0001.png")]
        os.mkdir(self.path("rec"))
        for kind, make, is_kind in kinds:
            for option, name in outputs:
                with self.subTest(kind=kind, option=option):
                    try:
                        make(self.path(name))
                    except PermissionError:
                        self.skipTest("making a device node needs root (CAP_MKNOD)")
                    target = self.path("rec") if option == "--record" else self.path(name)
                    status, out, err = self.lab(option, target, "--overwrite")
                    self.assertEqual((status, out), (1, ""))
                    self.assertEqual(err, "KelmiraLab: %s is %s, not a regular file: not replaced (--overwrite "
                                     "replaces regular files only)\n" % (self.path(name), kind))
                    self.assertTrue(is_kind(os.lstat(self.path(name)).st_mode))
                    (os.rmdir if kind == "a folder" else os.unlink)(self.path(name))
        self.assertEqual(sorted(os.listdir(self.workdir)), ["Kelmira.glsl", "rec"])

    def test_a_write_that_fails_leaves_the_file_as_it_was_and_nothing_else(self):
        # Files may grow to 4 KiB (ulimit -f): the picture is larger. Mesa's
        # shader cache, which writes files too, is off.
        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        env = dict(self.env, MESA_SHADER_CACHE_DISABLE="true")
        self.write("x.png", b"earlier")
        for args in (["--screenshot", self.path("x.png"), "--overwrite"], ["--screenshot", self.path("new.png")]):
            with self.subTest(args=args):
                status, out, err = self.lab(*args, env=env, preexec_fn=limit_file_size)
                self.assertEqual(status, 1, err)
                self.assertEqual(err, "KelmiraLab: %s: write failed: File too large\n" % args[1])
                self.assertNotIn("picture written", out)
                self.assertEqual(self.content("x.png"), b"earlier")
                self.assertEqual(sorted(os.listdir(self.workdir)), ["Kelmira.glsl", "x.png"])

    def test_a_picture_without_the_shaders_of_its_mode_is_a_failure(self):
        shader = self.content("Kelmira.glsl").decode()
        block = "#beginglsl geometryshader geomShaderNormals\n#version 330 core\n"
        self.assertIn(block, shader)
        broken_normals = shader.replace(block, block + "this is not GLSL;\n")
        plain = "the plain shader program, which was not built; the picture holds only what GL drew without it"
        normals = "the normals shader program, which was not built; the picture holds only what GL drew without it"
        cases = [
            # shader file (None: none at all), keys, what the picture lacks (None: nothing)
            (None, "", plain),
            ("", "", plain),
            ("#beginglsl vertexshader vertexShader_PosColorOnly2\nnot GLSL\n#endglsl\n", "n n",
             "the normals and the plain shader programs, which were not built; the picture holds only what GL "
             "drew without them"),
            (broken_normals, "n", normals),
            (broken_normals, "n n", normals),
            (broken_normals, "", None),
        ]
        for number, (glsl, keys, missing) in enumerate(cases):
            with self.subTest(glsl=glsl if glsl is None else glsl[:40], keys=keys):
                if glsl is None:
                    os.remove(self.path("Kelmira.glsl"))
                else:
                    self.write("Kelmira.glsl", glsl.encode())
                name = "p%d.png" % number
                status, out, err = self.lab("--screenshot", self.path(name), "--no-overlay", "--keys", keys)
                self.assertTrue(os.path.exists(self.path(name)), "the picture may be written")
                if missing is None:
                    self.assertEqual(status, 0, err)
                    self.assertIn("Kelmira Lab: picture written to ", out)
                    continue
                self.assertEqual(status, 1)
                self.assertNotIn("picture written", out)
                mode = keys.count("n")
                self.assertIn("KelmiraLab: %s (800x600) is written but is not the scene: normal mode %d draws with "
                              "%s\n" % (self.path(name), mode, missing), err)

    def test_the_lab_names_the_shader_file_it_read_or_where_it_looked(self):
        folder = os.path.realpath(self.workdir)
        for present in (True, False):
            with self.subTest(present=present):
                if not present:
                    os.remove(self.path("Kelmira.glsl"))
                status, out, err = self.lab("--screenshot", self.path("p%d.png" % present), "--no-overlay")
                line = ("Kelmira Lab: shader file %s/Kelmira.glsl\n" % folder if present else
                        "Kelmira Lab: no Kelmira.glsl in %s, where the Lab reads it: the scene is drawn without "
                        "its shaders\n" % folder)
                self.assertIn(line, out)
                self.assertEqual(status, 0 if present else 1, err)

    def test_control_bytes_of_the_file_and_its_folder_reach_the_console_escaped(self):
        # A terminal's escapes in a block name the manager reports, in an
        # #error line the compiler's log quotes, and in the folder's name.
        shader = self.content("Kelmira.glsl").decode()
        block = "#beginglsl geometryshader geomShaderNormals\n#version 330 core\n"
        self.assertIn(block, shader)
        hostile = (shader.replace(block, block + "#error \x1b]0;owned\x07\n") +
                   "#beginglsl codeblock \x1b[31mred\n#endglsl\n" * 2)
        folder = os.path.join(self.workdir, "lab\x1b[2Jfolder")
        os.mkdir(folder)
        with open(os.path.join(folder, "Kelmira.glsl"), "w") as f:
            f.write(hostile)
        status, out, err = self.lab("--screenshot", self.path("p.png"), "--no-overlay", cwd=folder)
        self.assertEqual(status, 0, err)  # mode 0 draws with the plain program, which builds
        self.assertIsNone(CONTROL.search(out), out)
        self.assertIsNone(CONTROL.search(err), err)
        self.assertIn("Kelmira Lab: shader file %s/Kelmira.glsl\n" % escaped(os.path.realpath(folder)), out)
        self.assertIn("GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `\\x1b[31mred'.\n", err)
        self.assertRegex(out, r"ERROR::Shader compilation failed!\n.*#error \\x1b\]0;owned\\x07\n")

        # Kelmira's start-up prints the same texts raw; the Lab's are those, escaped and otherwise the same.
        demo = Demo(shader_text=hostile)
        self.addCleanup(demo.close)
        _, kelmira_out, kelmira_err = demo.finish()
        manager = kelmira_err[:kelmira_err.index("OpenGL error: ")]
        self.assertIn("Duplicated shader code block name `\x1b[31mred'.\n", manager)
        self.assertIn(escaped(manager), err)
        log = kelmira_out[kelmira_out.index("ERROR::Shader compilation failed!\n"):
                          kelmira_out.index("   Above errors from compiling: geomShaderNormals.\n")]
        self.assertIn("#error \x1b]0;owned\x07\n", log)
        self.assertIn(escaped(log), out)

    def test_help_prints_the_usage_and_succeeds(self):
        status, out, err = self.lab("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: KelmiraLab [--screenshot FILE.png"), out)


class WhereAndWhatTest(LabTest):
    """What the Lab says where it cannot draw the scene's shaders: the
    folder it looked in and its own folder, and a driver below GLSL 3.30."""

    OWN_FOLDER = "Kelmira Lab: the Lab's own folder "

    def own_folder_lines(self, out):
        return [line for line in out.splitlines() if line.startswith(self.OWN_FOLDER)]

    def test_started_elsewhere_it_names_where_it_looked_and_looks_in_its_own_folder(self):
        build_folder = os.path.dirname(os.path.realpath(LAB))
        alone = os.path.join(os.path.realpath(self.workdir), "alone")
        os.mkdir(alone)
        lone_lab = os.path.join(alone, "KelmiraLab")
        shutil.copy(LAB, lone_lab)
        elsewhere = os.path.join(os.path.realpath(self.workdir), "elsewhere")
        os.mkdir(elsewhere)
        cases = [
            ("the build's Lab, a file beside it", LAB, elsewhere,
             [self.OWN_FOLDER + build_folder + " has a Kelmira.glsl: start the Lab there to read it"]),
            ("a Lab alone in its folder", lone_lab, elsewhere,
             [self.OWN_FOLDER + alone + " has no Kelmira.glsl either"]),
            ("started in its own folder: one look", lone_lab, alone, []),
            ("the working directory has the file", lone_lab, self.workdir, []),
        ]
        for name, lab, cwd, lines in cases:
            with self.subTest(case=name):
                done = subprocess.run([lab, "--screenshot", os.path.join(self.workdir, "p.png"), "--no-overlay",
                                       "--overwrite"], cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=DEADLINE)
                out = done.stdout.decode()
                if cwd != self.workdir:
                    self.assertIn("Kelmira Lab: no Kelmira.glsl in %s, where the Lab reads it" % cwd, out)
                self.assertEqual(self.own_folder_lines(out), lines)

    def test_below_glsl_330_it_says_the_shader_file_needs_opengl_33_and_what_the_driver_gave(self):
        old_driver = dict(self.env, MESA_GL_VERSION_OVERRIDE="3.0", MESA_GLSL_VERSION_OVERRIDE="130")
        status, out, err = self.lab("--screenshot", self.path("old.png"), env=old_driver)
        self.assertEqual(status, 1, err)
        self.assertRegex(out, r"(?m)^Kelmira Lab: the shader file's #version 330 needs OpenGL 3\.3; the driver gave "
                              r"OpenGL 3\.0[^\n]* with GLSL 1\.30$")
        self.assertFalse(os.path.exists(self.path("old.png")))
        status, out, err = self.lab("--screenshot", self.path("new.png"))
        self.assertEqual(status, 0, err)
        self.assertNotIn("needs OpenGL 3.3", out)


class InspectorTest(LabTest):
    """The frame inspector's headless options, on the last frame."""

    def document(self, *args):
        """Runs the Lab with args; its standard output must be one JSON
        document alone, as python3 -m json.tool reads it. Returns it and the
        standard error, which holds the console's other lines."""
        status, out, err = self.lab(*args)
        self.assertEqual(status, 0, err)
        tool = subprocess.run(["python3", "-m", "json.tool"], input=out, capture_output=True, text=True,
                              timeout=DEADLINE)
        self.assertEqual(tool.returncode, 0, "standard output is not one JSON document:\n" + out)
        self.assertIn("Press ESCAPE to exit.\n", err, "the key guide goes to standard error")
        self.assertIn("Kelmira Lab state: ", err)
        self.assertNotIn("OpenGL ERROR", err)
        return json.loads(out), err

    def test_without_built_shaders_the_documents_say_so_and_hold_no_numbers(self):
        cases = [
            ("--inspect", "400,300"),
            ("--list-draws",),
            ("--part-map", "map.png"),
        ]
        os.remove(self.path("Kelmira.glsl"))
        for args in cases:
            with self.subTest(args[0]):
                args = [self.path(a) if a.endswith(".png") else a for a in args]
                status, out, err = self.lab(*args)
                self.assertEqual(status, 1, err)
                self.assertEqual(json.loads(out), {
                    "error": "the frame is not the scene: normal mode 0 draws with the plain shader program, "
                             "which was not built"})
                self.assertIn("; nothing written\n", err)
                self.assertFalse(os.path.exists(self.path("map.png")))

    def test_list_draws_prints_the_frames_draw_calls(self):
        # Each pass draws the ground's parts, then the figure's, in the table's
        # order, each part's draws together: the strips' meshes one draw a
        # strip (as many as the resolution), every part of a mesh alike.
        def pass_order(pass_name):
            return [p["name"] for group in ("ground", "figure") for p in PARTS
                    if p["group"] == group and pass_name in p["passes"]]

        def runs(draws):
            order, per_part = [], {}
            for draw in draws:
                if not order or order[-1] != draw["part"]:
                    order.append(draw["part"])
                per_part[draw["part"]] = per_part.get(draw["part"], 0) + 1
            return order, per_part

        def check_meshes(per_part, resolution):
            per_mesh = {}
            for part in PARTS:
                if part["name"] in per_part:
                    per_mesh.setdefault(part["mesh"], set()).add(per_part[part["name"]])
            for mesh, counts in per_mesh.items():
                self.assertEqual(len(counts), 1, "the parts of the %s mesh draw it differently" % mesh)
            for strips in ("floor", "surface"):
                self.assertEqual(per_mesh[strips], {resolution}, strips)

        draws, _ = self.document("--list-draws", "--keys", "r", "--frames", "2", "--size", "640x480")
        for number, draw in enumerate(draws, 1):
            self.assertEqual(draw["draw"], number)
            for key in ("part", "program", "primitive", "count", "pass"):
                self.assertIn(key, draw)
        order, per_part = runs(draws)
        self.assertEqual(order, pass_order("plain"))
        check_meshes(per_part, 4)
        strip_parts = {p["name"] for p in PARTS if p["mesh"] in ("floor", "surface")}
        self.assertEqual({d["primitive"] for d in draws if d["part"] in strip_parts}, {"GL_TRIANGLE_STRIP"})
        floor = next(p["name"] for p in PARTS if p["mesh"] == "floor")
        self.assertEqual([d["offset"] for d in draws if d["part"] == floor], [0, 40, 80, 120])

        draws, _ = self.document("--list-draws", "--keys", "n n M")
        first = [d for d in draws if d["pass"] == 1]
        second = [d for d in draws if d["pass"] == 2]
        self.assertEqual(draws, first + second)
        self.assertEqual(runs(first)[0], pass_order("normals"))
        self.assertEqual(runs(second)[0], pass_order("plain"))
        check_meshes(runs(second)[1], 5)
        self.assertEqual({d["program"] for d in first}, {"normals"})
        self.assertEqual({d["program"] for d in second}, {"plain"})

    def test_inspect_names_the_part_and_triangle_under_a_pixel(self):
        self.picture("scene.png", "--no-overlay", "--keys", "w r", "--size", "640x480")
        floor = next(p["color"] for p in PARTS if p["name"] == "floor")
        with Image.open(self.path("scene.png")) as scene:
            r, g, b = scene.convert("RGB").split()
            mask = ImageMath.eval(shade_of(floor), r=r, g=g, b=b).convert("L")
            x, y = next((x, y) for y in range(479, 0, -7) for x in range(0, 640, 7) if mask.getpixel((x, y)))
        pick, _ = self.document("--inspect", "%d,%d" % (x, y), "--keys", "w r", "--size", "640x480")
        self.assertEqual(pick["pixel"], [x, y])
        self.assertEqual(pick["glPixel"], [x, 479 - y], "GL's rows run up")
        self.assertEqual(pick["part"], "floor")
        self.assertTrue(pick["inside"])
        self.assertEqual(pick["facing"], "front")
        self.assertEqual(len(pick["vertices"]), 3)
        for v in pick["vertices"]:
            self.assertEqual(v["object"][1], 0, "the floor lies on y = 0")
            for i in range(3):
                self.assertAlmostEqual(v["ndc"][i], v["clip"][i] / v["clip"][3], places=15)
            self.assertTrue(0 <= v["window"][2] <= 1)
        self.assertAlmostEqual(sum(pick["barycentric"]), 1, places=12)
        depth = pick["depth"]
        self.assertLessEqual(abs(depth["computed"] - depth["buffer"]), depth["tolerance"])
        background, _ = self.document("--inspect", "0,0", "--keys", "w r", "--size", "640x480")
        self.assertIsNone(background["part"])
        self.assertEqual(background["depth"]["buffer"], 1)

    def test_draws_k_is_the_frame_up_to_its_kth_draw(self):
        draws, _ = self.document("--list-draws", "--keys", "w r")
        made = len(draws)
        self.picture("whole.png", "--no-overlay", "--keys", "w r")
        self.picture("all.png", "--no-overlay", "--keys", "w r", "--draws", str(made))
        self.picture("clear.png", "--no-overlay", "--keys", "w r", "--draws", "0")
        self.assertTrue(self.same_file("whole.png", "all.png"), "all the draws are not the frame, byte for byte")
        with Image.open(self.path("clear.png")) as clear:
            self.assertIsNone(clear.convert("RGB").getbbox(), "the clear alone is black")
        status, out, err = self.lab("--screenshot", self.path("more.png"), "--draws", str(made + 1))
        self.assertEqual(status, 1)
        self.assertEqual(err, "KelmiraLab: --draws %d: the last frame made %d draw calls; nothing written\n"
                         % (made + 1, made))
        self.assertFalse(os.path.exists(self.path("more.png")))

    def test_part_map_holds_the_part_under_each_pixel_and_replaces_nothing(self):
        names, err = self.document("--part-map", self.path("map.png"), "--screenshot", self.path("scene.png"),
                                   "--keys", "w r")
        self.assertEqual(names, {"parts": [p["name"] for p in PARTS]})
        self.assertIn("Kelmira Lab: part map written to %s (800x600)\n" % self.path("map.png"), err)
        with Image.open(self.path("map.png")) as part_map, Image.open(self.path("scene.png")) as scene:
            self.assertEqual(part_map.mode, "L")
            self.assertEqual(part_map.size, (800, 600), "the scene's size, without the panels")
            histogram = part_map.histogram()
            self.assertEqual(sum(histogram[len(PARTS) + 1:]), 0)
            r, g, b = scene.convert("RGB").crop((0, 0, 800, 600)).split()
            for code, part in enumerate(PARTS, 1):
                shows = ImageMath.eval(shade_of(part["color"]), r=r, g=g, b=b).convert("L").point(
                    lambda v: 255 if v else 0)
                mapped = part_map.point(lambda v, code=code: 255 if v == code else 0)
                both = ImageChops.logical_and(shows.convert("1"), mapped.convert("1")).histogram()[255]
                self.assertGreater(histogram[code], 0, part["name"])
                self.assertGreater(both, 0.95 * histogram[code], "the map's %s is not where it shows" % part["name"])
        earlier = self.content("map.png")
        status, out, err = self.lab("--part-map", self.path("map.png"))
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "KelmiraLab: %s exists: not replaced (--overwrite replaces it)\n" % self.path("map.png"))
        self.assertEqual(self.content("map.png"), earlier)
        self.document("--part-map", self.path("map.png"), "--overwrite")  # wireframe
        self.assertNotEqual(self.content("map.png"), earlier)
        self.assertEqual(sorted(os.listdir(self.workdir)), ["Kelmira.glsl", "map.png", "scene.png"])


class RecordTest(LabTest):
    """--record DIR: frame k is the headless picture of k frames, and no frame
    replaces a file unless asked or is left half-written."""
    ARGS = ["--keys", "w M M", "--size", "161x121", "--no-overlay"]

    def record(self, folder, frames, *args, **kwargs):
        return self.lab("--record", self.path(folder), "--frames", str(frames), *self.ARGS, *args, **kwargs)

    def test_each_frame_is_the_picture_of_that_many_frames(self):
        status, out, err = self.record("rec", 4)
        self.assertEqual((status, err), (0, ""))
        self.assertIn("Kelmira Lab: 4 frames recorded as %s to %s (161x121)\n"
                      % (self.path("rec/frame-0001.png"), self.path("rec/frame-0004.png")), out)
        self.assertEqual(sorted(os.listdir(self.path("rec"))), ["frame-%04d.png" % k for k in range(1, 5)])
        for k in (1, 4):
            self.picture("k%d.png" % k, "--frames", str(k), *self.ARGS)
            self.assertTrue(self.same_file("k%d.png" % k, "rec/frame-%04d.png" % k), "frame %d" % k)
        self.assertFalse(self.same_file("rec/frame-0001.png", "rec/frame-0002.png"), "the figure moves a step a frame")

    def test_no_frame_replaces_a_file_unless_asked(self):
        os.mkdir(self.path("rec"))
        self.write("rec/frame-0003.png", b"earlier")
        self.write("file", b"a file")
        cases = [
            ("rec", "%s exists: not replaced (--overwrite replaces it)" % self.path("rec/frame-0003.png")),
            ("file", "%s is not a folder" % self.path("file")),
            ("missing/rec", "%s: no such folder, and %s is not a folder to make it in"
             % (self.path("missing/rec"), self.path("missing"))),
        ]
        for folder, reason in cases:
            with self.subTest(folder=folder):
                status, out, err = self.record(folder, 3)
                self.assertEqual((status, out, err), (1, "", "KelmiraLab: %s\n" % reason))  # before anything starts
        self.assertEqual(os.listdir(self.path("rec")), ["frame-0003.png"])
        self.assertEqual(self.content("rec/frame-0003.png"), b"earlier")
        self.assertEqual(self.content("file"), b"a file")
        status, out, err = self.record("rec", 3, "--overwrite")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(sorted(os.listdir(self.path("rec"))), ["frame-0001.png", "frame-0002.png", "frame-0003.png"])
        with Image.open(self.path("rec/frame-0003.png")) as image:
            self.assertEqual(image.size, (161, 121))

    def test_a_frame_that_cannot_be_written_stops_the_recording_and_leaves_nothing_half_written(self):
        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))  # a frame is larger
        env = dict(self.env, MESA_SHADER_CACHE_DISABLE="true")
        status, out, err = self.lab("--record", self.path("rec"), "--frames", "3", "--keys", "w", "--no-overlay",
                                    env=env, preexec_fn=limit_file_size)
        self.assertEqual(status, 1)
        self.assertEqual(err, "KelmiraLab: the recording stops at frame 1 of 3: %s: write failed: File too large\n"
                         % self.path("rec/frame-0001.png"))
        self.assertNotIn("recorded", out)
        self.assertEqual(os.listdir(self.path("rec")), [])


@unittest.skipUnless(LAB, "KelmiraLab is not built (no Dear ImGui)")
class WindowTest(unittest.TestCase):
    """The Lab's own window, with real key and pointer events (xdotool)."""

    def setUp(self):
        self.demo = Demo(exe=LAB, title="Kelmira Lab")
        self.addCleanup(self.demo.close)
        self.origin = self.demo.box[:2]

    def path(self, name):
        return os.path.join(self.demo.workdir, name)

    def xdotool(self, *args):
        return self.demo.xdotool(*args)

    def wait_for_stdout(self, text):
        return self.demo.wait_for_console(lambda out, err: text in out, repr(text))

    def wait_for_picture(self, probe, what):
        return self.demo.wait_for_picture(probe, what)

    def finish(self):
        status, out, err = self.demo.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, "")
        self.assertNotIn("OpenGL ERROR", out)

    # A panel covers this part of the column beside the scene; with the
    # panels hidden the column is black.
    PANEL = (820, 60, 1000, 120)
    # The scene leaves this corner black at the start view.
    SCENE_CORNER = (12, 30, 200, 120)

    def panels_hidden(self, picture):
        return picture.crop(self.PANEL).getbbox() is None

    def panels_shown(self, picture):
        return not self.panels_hidden(picture)

    def test_f12_writes_numbered_pictures_of_the_scene_alone_and_f1_hides_the_overlay(self):
        shown = self.wait_for_picture(self.panels_shown, "the overlay")
        self.assertEqual(shown.size, (800 + PANEL_COLUMN, 600))
        self.assertIsNone(shown.crop(self.SCENE_CORNER).getbbox(), "a panel lies over the scene")
        with open(self.path("kelmira-lab-0002.png"), "wb") as f:
            f.write(b"earlier")

        for number in (1, 3):
            self.xdotool("key", "F12")
            shot = self.path("kelmira-lab-%04d.png" % number)
            self.wait_for_stdout("Kelmira Lab: picture written to %s (800x600)\n" % shot)
            with Image.open(shot) as image:
                self.assertEqual(image.size, (800, 600))
                self.assertIsNone(image.convert("RGB").crop(self.SCENE_CORNER).getbbox())
        # Three presses 12 ms apart (xdotool's spacing), closer together than frames: a picture each.
        self.xdotool("key", "F12", "F12", "F12")
        for number in (4, 5, 6):
            self.wait_for_stdout("Kelmira Lab: picture written to %s (800x600)\n"
                                 % self.path("kelmira-lab-%04d.png" % number))
        with open(self.path("kelmira-lab-0002.png"), "rb") as f:
            self.assertEqual(f.read(), b"earlier")
        self.assertEqual(sorted(n for n in os.listdir(self.demo.workdir) if n.endswith(".png") or ".tmp" in n),
                         ["kelmira-lab-%04d.png" % k for k in range(1, 7)])

        self.xdotool("key", "F1")
        self.wait_for_picture(self.panels_hidden, "the overlay hidden")
        self.xdotool("key", "F1")
        self.wait_for_picture(self.panels_shown, "the overlay back")
        self.finish()

    # The inspector's outline of the picked triangle.
    MAGENTA = "(r > 200) & (g < 60) & (b > 200)"

    def test_f2_and_a_click_on_the_scene_pick_and_outline_a_triangle(self):
        self.wait_for_picture(self.panels_shown, "the overlay")
        scene = (0, 0, 800, 600)
        self.assertEqual(count(self.demo.screenshot().crop(scene), self.MAGENTA), 0)
        self.xdotool("key", "w", "F2")
        x, y = self.origin
        # A pixel of the floor at the start view.
        self.xdotool("mousemove", str(x + 259), str(y + 364), "click", "1")
        self.wait_for_picture(lambda p: count(p.crop(scene), self.MAGENTA) > 20, "the picked triangle outlined")
        self.xdotool("key", "F2")
        self.wait_for_picture(lambda p: count(p.crop(scene), self.MAGENTA) == 0, "the outline gone with F2")
        self.finish()

    def test_a_left_drag_off_the_overlay_turns_the_view(self):
        self.wait_for_picture(self.panels_shown, "the overlay")
        # Still, and the scene alone: once F1 shows, r before it has acted too.
        self.xdotool("key", "r", "F1")
        still = self.wait_for_picture(self.panels_hidden, "the overlay hidden")
        self.xdotool("key", "F1")
        self.wait_for_picture(self.panels_shown, "the overlay back")
        # From a panel's title bar straight to the scene and down: the press is
        # off the panels, whatever ImGui last saw of the pointer.
        x, y = self.origin
        self.xdotool("mousemove", str(x + 1000), str(y + 40), "sleep", "0.1",
                     "mousemove", str(x + 450), str(y + 200), "mousedown", "1",
                     "mousemove", str(x + 490), str(y + 220), "mouseup", "1")
        self.xdotool("key", "F1")
        turned = self.wait_for_picture(self.panels_hidden, "the overlay hidden again")
        self.assertFalse(identical(turned, still), "the drag did not turn the view")
        self.finish()


class ProbeTest(LabTest):
    """--probe LINE with --inspect: the value of a line of Kelmira.glsl at the pixel, in the pick's document."""

    ARGS = ("--keys", "w r", "--size", "640x480")

    def floor_pixel(self):
        self.picture("scene.png", "--no-overlay", *self.ARGS)
        floor = next(p["color"] for p in PARTS if p["name"] == "floor")
        with Image.open(self.path("scene.png")) as scene:
            r, g, b = scene.convert("RGB").split()
            mask = ImageMath.eval(shade_of(floor), r=r, g=g, b=b).convert("L")
            return next((x, y) for y in range(479, 0, -7) for x in range(0, 640, 7) if mask.getpixel((x, y)))

    def probe(self, pixel, line, status=0):
        code, out, err = self.lab("--inspect", "%d,%d" % pixel, "--probe", str(line), *self.ARGS)
        self.assertEqual(code, status, err)
        self.assertNotIn("OpenGL ERROR", err)
        return json.loads(out)["probe"], err

    def test_lines_that_cannot_be_probed_say_why(self):
        floor = self.floor_pixel()
        nothing = ": probe a line that assigns or declares a variable"
        cases = [
            (floor, 10, "line 10 is outside the shader blocks: text there is commentary, never compiled"),
            (floor, 17, "line 17 is the #beginglsl line of block vertexShader_PosColorOnly2: probe a line inside the block"),
            (floor, 18, "line 18 is a preprocessor line" + nothing),
            (floor, 26, "line 26 declares the output theColor: probe the line that assigns it"),
            (floor, 35, "line 35 is a comment" + nothing),
            (floor, 33, "line 33 assigns nothing" + nothing),
            (floor, 128, "line 128 assigns nothing" + nothing),
            (floor, 82, "line 82 is in block vertexShader_PosColorNormalInfo, which the picked draw (draw %d, the "
                        "plain program) does not use"),
            ((0, 0), 53, "no part of the scene is drawn at the picked pixel"),
        ]
        for pixel, line, why in cases:
            with self.subTest(line=line, pixel=pixel):
                probe, err = self.probe(pixel, line, status=1)
                if "%d" in why:
                    why = why % json.loads(self.lab("--inspect", "%d,%d" % pixel, *self.ARGS)[1])["draw"]
                self.assertEqual(probe, {"line": line, "error": why})
                self.assertIn("KelmiraLab: --probe %d: %s\n" % (line, why), err)

    def test_fragcolor_is_the_pixel_and_the_picture_is_the_same_with_a_probe(self):
        x, y = self.floor_pixel()
        status, out, err = self.lab("--inspect", "%d,%d" % (x, y), "--probe", "53", "--screenshot",
                                    self.path("probed.png"), "--no-overlay", *self.ARGS)
        self.assertEqual(status, 0, err)
        probe = json.loads(out)["probe"]
        self.assertEqual({k: probe[k] for k in ("line", "block", "stage", "variable", "type")},
                         {"line": 53, "block": "fragmentShader_simple", "stage": "fragment", "variable": "fragColor",
                          "type": "vec4"})
        status, _, err = self.lab("--inspect", "%d,%d" % (x, y), "--screenshot", self.path("inspected.png"),
                                  "--no-overlay", *self.ARGS)
        self.assertEqual(status, 0, err)
        self.assertTrue(self.same_file("probed.png", "inspected.png"), "the probe changed the picture")
        with Image.open(self.path("probed.png")) as picture:
            shown = picture.convert("RGB").getpixel((x, y))
        self.assertEqual([round(v * 255) for v in probe["value"][:3]], list(shown))

    def test_a_zero_light_is_nan_at_the_corners_and_the_pixel(self):
        # Whatever light the file has (the course may give it another).
        lines = self.content("Kelmira.glsl").decode().split("\n")
        at = next(i for i, l in enumerate(lines) if l.startswith("const vec3 lightDir = normalize("))
        lines[at] = "const vec3 lightDir = normalize(vec3(0.0));"
        self.write("Kelmira.glsl", "\n".join(lines).encode())
        probe, _ = self.probe(self.floor_pixel(), at + 1)
        self.assertEqual(probe["variable"], "lightDir")
        self.assertEqual(probe["corners"], [["NaN"] * 3] * 3)
        self.assertEqual(probe["value"], ["NaN"] * 3)


COVERAGE_RELOADED = "Kelmira.glsl reloaded: both shader programs rebuilt.\n"
RIGHT_POSITION = "gl_Position = projectionMatrix * (modelviewMatrix * vec4(vertPos, 1.0));"
SWAPPED_POSITION = "gl_Position = modelviewMatrix * (projectionMatrix * vec4(vertPos, 1.0));"


def shipped_glsl():
    with open(SHIPPED_GLSL) as f:
        return f.read()


def swapped_glsl():
    text = shipped_glsl()
    assert RIGHT_POSITION in text
    return text.replace(RIGHT_POSITION, SWAPPED_POSITION, 1)


def uncovered_line(text):
    line = text[:text.index(SWAPPED_POSITION if SWAPPED_POSITION in text else RIGHT_POSITION)].count("\n") + 1
    return ("the scene's parts cover no pixel of the picture: probe gl_Position (line %d) to see where they go\n"
            % line)


class CoverageStartUpTest(unittest.TestCase):
    """After a build that draws nothing (projection and model-view swapped: every w < 0), the line naming
    the gl_Position line to probe; never after one that draws the scene."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-lab-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, True)

    def run_lab(self, text, *args):
        with open(os.path.join(self.workdir, "Kelmira.glsl"), "w") as f:
            f.write(text)
        done = subprocess.run([LAB, "--screenshot", os.path.join(self.workdir, "p.png"), "--overwrite", *args],
                              cwd=self.workdir, env=dict(os.environ, DISPLAY=self.x.display),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.decode()

    def test_start_up_says_it_once_for_swapped_matrices_and_never_for_the_shipped_file(self):
        cases = [
            ("swapped, mode 0", swapped_glsl(), (), 1),
            # The normals program's vertex block is right: its edges (mode 1) and normals (mode 2) are drawn.
            ("swapped, mode 1", swapped_glsl(), ("--keys", "n"), 0),
            ("swapped, mode 2", swapped_glsl(), ("--keys", "n n"), 0),
            ("shipped", shipped_glsl(), (), 0),
            ("shipped, several frames", shipped_glsl(), ("--frames", "5"), 0),
        ]
        for name, text, args, times in cases:
            with self.subTest(name):
                out = self.run_lab(text, *args)
                self.assertEqual(out.count("the scene's parts cover no pixel"), times, out)
                if times:
                    self.assertIn(uncovered_line(text), out)

    def test_a_run_of_many_frames_says_it_once(self):
        out = self.run_lab(swapped_glsl(), "--frames", "5")
        self.assertEqual(out.count(uncovered_line(swapped_glsl())), 1, out)


class CoverageReloadTest(unittest.TestCase):
    """The same line after a save in the window, said once, after that build's reload line."""

    def test_a_reload_that_draws_nothing_says_so_and_one_that_draws_the_scene_does_not(self):
        demo = Demo(exe=LAB, title="Kelmira Lab")
        self.addCleanup(demo.close)
        path = os.path.join(demo.workdir, "Kelmira.glsl")
        with open(path, "w") as f:
            f.write(swapped_glsl())
        line = uncovered_line(swapped_glsl())
        demo.wait_for_console(lambda out, err: line in out, repr(line))

        with open(path, "w") as f:
            f.write(shipped_glsl())
        demo.wait_for_console(lambda out, err: out.count(COVERAGE_RELOADED) >= 2 or None, "the second reload")
        demo.sync("r")  # frames drawn after the reload's: its check has run
        status, out, err = demo.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, "")
        self.assertEqual(out.count("the scene's parts cover no pixel"), 1, out)
        self.assertLess(out.index(COVERAGE_RELOADED), out.index(line), "said after the build, not at start-up")


if __name__ == "__main__":
    unittest.main()
