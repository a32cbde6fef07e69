"""The folders are layers with no include upwards or sideways, no files
include each other however roundabout, the window library is the programs'
alone, every draw of the programs goes through the one indexed draw, which
tells the observer, and GL comes through the project's GL header, which
names for each build where the entry points come from: no file of a layer
includes a GL header of the system's or defines a function of GL's name, so
none is replaced when the program is linked.

The tests and benchmarks are outside these rules of GL: they are built for
the desktop alone, where the GL header is GLEW; some hook GLEW's own
pointers (GlHook.h), and their spies put a glDrawElements or glGetError of
their own in front of the driver's (GlCallSpy.cpp, GlErrorsTest.cpp), in a
test binary, where replacing the driver's function is the point."""
import os
import tempfile
import unittest

import layout

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DRAW_FUNCTION = os.path.join("gl", "GlDrawObserver.h")


def tree(files):
    """A scratch tree of {path: text}."""
    root = tempfile.mkdtemp()
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


class LayoutTest(unittest.TestCase):
    def test_no_folder_includes_a_header_of_a_higher_or_sibling_folder(self):
        self.assertEqual(layout.upward_includes(SOURCE), [])

    def test_no_files_include_each_other(self):
        self.assertEqual(layout.include_loops(SOURCE), [])

    def test_nothing_below_the_programs_knows_the_window_library(self):
        self.assertEqual(layout.window_library_uses(SOURCE), [])

    def test_no_draw_call_bypasses_the_one_indexed_draw(self):
        self.assertEqual(layout.stray_draw_calls(SOURCE, {DRAW_FUNCTION}), [])

    def test_gl_comes_through_the_gl_header_and_no_function_of_gl_is_defined_again(self):
        self.assertEqual(layout.system_gl_headers(SOURCE), [])
        self.assertEqual(layout.gl_definitions(SOURCE), [])
        self.assertEqual(layout.gl_calls_without_the_gl_header(SOURCE), [])

    def test_the_checks_find_each_fault_and_pass_what_is_near_it(self):
        root = tree({
            "math/M.h": "",
            "gl/G.h": "",
            "gl/GlEntryPoints.h": "#include <GL/glew.h>\n#define glUseProgram PageGlUseProgram\n",
            "geom/Geo.h": '#include "M.h"\n#include "G.h"\n#include "GlEntryPoints.h"\n',
            "scene/S.h": '#include "Geo.h"\n',
            "app/A.h": "#include <GLFW/glfw3.h>\nstruct GLFWwindow;\n",
            "lab/L.h": "",
            "web/W.cpp": '#include "A.h"\n#include "S.h"\n'
                         "void PageGlDrawArrays(int m, int f, int c) {\n    emscripten_glDrawArrays(m, f, c);\n}\n",
        })
        checks = {
            "include": layout.upward_includes,
            "draw": lambda root: layout.stray_draw_calls(root, set()),
            "window": layout.window_library_uses,
            "gl header": layout.system_gl_headers,
            "gl definition": layout.gl_definitions,
            "gl call": layout.gl_calls_without_the_gl_header,
        }
        self.assertEqual({kind: check(root) for kind, check in checks.items()}, {kind: [] for kind in checks})
        cases = [
            # file, text, what is found
            ("geom/Bad.cpp", '#include "S.h"\n', ("include", "geom/Bad.cpp includes S.h of scene")),
            ("gl/Bad.cpp", '#include "M.h"\n', ("include", "gl/Bad.cpp includes M.h of math")),
            ("web/Bad.cpp", '#include "L.h"\n', ("include", "web/Bad.cpp includes L.h of lab")),
            ("lab/Bad.cpp", '#include "W.h"\n', None),  # not a header of ours
            ("scene/Bad.cpp", '#include "S.h"\n'
             "void F() {\n    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, 0);\n}\n",
             ("draw", "scene/Bad.cpp:3: glDrawElements")),
            ("lab/Bad.cpp", "// glDrawArrays(GL_LINES, 0, 2) is not made here\n", None),
            ("scene/Bad.cpp", '#include "S.h"\n#include <GLFW/glfw3.h>\n', ("window", "scene/Bad.cpp:2: GLFW/glfw3.h")),
            ("gl/Bad.h", "\nstruct GLFWwindow;\n", ("window", "gl/Bad.h:2: GLFWwindow")),
            ("scene/Bad.cpp", "double Now() { return glfwGetTime(); }\n", ("window", "scene/Bad.cpp:1: glfwGetTime")),
            ("scene/Bad.cpp", "// the time, as glfwGetTime() gives it\n", None),
            ("lab/Bad.cpp", "#include <GLFW/glfw3.h>\n", None),
            ("scene/Bad.cpp", '#include "S.h"\n#include <GL/glew.h>\n', ("gl header", "scene/Bad.cpp:2: GL/glew.h")),
            ("web/Bad.cpp", "#include <GLES3/gl3.h>\n", ("gl header", "web/Bad.cpp:1: GLES3/gl3.h")),
            ("web/include/GL/glew.h", "", ("gl header", "web/include/GL/glew.h stands in for a system GL header")),
            ("gl/Bad.h", "#include <GL/glew.h>\n", None),  # the GL header's own folder
            ("app/Bad.cpp", "// not <GL/glew.h>: the GL header\n", None),
            ("web/Bad.cpp", '#include "Geo.h"\n'
             'extern "C" void glPolygonMode(GLenum face, GLenum mode) {\n    Keep(mode);\n}\n',
             ("gl definition", "web/Bad.cpp:2: glPolygonMode")),
            ("geom/Bad.cpp", '#include "Geo.h"\n\n'
             "void* glMapBuffer(GLenum target,\n                  GLenum access) {\n    return 0;\n}\n",
             ("gl definition", "geom/Bad.cpp:3: glMapBuffer")),
            ("scene/Bad.cpp", '#include "S.h"\n'
             "void F() {\n    if (glIsEnabled(GL_BLEND)) {\n        glDisable(GL_BLEND);\n    }\n}\n", None),
            ("scene/Bad.h", '#include "S.h"\nvoid glFinishFrame(GLenum mode);\n', None),  # declared, not defined
            ("app/Bad.cpp", "#include <GLFW/glfw3.h>\n\nvoid F() { glUseProgram(0); }\n",
             ("gl call", "app/Bad.cpp:3: glUseProgram without gl/GlEntryPoints.h")),
            ("app/Bad.cpp", '#include "A.h"\n#include "S.h"\nvoid F() { glUseProgram(0); }\n', None),
            ("lab/Bad.cpp", "// glUseProgram(0) needs no header here\n", None),
        ]
        for path, text, found in cases:
            with self.subTest(path=path, text=text):
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
                got = {kind: check(root) for kind, check in checks.items()}
                os.remove(os.path.join(root, path))
                expected = {kind: [] for kind in checks}
                if found:
                    expected[found[0]] = [found[1]]
                self.assertEqual(got, expected)

    def test_the_loop_check_finds_loops_of_any_length_and_names_their_files(self):
        cases = [
            # files, the loops found
            ("two units", {
                "lab/A.h": "", "lab/A.cpp": '#include "A.h"\n#include "B.h"\n',
                "lab/B.h": "", "lab/B.cpp": '#include "B.h"\n#include "A.h"\n',
            }, ["lab/A.cpp includes B.h, lab/B.cpp includes A.h"]),
            ("three, across folders, beside a loop-free part", {
                "scene/A.h": '#include "B.h"\n', "scene/B.h": '#include "C.h"\n',
                "app/C.h": "", "app/C.cpp": '#include "C.h"\n#include "A.h"\n',
                "tests/T.cpp": '#include "C.h"\n#include "A.h"\n',
            }, ["app/C.cpp includes A.h, scene/A.h includes B.h, scene/B.h includes C.h"]),
            ("none: a header used from two sides, and sources of their own headers", {
                "math/M.h": "", "math/M.cpp": '#include "M.h"\n',
                "geom/G.h": '#include "M.h"\n', "geom/G.cpp": '#include "G.h"\n#include "M.h"\n',
                "scene/S.cpp": '#include "G.h"\n#include "M.h"\n#include <GL/glew.h>\n',
            }, []),
        ]
        for name, files, loops in cases:
            with self.subTest(name):
                self.assertEqual(layout.include_loops(tree(files)), loops)


if __name__ == "__main__":
    unittest.main()
