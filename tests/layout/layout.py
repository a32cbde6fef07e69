"""The code's folders as layers: what each file includes, by folder; that no
files include each other, however roundabout; that nothing below the programs
knows the window library; where GL's draw functions are called; and that GL
is reached through the project's GL header alone, with no function of GL's
defined again."""
import os
import re

# Lowest first; a folder includes its own headers and those of folders
# earlier in its list of allowed ones, never a later or a sibling one.
LAYERS = {
    "text": [],
    "math": [],
    "gl": [],
    "shader": ["text", "gl"],
    "check": ["text", "math"],
    "geom": ["math", "gl"],
    "scene": ["text", "math", "gl", "shader", "geom"],
    "app": ["text", "math", "gl", "shader", "geom", "scene"],
    "lab": ["text", "math", "gl", "shader", "check", "geom", "scene", "app"],
    "web": ["text", "math", "gl", "shader", "check", "geom", "scene", "app"],
}
# Where the includes are followed for loops: the layers, and what uses them.
LOOP_FOLDERS = list(LAYERS) + ["tests", "bench"]
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The window library: its headers, and its names (glfwGetTime, GLFWwindow, GLFW_KEY_UP).
WINDOW_HEADER = re.compile(r'^\s*#\s*include\s*[<"](GLFW/[^>"]*)[>"]', re.M)
WINDOW_NAME = re.compile(r"\b(?:glfw|GLFW)\w*")
# A call of one of GL's draw functions: glDrawElements(, glDrawArrays(, ...
DRAW_CALL = re.compile(r"(?<![\w.>:])(glDraw(?:Arrays|Elements|RangeElements)\w*)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# The project's GL header: where each build's GL entry points come from.
GL_HEADER = os.path.join("gl", "GlEntryPoints.h")
# A GL header of the system's (GLEW's, GL's, GLES's, macOS's), included or stood in for.
SYSTEM_GL_HEADER = re.compile(r'^\s*#\s*include(?:_next)?\s*[<"]((?:GL|GLES\d*|OpenGL)/[^>"]*)[>"]', re.M)
SYSTEM_GL_FOLDER = re.compile(r"GL|GLES\d*|OpenGL")
# An entry point of GL's, named as GL names them, called or defined.
GL_NAME = re.compile(r"(?<![\w.>:])(gl[A-Z]\w*)\s*\(")
# A function of that name defined, with its body: void glPolygonMode(GLenum face, GLenum mode) {
GL_DEFINITION = re.compile(r'^[^\S\n]*(?:extern\s+"C"\s+)?(?:[A-Za-z_][\w:<>]*[\s*&]+)+(gl[A-Z]\w*)\s*\([^;{}]*\)\s*\{',
                           re.M)


def files_by_folder(root, folders=LAYERS):
    found = {}
    for folder in folders:
        base = os.path.join(root, folder)
        for d, dirs, files in os.walk(base):
            for f in files:
                if f.endswith(SOURCE_SUFFIXES):
                    found[os.path.join(d, f)] = folder
    return found


def read_code(path):
    """The file's text with its comments blanked, lines kept."""
    with open(path, encoding="utf-8") as f:
        return COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), f.read())


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def included(headers, path, name):
    """The headers of ours an include of `name` in `path` may mean: the one
    beside the file if there is one, else every header of that name."""
    found = headers.get(os.path.basename(name), [])
    return [h for h in found if os.path.dirname(h) == os.path.dirname(path)] or found


def header_folders(files):
    """Each header's name to the folders that hold one of that name."""
    homes = {}
    for path, folder in files.items():
        if path.endswith(".h"):
            homes.setdefault(os.path.basename(path), set()).add(folder)
    return homes


def upward_includes(root):
    """'FILE includes HEADER of FOLDER' for each include a file's layer may not make."""
    files = files_by_folder(root)
    homes = header_folders(files)
    problems = []
    for path, folder in sorted(files.items()):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            base = os.path.basename(name)
            where = homes.get(base)
            if not where or folder in where:
                continue  # a header of its own folder, or not ours (generated, system)
            if not where & set(LAYERS[folder]):
                problems.append("%s includes %s of %s" % (os.path.relpath(path, root), name, "/".join(sorted(where))))
    return problems


def unit(path):
    """A header and its source are one unit: the path without its suffixes."""
    d, name = os.path.split(path)
    return os.path.join(d, name.split(".")[0])


def include_loops(root):
    """'A includes B.h, B.cpp includes A.h' for each loop of includes between
    units (a header with its source), one loop of each knot, the shortest."""
    files = files_by_folder(root, LOOP_FOLDERS)
    headers = {}
    for path in files:
        if path.endswith(".h"):
            headers.setdefault(os.path.basename(path), []).append(path)
    # unit -> {included unit: the first (file, include) that makes the edge}
    edges = {}
    for path in sorted(files):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            for header in included(headers, path, name):
                if unit(header) != unit(path):
                    edges.setdefault(unit(path), {}).setdefault(unit(header), (path, name))
    problems = []
    for knot in strongly_connected(edges):
        if len(knot) > 1:
            cycle = shortest_cycle(edges, min(knot), knot)
            steps = [edges[a][b] for a, b in zip(cycle, cycle[1:] + cycle[:1])]
            problems.append(", ".join("%s includes %s" % (os.path.relpath(f, root), name) for f, name in steps))
    return sorted(problems)


