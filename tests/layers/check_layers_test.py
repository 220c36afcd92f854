#!/usr/bin/env python3
"""The layering checker on small planted trees: each case writes a few files
under a fresh root and names the faults the checker must report, in order."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import check_layers  # noqa: E402

CASES = [
    ("downward includes and own-folder includes pass",
     {"vm/machine.h": "", "runtime/runtime.h": '#include "vm/machine.h"\n',
      "graphics/bitmap.cpp": '#include "graphics/bitmap.h"\n#include "runtime/runtime.h"\n',
      "graphics/bitmap.h": ""},
     []),
    ("an include of a higher layer",
     {"vm/machine.h": '#include <cstdint>\n\n#include "shell/shell_state.h"\n', "shell/shell_state.h": ""},
     ["vm/machine.h:3: includes shell/shell_state.h, which is above it (shell/ is not below vm/)"]),
    ("an include of a peer on the same layer",
     {"graphics/text.cpp": '#include "audio/audio_state.h"\n', "audio/audio_state.h": ""},
     ["graphics/text.cpp:1: includes audio/audio_state.h, which is beside it (audio/ is not below graphics/)"]),
    ("an include with spaces inside the directive is still read",
     {"files/folders.cpp": '#include "dispatch/x.h"\n  #  include "services/settings_text.h"\n'},
     ["files/folders.cpp:2: includes services/settings_text.h, which is above it (services/ is not below files/)"]),
    ("a folder the layers do not name",
     {"newpart/thing.cpp": '#include "vm/machine.h"\n'},
     ["newpart/thing.cpp: folder newpart/ is in no layer"]),
    ("an include of a folder the layers do not name",
     {"audio/mixer.cpp": '#include "support/helper.h"\n'},
     ["audio/mixer.cpp:1: includes support/helper.h, which is in no layer"]),
    ("a file beside the includer, reached by a relative path",
     {"platform/window/sdl/sdl.cpp": '#include "detail/keys.h"\n', "platform/window/sdl/detail/keys.h": ""},
     []),
    ("a platform variant is private to its folder, its service's factory and the variants built on it",
     {"platform/text/system_fonts.cpp": '#include "platform/text/cairo/cairo_pixels.h"\n',
      "platform/text/cairo/cairo_pixels.cpp": '#include "platform/text/cairo/cairo_pixels.h"\n',
      "platform/text/cairo/cairo_pixels.h": "",
      "platform/window/sdl/keys/keys.cpp": '#include "platform/window/sdl/sdl_platform.h"\n',
      "platform/pdf/cairo/document.cpp": '#include "platform/text/cairo/cairo_pixels.h"\n',
      "graphics/text.cpp": '#include "platform/text/system_fonts.h"\n#include "platform/text/cairo/cairo_pixels.h"\n',
      "app/main.cpp": '#include "platform/window/sdl/sdl_platform.h"\n',
      "platform/window/headless/headless.cpp": '#include "platform/window/sdl/sdl_platform.h"\n',
      "platform/pdf/null/document.cpp": '#include "platform/text/cairo/cairo_pixels.h"\n'},
     ["app/main.cpp:1: includes platform/window/sdl/sdl_platform.h, which is private to platform/window/sdl/",
      "graphics/text.cpp:2: includes platform/text/cairo/cairo_pixels.h, which is private to platform/text/cairo/",
      "platform/pdf/null/document.cpp:1: includes platform/text/cairo/cairo_pixels.h, which is private to "
      "platform/text/cairo/",
      "platform/window/headless/headless.cpp:1: includes platform/window/sdl/sdl_platform.h, which is private to "
      "platform/window/sdl/"]),
]


class CheckLayersTest(unittest.TestCase):
    def test_planted_trees(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                for relative, text in files.items():
                    (root / relative).parent.mkdir(parents=True, exist_ok=True)
                    (root / relative).write_text(text)
                faults = [f.replace(f"{root}/", "") for f in check_layers.check([root])]
                self.assertEqual(len(faults), len(expected), faults)
                for fault, start in zip(faults, expected):
                    self.assertTrue(fault.startswith(start), f"{fault!r} does not start with {start!r}")


if __name__ == "__main__":
    unittest.main()
