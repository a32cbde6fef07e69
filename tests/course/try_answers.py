"""The answers of docs/course/README.md's table, tried one by one with
check-exercise.sh in a scratch copy of the tree: correct ones in other forms
and wrong ones, each exercise's solution changed as a student would. Prints
each outcome and the table (about 5 minutes; by hand, not in the tests):
  /usr/bin/python3 tests/course/try_answers.py build/lab/KelmiraLab
"""
import os, subprocess, sys, shutil
SRC = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SRC, "scripts", "course"))
import scratch
LAB = os.path.abspath(sys.argv[1])
SOL = SRC + "/docs/course/solutions/"
tree = scratch.copy_tree(SRC, prefix="kc-try-")
os.environ["KELMIRA_CHECK_JOBS"] = "6"
def patch(n):
    name = [f for f in os.listdir(SOL) if f.startswith(n)][0]
    subprocess.run(["git", "apply", SOL + name], cwd=tree, check=True, env=dict(os.environ, GIT_CEILING_DIRECTORIES="/tmp"))
def unpatch(n):
    name = [f for f in os.listdir(SOL) if f.startswith(n)][0]
    subprocess.run(["git", "apply", "-R", SOL + name], cwd=tree, check=True, env=dict(os.environ, GIT_CEILING_DIRECTORIES="/tmp"))
def edit(rel, old, new):
    p = os.path.join(tree, rel); t = open(p).read()
    assert t.count(old) == 1, (rel, old); open(p, "w").write(t.replace(old, new))
def check(n, *extra):
    args = ["bash", tree + "/scripts/check-exercise.sh", n] + (["--lab", LAB] if n not in ("03", "07") else []) + list(extra)
    d = subprocess.run(args, cwd=tree, capture_output=True, text=True)
    lines = [l.strip() for l in d.stdout.splitlines() if "FAIL" in l or "not right" in l or "not answered" in l]
    last = (d.stdout.strip().splitlines() or [""])[-1]
    return d.returncode, (lines[0] if lines else last)
rows = []
def trial(n, kind, what, setup, teardown, *extra):
    setup()
    status, said = check(n, *extra)
    teardown()
    ok = (status == 0) == (kind == "correct")
    rows.append((n, kind, what, status, said, ok))
    print(n, kind, what, status, said[:150], "OK" if ok else "WRONG", flush=True)
G = "assets/Kelmira.glsl"
nothing = lambda: None
# 01
for what, old, new, kind in [
    ("the solution: normalize(vec3(-1.0, 0.5, 0.5))", None, None, "correct"),
    ("normalize(vec3(-2.0, 1.0, 1.0))", "vec3(-1.0, 0.5, 0.5)", "vec3(-2.0, 1.0, 1.0)", "correct"),
    ("the unit vector worked out: vec3(-0.8165, 0.4082, 0.4082)", "normalize(vec3(-1.0, 0.5, 0.5))", "vec3(-0.8165, 0.4082, 0.4082)", "correct"),
    ("divided by its length by hand", "normalize(vec3(-1.0, 0.5, 0.5))", "vec3(-1.0, 0.5, 0.5) / sqrt(1.5)", "correct"),
    ("from the right: (1, 0.5, 0.5)", "vec3(-1.0, 0.5, 0.5)", "vec3(1.0, 0.5, 0.5)", "wrong"),
    ("a typo in one component: (-1, 0.5, 0.45)", "vec3(-1.0, 0.5, 0.5)", "vec3(-1.0, 0.5, 0.45)", "wrong"),
    ("behind instead of in front: (-1, 0.5, -0.5)", "vec3(-1.0, 0.5, 0.5)", "vec3(-1.0, 0.5, -0.5)", "wrong"),
    ("not made unit length", "normalize(vec3(-1.0, 0.5, 0.5))", "vec3(-1.0, 0.5, 0.5)", "wrong"),
    ("max(..., 0.0) left out", "max(dot(n, lightDir), 0.0)", "dot(n, lightDir)", "wrong"),
    ("ambient 0.2", "const float ambient = 0.3;", "const float ambient = 0.2;", "wrong"),
    ("the light 5 % short: 0.95 * normalize(...)", "normalize(vec3(-1.0, 0.5, 0.5))",
     "0.95 * normalize(vec3(-1.0, 0.5, 0.5))", "wrong"),
    ("ambient 0.33", "const float ambient = 0.3;", "const float ambient = 0.33;", "wrong"),
]:
    trial("01", kind, what, (lambda o=old, nw=new: (patch("01"), o and edit(G, o, nw))), lambda: (shutil.copy(SRC + "/" + G, tree + "/" + G)))
