"""Checks one exercise of the course in a tree (the student's checkout):
bash scripts/check-exercise.sh NN [--lab PATH] [--build-dir DIR] [--out DIR]

Exit status: 0 when the exercise is done (every view matches its reference,
or every answer is right), 1 when it is not, 2 when the check could not run
(the reason on standard error).
"""
import argparse
import json
import os
import re
import shutil
import sys
import tempfile

from PIL import Image

import answers
import compare
import exercises
from lab import CannotRun, Display, Lab, ShaderFileMissing, build_lab, copy_shader_file, working_folder

# Hand-worked matrix entries: within 0.01, or 0.2 % of the Lab's value when
# that is more (the translations, about 29 across, come from products of
# rounded sines and cosines).
MATRIX_TOLERANCE = 0.01
MATRIX_RELATIVE_TOLERANCE = 0.002

CULLED_QUESTIONS = ("part", "triangle", "corners", "behind")


class Usage(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="check-exercise.sh", add_help=True,
                                     description="Checks an exercise of the course in docs/course/.")
    parser.add_argument("exercise", help="its number, 01 to %s" % exercises.EXERCISES[-1].number)
    parser.add_argument("--lab", help="the KelmiraLab to draw with, for the exercises that change only "
                        "assets/Kelmira.glsl or read the Lab (default: build/lab/KelmiraLab, built when missing)")
    parser.add_argument("--build-dir", help="where KelmiraLab is built (default: build/)")
    parser.add_argument("--out", help="where difference pictures go (default: out/course/)")

    def error(message):
        raise Usage(message)
    parser.error = error
    return parser.parse_args(argv)


