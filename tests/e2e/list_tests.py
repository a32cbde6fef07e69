"""Prints the end-to-end tests, one module.Class.method a line, for CMake to
make each its own ctest test. Reads the files without importing them, so it
needs neither the program nor a display."""
import ast
import os
import sys

for path in sys.argv[1:]:
    module = os.path.splitext(os.path.basename(path))[0]
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name.startswith("test"):
                    print("%s.%s.%s" % (module, node.name, item.name))
