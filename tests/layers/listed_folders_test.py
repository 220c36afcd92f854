#!/usr/bin/env python3
"""orva_add_listed_folders on small planted projects: each case lays out a few
folders, configures, and names what the configure must say.

usage: listed_folders_test.py CMAKE SOURCE_DIR"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CMAKE, SOURCE_DIR = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()

# (case, folders on disk with a CMakeLists.txt, folders on disk without one,
#  the call's arguments, the messages the configure must print or None to pass)
CASES = [
    ("every folder listed, in order", ["b", "a"], ["shared"], "b a NOT_BUILT shared", None),
    ("a folder on disk left off the list", ["a", "extra"], [], "a",
     ["folder {root}/extra is not built: add extra to the folder list in {root}/CMakeLists.txt"]),
    ("a listed folder without a CMakeLists.txt", ["a"], ["bare"], "a bare",
     ["folder bare is listed in {root}/CMakeLists.txt but {root}/bare/CMakeLists.txt does not exist"]),
]


class ListedFoldersTest(unittest.TestCase):
    def test_planted_projects(self):
        for name, built, plain, arguments, messages in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp) / "project"
                for folder in built:
                    (root / folder).mkdir(parents=True)
                    (root / folder / "CMakeLists.txt").write_text(f'message(STATUS "added {folder}")\n')
                for folder in plain:
                    (root / folder).mkdir(parents=True)
                (root / "CMakeLists.txt").write_text(
                    "cmake_minimum_required(VERSION 3.25)\nproject(planted LANGUAGES NONE)\n"
                    f"include({SOURCE_DIR}/cmake/listed_folders.cmake)\n"
                    f"orva_add_listed_folders({arguments})\n")
                run = subprocess.run([CMAKE, "-S", root, "-B", pathlib.Path(tmp) / "build"],
                                     capture_output=True, text=True)
                output = " ".join((run.stdout + run.stderr).split())
                if messages is None:
                    self.assertEqual(run.returncode, 0, output)
                    added = [line.split()[-1] for line in run.stdout.splitlines() if "added " in line]
                    self.assertEqual(added, built)
                else:
                    self.assertNotEqual(run.returncode, 0, output)
                    for message in messages:
                        self.assertIn(message.format(root=root), output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