class Check:
    def __init__(self, tree, exercise, options, out=sys.stdout):
        self.tree = tree
        self.exercise = exercise
        self.options = options
        self.out = out
        self.display = None
        self.folder = None
        self.differences = None  # the folder of the difference pictures, once one is written

    def say(self, text=""):
        self.out.write(text + "\n")
        self.out.flush()

    def relative(self, path):
        rel = os.path.relpath(path, self.tree)
        return path if rel.startswith("..") else rel

    def reference(self, name):
        return os.path.join(self.tree, "docs", "course", "reference", name)

    # ---- the Lab ----

    def lab_program(self):
        build_dir = os.path.abspath(self.options.build_dir or os.path.join(self.tree, "build"))
        if self.exercise.kind == "code":
            if self.options.lab:
                raise Usage("--lab does not go with exercise %s: its check builds KelmiraLab from your code "
                            "(--build-dir says where)" % self.exercise.number)
            self.say("Building KelmiraLab with your code in %s ..." % self.relative(build_dir))
            return build_lab(self.tree, build_dir, sys.stderr)
        if self.options.lab:
            if not os.access(self.options.lab, os.X_OK):
                raise CannotRun("%s is not a program that can be run" % self.options.lab)
            return os.path.abspath(self.options.lab)
        program = os.path.join(build_dir, "lab", "KelmiraLab")
        if os.access(program, os.X_OK):
            return program
        self.say("Building KelmiraLab in %s ..." % self.relative(build_dir))
        return build_lab(self.tree, build_dir, sys.stderr)

    def start_lab(self):
        program = self.lab_program()
        self.display = Display()
        self.folder = working_folder()
        try:
            copy_shader_file(self.tree, self.folder)
        except ShaderFileMissing as e:
            self.say("Your shader file cannot be used: %s. The Lab draws without it." % e)
        return Lab(program, self.folder, self.display)

    def stop(self):
        if self.display is not None:
            self.display.stop()
        if self.folder is not None:
            shutil.rmtree(self.folder, True)

    # ---- the checks ----

    def run(self):
        e = self.exercise
        self.say("Exercise %s, %s (%s)" % (e.number, e.title, e.page))
        lab = self.start_lab()
        if e.kind in ("shader", "code"):
            return self.check_pictures(lab)
        if e.kind == "matrix":
            return self.check_matrix(lab)
        return self.check_culled_triangle(lab)

    def check_pictures(self, lab):
        e = self.exercise
        failed = 0
        shader_messages_shown = False
        for view in e.views:
            reference_path = self.reference("%s-%s.png" % (e.number, view.name))
            if not os.path.isfile(reference_path):
                raise CannotRun("the reference picture %s is missing" % self.relative(reference_path))
            picture_path = os.path.join(self.folder, "%s-%s.png" % (e.number, view.name))
            run = lab.picture(picture_path, view)
            if run.status == 1:
                failed += 1
                self.say("  view %s: FAIL: the shaders it draws with did not build" % view.name)
                if not shader_messages_shown:
                    self.show_shader_messages(run)
                    shader_messages_shown = True
                continue
            with Image.open(picture_path) as picture, Image.open(reference_path) as reference:
                picture.load()
                reference.load()
            result = compare.compare(picture, reference)
            if result.passed:
                self.say("  view %s: pass (%s)" % (view.name, describe(result)))
                continue
            failed += 1
            if result.reason:
                self.say("  view %s: FAIL: %s" % (view.name, result.reason))
                continue
            self.say("  view %s: FAIL (%s)" % (view.name, describe(result)))
            self.name_parts(lab, view, result)
            path = self.write_difference(picture, reference, result, view)
            if path:
                self.say("    difference picture: %s (the goal, yours, and yours with the pixels that are off "
                         "in magenta)" % path)
        if failed:
            self.say("Exercise %s: not done yet: %d of %d views differ from the goal."
                     % (e.number, failed, len(e.views)))
            return 1
        self.say("Exercise %s: done: every view matches the goal." % e.number)
        return 0

    def show_shader_messages(self, run):
        """The compiler's and the shader manager's messages, with the lines
        of a block's log given as lines of Kelmira.glsl."""
        shader_file = os.path.join(self.folder, "Kelmira.glsl")
        for line in file_lines_of_log(console_messages(run), shader_file):
            self.say("    " + line)

    def name_parts(self, lab, view, result):
        e = self.exercise
        map_path = os.path.join(self.folder, "%s-%s-parts.png" % (e.number, view.name))
        names, why_not = lab.part_map(map_path, view)
        if names is None:
            self.say("    (the parts are not named: %s)" % why_not)
            return
        with Image.open(map_path) as yours:
            shown = parts_under(result.off_mask, yours, names)
        self.say("    where they are off, your picture shows %s" % shown)
        reference_map = self.reference("%s-%s-parts.png" % (e.number, view.name))
        reference_names = read_part_names(self.reference("%s-parts.json" % e.number))
        if reference_names is not None and os.path.isfile(reference_map):
            with Image.open(reference_map) as goal:
                in_goal = parts_under(result.off_mask, goal, reference_names)
            if in_goal != shown:
                self.say("    and the goal shows %s" % in_goal)

    def difference_folder(self):
        """--out, else out/course/; when that cannot be written, one
        temporary folder for the whole check, made at its first picture."""
        if self.differences is None:
            folder = os.path.abspath(self.options.out or os.path.join(self.tree, "out", "course"))
            try:
                os.makedirs(folder, exist_ok=True)
                if os.access(folder, os.W_OK):
                    self.differences = folder
            except OSError:
                pass
            if self.differences is None:
                self.differences = tempfile.mkdtemp(prefix="kelmira-course-")
        return self.differences

    def write_difference(self, picture, reference, result, view):
        """The difference picture, under the first free name: never over a file."""
        folder = self.difference_folder()
        image = compare.difference_picture(picture, reference, result)
        temp = tempfile.NamedTemporaryFile(dir=folder, prefix=".diff-", suffix=".png.tmp", delete=False)
        try:
            with temp:
                image.save(temp, "PNG")
            for n in range(1, 1000):
                suffix = "" if n == 1 else "-%d" % n
                path = os.path.join(folder, "%s-%s-diff%s.png" % (self.exercise.number, view.name, suffix))
                try:
                    os.link(temp.name, path)
                    return self.relative(path)
                except FileExistsError:
                    continue
            self.say("    (no difference picture: %s holds 999 of them already)" % folder)
            return None
        except OSError as error:
            self.say("    (no difference picture: %s)" % error)
            return None
        finally:
            os.unlink(temp.name)

    def check_matrix(self, lab):
        e = self.exercise
        try:
            rows = answers.read_matrix(os.path.join(self.tree, e.answer), e.answer)
        except answers.AnswerError as error:
            self.say("  %s" % error)
            self.say("Exercise %s: not done yet." % e.number)
            return 1
        pick = lab.inspect(e.pixel, exercises.MATRIX_KEYS, exercises.VIEW_SIZE)
        lab_view = view_from_floor_pick(pick, e.pixel)
        wrong = 0
        for i in range(4):
            off = [j for j in range(4) if not matrix_entry_matches(rows[i][j], lab_view[i][j])]
            if off:
                wrong += 1
                self.say("  row %d: not right in column%s %s (yours: %s)" % (
                    i + 1, "s" if len(off) > 1 else "", ", ".join(str(j + 1) for j in off),
                    ", ".join("%g" % rows[i][j] for j in off)))
            else:
                self.say("  row %d: right" % (i + 1))
        if wrong:
            self.say("Exercise %s: not done yet: %d of 4 rows differ from the Lab's view matrix (each number "
                     "within %g, or %g %% of it)." % (e.number, wrong, MATRIX_TOLERANCE,
                                                     100 * MATRIX_RELATIVE_TOLERANCE))
            return 1
        self.say("Exercise %s: done: your matrix is the Lab's view matrix." % e.number)
        return 0

    def check_culled_triangle(self, lab):
        e = self.exercise
        try:
            given = answers.read_fields(os.path.join(self.tree, e.answer), e.answer, CULLED_QUESTIONS)
        except answers.AnswerError as error:
            self.say("  %s" % error)
            self.say("Exercise %s: not done yet." % e.number)
            return 1
        culling_off = lab.inspect(e.pixel, exercises.BELOW_KEYS + " c", exercises.VIEW_SIZE)
        culling_on = lab.inspect(e.pixel, exercises.BELOW_KEYS, exercises.VIEW_SIZE)
        if culling_off.get("part") is None or culling_off.get("windowSignedArea") is None:
            raise CannotRun("the inspector finds no triangle at pixel %d,%d with culling off" % e.pixel)
        expected = {
            "part": culling_off["part"],
            "triangle": culling_off["triangle"],
            "corners": "clockwise" if culling_off["windowSignedArea"] < 0 else "counter-clockwise",
            "behind": culling_on.get("part") or "background",
        }
        wrong = 0
        for question in CULLED_QUESTIONS:
            if question not in given:
                wrong += 1
                self.say("  %s: not answered" % question)
            elif answer_matches(question, given[question], expected[question]):
                self.say("  %s: right" % question)
            else:
                wrong += 1
                self.say("  %s: not right (yours: %s)" % (question, given[question]))
        if wrong:
            self.say("Exercise %s: not done yet: %d of %d answers are not right."
                     % (e.number, wrong, len(CULLED_QUESTIONS)))
            return 1
        self.say("Exercise %s: done: every answer is right." % e.number)
        return 0


