#!/usr/bin/env python3
"""Checks that every #include "..." in the source folders runs down the layers.

LAYERS, lowest first, is the one statement of the layer order. A file in a
folder may include files of its own folder and of folders on lower lines;
folders on the same line are peers and include neither each other nor
anything above. Every folder of a source root must appear in LAYERS.

A platform variant, platform/<service>/<variant>/, is private: only its own
folder and its service's factory (the files of platform/<service>/ itself)
include its headers; everything else includes the service's interface and
names the variant through the factory. VARIANT_FRIENDS lists the variants
built on another one. Tests of a variant include it from tests/platform,
which this checker does not read.

usage: check_layers.py ROOT_FOLDER...   (e.g. src tools, from the top of the tree)
"""
import pathlib
import re
import sys

LAYERS = """
base
vm platform command_line
jit
runtime
dispatch
files
services graphics audio library
shell
config
asm
disasm zbfont servicedoc softfloat-check demo-assets debugger launcher
app
"""

LEVEL = {folder: n for n, line in enumerate(LAYERS.split("\n")) for folder in line.split()}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".def", ".inc"}

VARIANT_FRIENDS = {
    # cairo's PDF documents draw their text with the cairo text faces and glyph runs.
    "platform/pdf/cairo": {"platform/text/cairo"},
    # The recorder writes what passes through it with the WAV file writer.
    "platform/audio/recording": {"platform/audio/wav_file"},
}


def variant_fault(here, included):
    """Why the file in folder `here` may not include `included`, or None."""
    parts = included.split("/")
    if parts[0] != "platform" or len(parts) < 4:
        return None
    service, variant = "/".join(parts[:2]), "/".join(parts[:3])
    friends = {v for folder, vs in VARIANT_FRIENDS.items() if here == folder or here.startswith(folder + "/") for v in vs}
    if here == service or here == variant or here.startswith(variant + "/") or variant in friends:
        return None
    return (f"includes {included}, which is private to {variant}/ (include {service}/'s interface "
            f"and name the variant to its factory)")


def check(roots):
    faults = []
    for root in map(pathlib.Path, roots):
        for path in sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES):
            folder = path.relative_to(root).parts[0]
            if folder not in LEVEL:
                faults.append(f"{path}: folder {folder}/ is in no layer (add it to LAYERS in {__file__})")
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1) or (path.parent / match.group(1)).exists():
                    continue  # a file beside this one
                private = variant_fault(path.parent.relative_to(root).as_posix(), match.group(1))
                if private:
                    faults.append(f"{path}:{number}: {private}")
                    continue
                target = match.group(1).split("/")[0]
                if target == folder:
                    continue
                if target not in LEVEL:
                    faults.append(f"{path}:{number}: includes {match.group(1)}, which is in no layer")
                elif LEVEL[target] >= LEVEL[folder]:
                    where = "beside" if LEVEL[target] == LEVEL[folder] else "above"
                    faults.append(f"{path}:{number}: includes {match.group(1)}, which is {where} it "
                                  f"({target}/ is not below {folder}/)")
    return faults


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    problems = check(sys.argv[1:])
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)