# 02
for what, old, new, kind in [
    ("the solution: 0.5 * n + 0.5", None, None, "correct"),
    ("(n + 1.0) / 2.0", "theColor = 0.5 * n + 0.5;", "theColor = (n + 1.0) / 2.0;", "correct"),
    ("n * 0.5 + vec3(0.5)", "theColor = 0.5 * n + 0.5;", "theColor = n * 0.5 + vec3(0.5);", "correct"),
    ("the normal in the part's own space", "theColor = 0.5 * n + 0.5;", "theColor = 0.5 * normalize(vertNormal) + 0.5;", "wrong"),
    ("the modelview instead of the normal matrix", "theColor = 0.5 * n + 0.5;", "theColor = 0.5 * normalize(mat3(modelviewMatrix) * vertNormal) + 0.5;", "wrong"),
    ("n itself, not mapped to 0..1", "theColor = 0.5 * n + 0.5;", "theColor = n;", "wrong"),
]:
    trial("02", kind, what, (lambda o=old, nw=new: (patch("02"), o and edit(G, o, nw))), lambda: shutil.copy(SRC + "/" + G, tree + "/" + G))
# 06
for what, old, new, kind in [
    ("the solution: normalize(cross(a, b))", None, None, "correct"),
    ("-cross(b, a)", "normalize(cross(a, b))", "normalize(-cross(b, a))", "correct"),
    ("cross(b, a): pointing inwards", "normalize(cross(a, b))", "normalize(cross(b, a))", "wrong"),
    ("the corners' normals, not the face's", "vec3 n = normalize(cross(a, b));", "vec3 n = normalize(gIn[0].eyeNormal + gIn[1].eyeNormal + gIn[2].eyeNormal);", "wrong"),
]:
    trial("06", kind, what, (lambda o=old, nw=new: (patch("06"), o and edit(G, o, nw))), lambda: shutil.copy(SRC + "/" + G, tree + "/" + G))
# 03
S = "scene/SceneParts.cpp"
for what, old, new, kind in [
    ("the solution", None, None, "correct"),
    ("the turn written as (1 - animPhase) * twoPi", "m.PostRotate(-animPhase * twoPi, 0, 1, 0);", "m.PostRotate((1.0 - animPhase) * twoPi, 0, 1, 0);", "correct"),
    ("round the same way as the sphere", "m.PostRotate(-animPhase * twoPi, 0, 1, 0);", "m.PostRotate(animPhase * twoPi, 0, 1, 0);", "wrong"),
    ("named \"Moon\"", '{"moon",  ', '{"Moon",  ', "wrong"),
    ("drawn in the plain pass only", '&sphereMesh,   {0.3f, 0.6f, 1.0f},  PlaceMoon,           SceneGroup::Figure, everyPass}', '&sphereMesh,   {0.3f, 0.6f, 1.0f},  PlaceMoon,           SceneGroup::Figure, plainPass}', "wrong"),
    ("0.8 as the radius, not the diameter", "m.PostScale(0.4, 0.4, 0.4);", "m.PostScale(0.8, 0.8, 0.8);", "wrong"),
    ("scaled before it is moved", "    m.PostTranslate(0, -1.0, 3.0);\n    m.PostScale(0.4, 0.4, 0.4);", "    m.PostScale(0.4, 0.4, 0.4);\n    m.PostTranslate(0, -1.0, 3.0);", "wrong"),
]:
    trial("03", kind, what, (lambda o=old, nw=new: (patch("03"), o and edit(S, o, nw))), lambda: shutil.copy(SRC + "/" + S, tree + "/" + S))