# ---- pieces without the Lab ----

def describe(result):
    """"0.02 % of the pixels off, none in a solid 3x3 patch; at most 0.50 % may be, and none in a patch"."""
    patches = "none in a solid %dx%d patch" % (compare.BLOCK, compare.BLOCK) if result.blocks == 0 else \
        "solid %dx%d patches among them" % (compare.BLOCK, compare.BLOCK)
    return "%.2f %% of the pixels off, %s; at most %.2f %% may be, and none in a patch" % (
        100 * result.share, patches, 100 * compare.OFF_SHARE)


def console_messages(run):
    """What the Lab said at start-up besides its banner and key guide, and
    its own closing lines: the shader manager's and the compiler's
    messages."""
    lines = run.out.splitlines()
    if "Press ESCAPE to exit." in lines:
        lines = lines[lines.index("Press ESCAPE to exit.") + 1:]
    kept = [l for l in lines if l.strip() and not l.startswith(("Kelmira Lab state:", "Kelmira Lab: picture",
                                                                 "OpenGL ERROR"))]
    kept += [l for l in run.err.splitlines()
             if l.strip() and not l.startswith(("OpenGL error:", "KelmiraLab: "))]
    return kept


MESA_LOG = re.compile(r"^(\d+):(\d+)\((\d+)\): (.*)$")     # 0:22(13): error: ...
OTHER_LOG = re.compile(r"^(ERROR|WARNING): (\d+):(\d+): (.*)$")  # ERROR: 0:22: ...
ABOVE = re.compile(r"Above errors from compiling: (\S+)\.$")