def strongly_connected(edges):
    """The graph's strongly connected sets of units (Tarjan's algorithm)."""
    index, low, stack, on_stack, knots = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            knot = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                knot.add(w)
                if w == v:
                    break
            knots.append(knot)

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return knots


def shortest_cycle(edges, start, knot):
    """The units of the shortest way from start back to start within knot."""
    came_from = {start: None}
    queue = [start]
    for v in queue:
        for w in sorted(edges.get(v, {})):
            if w == start:
                path = [v]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                return path[::-1]
            if w in knot and w not in came_from:
                came_from[w] = v
                queue.append(w)
    return [start]


def window_library_uses(root):
    """'FILE:LINE: WHAT' for each GLFW header or name in a folder below the
    programs (comments aside): the window is the programs' alone."""
    problems = []
    for path, folder in sorted(files_by_folder(root).items()):
        if folder not in LAYERS["app"]:
            continue
        text = read_code(path)
        found = [(m.start(1), m.group(1)) for m in WINDOW_HEADER.finditer(text)]
        code = WINDOW_HEADER.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        found += [(m.start(), m.group(0)) for m in WINDOW_NAME.finditer(code)]
        for at, what in sorted(found):
            problems.append("%s:%d: %s" % (os.path.relpath(path, root), line_of(text, at), what))
    return problems


def stray_draw_calls(root, allowed):
    """'FILE:LINE: NAME' for each call of a GL draw function outside `allowed`
    (paths relative to root)."""
    problems = []
    for path in sorted(files_by_folder(root)):
        rel = os.path.relpath(path, root)
        if rel in allowed:
            continue
        text = read_code(path)
        for match in DRAW_CALL.finditer(text):
            problems.append("%s:%d: %s" % (rel, line_of(text, match.start()), match.group(1)))
    return problems


def system_gl_headers(root):
    """'FILE:LINE: HEADER' for each system GL header included outside gl/,
    and 'FILE stands in for a system GL header' for a file in a folder named
    as theirs: an include path that put it first would hand every file a
    GL of its own, unseen in the file."""
    problems = []
    for path, folder in sorted(files_by_folder(root).items()):
        rel = os.path.relpath(path, root)
        if SYSTEM_GL_FOLDER.fullmatch(os.path.basename(os.path.dirname(path))):
            problems.append("%s stands in for a system GL header" % rel)
        if folder == "gl":
            continue
        text = read_code(path)
        for match in SYSTEM_GL_HEADER.finditer(text):
            problems.append("%s:%d: %s" % (rel, line_of(text, match.start(1)), match.group(1)))
    return problems


def gl_definitions(root):
    """'FILE:LINE: NAME' for each function defined under the name of a GL
    entry point: it would replace GL's own when the program is linked."""
    problems = []
    for path in sorted(files_by_folder(root)):
        text = read_code(path)
        for match in GL_DEFINITION.finditer(text):
            problems.append("%s:%d: %s" % (os.path.relpath(path, root), line_of(text, match.start(1)), match.group(1)))
    return problems


def gl_calls_without_the_gl_header(root):
    """'FILE:LINE: NAME without gl/GlEntryPoints.h' for the first GL call of
    each file whose includes, followed through our headers, never reach the
    GL header: its GL would come from elsewhere (the window library's
    header), and on the page would miss the page's own entry points."""
    files = files_by_folder(root)
    headers = {}
    for path in files:
        if path.endswith(".h"):
            headers.setdefault(os.path.basename(path), []).append(path)
    includes = {}
    for path in files:
        with open(path, encoding="utf-8") as f:
            names = INCLUDE.findall(f.read())
        includes[path] = [h for name in names for h in included(headers, path, name)]
    gl_header = os.path.join(root, GL_HEADER)
    problems = []
    for path in sorted(files):
        text = read_code(path)
        definitions = {m.start(1) for m in GL_DEFINITION.finditer(text)}
        calls = [m for m in GL_NAME.finditer(text) if m.start(1) not in definitions]
        if not calls:
            continue
        reached, queue = {path}, [path]
        for f in queue:
            for h in includes.get(f, []):
                if h not in reached:
                    reached.add(h)
                    queue.append(h)
        if gl_header not in reached:
            problems.append("%s:%d: %s without %s" % (os.path.relpath(path, root), line_of(text, calls[0].start(1)),
                                                      calls[0].group(1), GL_HEADER))
    return problems