# 07
F = "scene/FloorSurfaceGeometry.cpp"
for what, old, new, kind in [
    ("the solution", None, None, "correct"),
    ("the normal made unit length with a division by the length in double", "            out.Put(-slopeX / len);\n            out.Put(1.0f / len);\n            out.Put(-slopeZ / len);",
     "            const double sx = slopeX;\n            const double sz = slopeZ;\n            const double l = std::sqrt(sx * sx + sz * sz + 1.0) + 0.0 * len;\n            out.Put(static_cast<float>(-sx / l));\n            out.Put(static_cast<float>(1.0 / l));\n            out.Put(static_cast<float>(-sz / l));", "correct"),
    ("the centre normal left as (0, 1, 0)", "{0.0f, 0.0f, 0.0f, -0.70710677f, 0.70710677f, 0.0f}", "{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}", "wrong"),
    ("normals not made unit length", "            out.Put(-slopeX / len);\n            out.Put(1.0f / len);\n            out.Put(-slopeZ / len);", "            out.Put(-slopeX);\n            out.Put(1.0f + 0.0f * len);\n            out.Put(-slopeZ);", "wrong"),
    ("the slope along z with the wrong sign", "const float slopeZ = -(RoundedSin(x) * RoundedSin(z));", "const float slopeZ = RoundedSin(x) * RoundedSin(z);", "wrong"),
]:
    trial("07", kind, what, (lambda o=old, nw=new: (patch("07"), o and edit(F, o, nw))), lambda: [shutil.copy(SRC + "/" + f, tree + "/" + f) for f in (F, "scene/FloorSurfaceGeometry.h")])
# 04, 05
A4 = "answers/04-the-view-matrix-by-hand.txt"; A5 = "answers/05-a-culled-triangle.txt"
def write(rel, text, raw=False):
    os.makedirs(os.path.join(tree, "answers"), exist_ok=True)
    open(os.path.join(tree, rel), "wb").write(text if raw else text.encode())
M = " 0.8776   0.0000  -0.4794    0.0000\n-0.1644   0.9394  -0.3009   -3.2878\n 0.4504   0.3429   0.8244  -30.2001\n 0.0000   0.0000   0.0000    1.0000\n"
for what, text, kind, extra in [
    ("the solution", M, "correct", []),
    ("saved by Notepad: a byte-order mark and CRLF", b"\xef\xbb\xbf" + M.replace("\n", "\r\n").encode(), "correct", []),
    ("as brackets and commas, three decimals", "[[0.878, 0, -0.479, 0],\n [-0.164, 0.939, -0.301, -3.288],\n [0.450, 0.343, 0.824, -30.200],\n [0, 0, 0, 1]]\n", "correct", []),
    ("Ry(a) for Ry(-a)", M.replace(" 0.8776   0.0000  -0.4794", " 0.8776   0.0000   0.4794"), "wrong", []),
    ("the matrix transposed", "0.8776 -0.1644 0.4504 0\n0 0.9394 0.3429 0\n-0.4794 -0.3009 0.8244 0\n0 -3.2878 -30.2001 1\n", "wrong", []),
    ("a neighbour's answers (seed 7 given, the page's answers)", M, "wrong", ["--seed", "7"]),
]:
    trial("04", kind, what, (lambda t=text: write(A4, t, isinstance(t, bytes))), nothing, *extra)
C = "part: floor\ntriangle: 17\ncorners: clockwise\nbehind: first cylinder\n"
for what, text, kind, extra in [
    ("the solution", C, "correct", []),
    ("as a person writes it: \"The Floor\", 17.0, CW, the first cylinder", "Part: \"The Floor\"\ntriangle: 17.0\ncorners: CW\nbehind: the first cylinder\n", "correct", []),
    ("a byte-order mark, CRLF, tabs", b"\xef\xbb\xbf" + C.replace("\n", "\r\n").replace(": ", ":\t").encode(), "correct", []),
    ("counter-clockwise", C.replace("clockwise", "counter-clockwise"), "wrong", []),
    ("triangle 18", C.replace("17", "18"), "wrong", []),
    ("behind: background", C.replace("first cylinder", "background"), "wrong", []),
    ("a neighbour's answers (seed 7 given)", C, "wrong", ["--seed", "7"]),
]:
    trial("05", kind, what, (lambda t=text: write(A5, t, isinstance(t, bytes))), nothing, *extra)
print("\n| exercise | answer | should | exit | what the check said |\n|---|---|---|---|---|")
for n, kind, what, status, said, ok in rows:
    print("| %s | %s | %s | %d%s | %s |" % (n, what, "pass" if kind == "correct" else "fail", status, "" if ok else " (WRONG)", said.replace("|", "\\|")[:160]))
shutil.rmtree(tree, True)