def block_first_lines(shader_file):
    """Each block's name and the line of Kelmira.glsl its #beginglsl is on."""
    first = {}
    try:
        with open(shader_file, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                words = line.split()
                if len(words) >= 3 and words[0] == "#beginglsl":
                    first.setdefault(words[2], number)
    except OSError:
        pass
    return first


def file_lines_of_log(lines, shader_file):
    """The log's lines, each compiler line of a block restated as
    Kelmira.glsl:LINE:COLUMN (or Kelmira.glsl:LINE) where the block is known:
    the block is named after its log, and its line 1 is the line after
    #beginglsl."""
    first = block_first_lines(shader_file)
    out = []
    pending = []
    for line in lines:
        above = ABOVE.search(line)
        if above:
            start = first.get(above.group(1))
            for text in pending:
                out.append(_restated(text, start))
            pending = []
            out.append(line.strip())
        else:
            pending.append(line)
    return out + pending


def _restated(text, start):
    if start is None:
        return text
    m = MESA_LOG.match(text)
    if m:
        return "Kelmira.glsl:%d:%s: %s" % (start + int(m.group(2)), m.group(3), m.group(4))
    m = OTHER_LOG.match(text)
    if m:
        return "Kelmira.glsl:%d: %s: %s" % (start + int(m.group(3)), m.group(1).lower(), m.group(4))
    return text


def read_part_names(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)["parts"]
    except (OSError, ValueError, KeyError, TypeError):
        return None


def parts_under(mask, part_map, names):
    """"floor 61 %, background 39 %": which parts the map shows under the
    mask, the largest share first."""
    counts = part_map.convert("L").histogram(mask=mask)
    total = sum(counts)
    if total == 0:
        return "nothing"
    shares = []
    for value, count in enumerate(counts):
        if count:
            name = "background" if value == 0 else (names[value - 1] if value - 1 < len(names) else "part %d" % value)
            shares.append((count, name))
    shares.sort(key=lambda s: (-s[0], s[1]))
    return ", ".join("%s %.0f %%" % (name, 100.0 * count / total) for count, name in shares)


def solve3(a, b):
    """x with a x = b, for a 3x3 a (Cramer's rule); None when a is singular."""
    def det(m):
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    d = det(a)
    if abs(d) < 1e-12:
        return None
    x = []
    for k in range(3):
        m = [row[:] for row in a]
        for i in range(3):
            m[i][k] = b[i]
        x.append(det(m) / d)
    return x


def view_from_floor_pick(pick, pixel):
    """The view matrix (rows) from a picked floor triangle: the floor has no
    placement, so its modelview is the view itself and takes each corner's
    object coordinates (x, 0, z) to its eye coordinates. Three corners give
    the first, third and fourth columns; the second is the third crossed
    with the first, as the upper 3x3 of a view is a rotation."""
    if pick.get("part") != "floor":
        raise CannotRun("the inspector finds %s, not the floor, at pixel %d,%d of the exercise's view"
                        % (pick.get("part") or "the background", pixel[0], pixel[1]))
    corners = pick["vertices"]
    if any(abs(c["object"][1]) > 1e-9 for c in corners):
        raise CannotRun("the floor's corners at pixel %d,%d are not on y = 0" % pixel)
    a = [[c["object"][0], c["object"][2], 1.0] for c in corners]
    columns = []  # c0, c2, c3, each as rows 0..2
    for k in range(3):
        x = solve3(a, [c["eye"][k] for c in corners])
        if x is None:
            raise CannotRun("the floor's triangle at pixel %d,%d has no area" % pixel)
        columns.append(x)
    c0 = [columns[k][0] for k in range(3)]
    c2 = [columns[k][1] for k in range(3)]
    c3 = [columns[k][2] for k in range(3)]
    c1 = [c2[1] * c0[2] - c2[2] * c0[1], c2[2] * c0[0] - c2[0] * c0[2], c2[0] * c0[1] - c2[1] * c0[0]]
    rows = [[c0[i], c1[i], c2[i], c3[i]] for i in range(3)]
    return rows + [[0.0, 0.0, 0.0, 1.0]]


def matrix_entry_matches(given, lab_value):
    return abs(given - lab_value) <= max(MATRIX_TOLERANCE, MATRIX_RELATIVE_TOLERANCE * abs(lab_value))


def _words(text):
    return " ".join(text.lower().replace("-", " ").split())


def answer_matches(question, given, expected):
    if question == "triangle":
        return given.strip().isdigit() and int(given) == int(expected)
    if question == "corners":
        normal = _words(given)
        if normal in ("counter clockwise", "counterclockwise", "anticlockwise", "anti clockwise", "ccw"):
            normal = "counter clockwise"
        elif normal in ("clockwise", "cw"):
            normal = "clockwise"
        return normal == _words(expected)
    return _words(given) == _words(expected)


def main(argv, tree):
    try:
        options = parse_args(argv)
    except Usage as error:
        sys.stderr.write("check-exercise.sh: %s\n" % error)
        sys.stderr.write("usage: bash scripts/check-exercise.sh NN [--lab PATH] [--build-dir DIR] [--out DIR]\n")
        return 2
    if options.out is not None and os.path.lexists(options.out) and not os.path.isdir(options.out):
        sys.stderr.write("check-exercise.sh: --out %s is not a folder\n" % options.out)
        return 2
    exercise = exercises.find(options.exercise)
    if exercise is None:
        sys.stderr.write("check-exercise.sh: there is no exercise %s: the exercises are %s to %s "
                         "(docs/course/README.md)\n" % (options.exercise, exercises.EXERCISES[0].number,
                                                       exercises.EXERCISES[-1].number))
        return 2
    check = Check(tree, exercise, options)
    try:
        return check.run()
    except Usage as error:
        sys.stderr.write("check-exercise.sh: %s\n" % error)
        return 2
    except CannotRun as error:
        sys.stdout.flush()
        sys.stderr.write("Exercise %s could not be checked: %s\n" % (exercise.number, error))
        return 2
    finally:
        check.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))))
