"""The shader file the build puts next to a program (scripts/shader-file.cmake),
in a scratch project that uses it as app/CMakeLists.txt does: a link to the
source where links can be made, else a copy the build keeps fresh; and a file
there that the build did not write is never written over."""
import os
import shutil
import subprocess
import tempfile
import unittest

CMAKE = os.environ.get("KELMIRA_CMAKE", "cmake")
SCRIPT = os.environ["KELMIRA_SHADER_FILE_SCRIPT"]
SHIPPED = "#beginglsl vertexshader v\nvoid main() {}\n#endglsl\n"
TEMPORARY = ".Kelmira.glsl.new"


def write_by_rename(path, text):
    """Saves as many editors do: a new file renamed over the old one."""
    with open(path + ".save", "w") as f:
        f.write(text)
    os.replace(path + ".save", path)


def read(path):
    with open(path) as f:
        return f.read()


class Project:
    """A program of one C file with the shader file next to it; copy=True
    builds as where no symbolic link can be made."""

    def __init__(self, test, copy=False):
        self.root = tempfile.mkdtemp(prefix="kelmira-shader-file-")
        test.addCleanup(shutil.rmtree, self.root, True)
        self.test = test
        src = os.path.join(self.root, "src")
        os.makedirs(os.path.join(src, "assets"))
        self.source = os.path.join(src, "assets", "Kelmira.glsl")
        self.main = os.path.join(src, "main.c")
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(ShaderFile C)\n"
                    "include(%s)\nadd_executable(Prog main.c)\n"
                    "kelmira_shader_file(Prog ${PROJECT_SOURCE_DIR}/assets/Kelmira.glsl)\n" % SCRIPT)
        with open(self.main, "w") as f:
            f.write("int main(void) { return 0; }\n")
        write_by_rename(self.source, SHIPPED)
        self.build_dir = os.path.join(self.root, "build")
        self.shader = os.path.join(self.build_dir, "Kelmira.glsl")
        self._run(CMAKE, "-S", src, "-B", self.build_dir, "-DKELMIRA_SHADER_FILE_COPY=%s" % ("ON" if copy else "OFF"))

    def _run(self, *command):
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        self.test.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout + done.stderr

    def build(self):
        """Builds the program and returns the build's output."""
        output = self._run(CMAKE, "--build", self.build_dir)
        self.test.assertNotIn(TEMPORARY, os.listdir(self.build_dir), "no temporary file is left behind")
        return output

    def relink(self):
        """Makes the program older than its object file and builds: the program is linked again."""
        program = os.path.join(self.build_dir, "Prog")
        past = os.stat(program).st_mtime_ns - 10 * 10**9
        os.utime(program, ns=(past, past))
        output = self.build()
        self.test.assertGreater(os.stat(program).st_mtime_ns, past, "the program was linked again")
        return output


class ShaderFileCase(unittest.TestCase):
    def assertLinked(self, project):
        self.assertTrue(os.path.islink(project.shader))
        self.assertEqual(os.readlink(project.shader), project.source)

    def assertKept(self, project, text, output):
        self.assertFalse(os.path.islink(project.shader))
        self.assertEqual(read(project.shader), text)
        self.assertIn("CMake Warning", output)
        # The message names the file and says what to do, whatever line breaks CMake puts in.
        said = " ".join(output.split())
        self.assertIn(project.shader + " ", said)
        self.assertIn("delete " + project.shader + " and build again", said)


class LinkTest(ShaderFileCase):
    def test_a_clean_build_links_the_source_and_a_relink_keeps_the_link(self):
        project = Project(self)
        self.assertNotIn("CMake Warning", project.build())
        self.assertLinked(project)
        # A save to the source, by rename, is what the program reads.
        write_by_rename(project.source, SHIPPED + "// edited\n")
        self.assertEqual(read(project.shader), SHIPPED + "// edited\n")
        self.assertNotIn("CMake Warning", project.relink())
        self.assertLinked(project)
        self.assertEqual(read(project.source), SHIPPED + "// edited\n")

    def test_a_file_in_place_is_linked_only_when_it_is_the_source(self):
        # (what is there before the first build, is it kept)
        cases = [("an older build's copy", SHIPPED, False),
                 ("an older build's copy, edited", SHIPPED + "// a student's edit\n", True),
                 ("an unrelated file", "notes\n", True)]
        for name, text, kept in cases:
            with self.subTest(name):
                project = Project(self)
                with open(project.shader, "w") as f:
                    f.write(text)
                output = project.build()
                if kept:
                    self.assertKept(project, text, output)
                    self.assertKept(project, text, project.relink())
                else:
                    self.assertNotIn("CMake Warning", output)
                    self.assertLinked(project)

    def test_a_link_the_build_did_not_make_is_kept(self):
        project = Project(self)
        mine = os.path.join(project.root, "mine.glsl")
        with open(mine, "w") as f:
            f.write("mine\n")
        os.symlink(mine, project.shader)
        output = project.build()
        self.assertIn("is a symbolic link to " + mine, " ".join(output.split()))
        self.assertEqual(os.readlink(project.shader), mine)
        self.assertEqual(read(mine), "mine\n")


class CopyTest(ShaderFileCase):
    """Where no symbolic link can be made."""

    def test_the_copy_follows_the_source_until_someone_edits_it(self):
        project = Project(self, copy=True)
        self.assertIn("is a copy of " + project.source, " ".join(project.build().split()))
        self.assertFalse(os.path.islink(project.shader))
        self.assertEqual(read(project.shader), SHIPPED)
        self.assertNotIn("CMake Warning", project.relink())
        # A change to the source reaches the copy at the next build.
        write_by_rename(project.source, SHIPPED + "// new\n")
        self.assertNotIn("CMake Warning", project.build())
        self.assertEqual(read(project.shader), SHIPPED + "// new\n")
        # An edit to the copy is never written over, however the source changes.
        write_by_rename(project.shader, SHIPPED + "// a student's edit\n")
        write_by_rename(project.source, SHIPPED + "// newer\n")
        output = project.build()
        self.assertIn("has changed since the build copied", " ".join(output.split()))
        self.assertKept(project, SHIPPED + "// a student's edit\n", output)
        self.assertKept(project, SHIPPED + "// a student's edit\n", project.relink())

    def test_an_edited_copy_in_place_is_kept(self):
        project = Project(self, copy=True)
        with open(project.shader, "w") as f:
            f.write("edited\n")
        self.assertKept(project, "edited\n", project.build())


if __name__ == "__main__":
    unittest.main()
