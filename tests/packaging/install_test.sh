#!/usr/bin/env bash
# install_test.sh BUILD VERSION: `cmake --install BUILD --prefix P` into a
# temporary prefix with a space in its name: every file is there, the
# desktop entry names this prefix, the manual pages render, the installed
# orva runs the installed demo, and its window's class is the desktop entry's
# StartupWMClass whatever the executable is called.
set -uo pipefail
build="$1" version="$2"
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/desktop_checks.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/installed here"

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; finish; }

for f in bin/orva bin/zbasm bin/zbdis bin/zbfont share/man/man1/orva.1 share/applications/orva-demo.desktop \
         share/icons/hicolor/scalable/apps/orva.svg share/orva/games/demo/main.zb share/orva/games/demo/fonts \
         share/doc/orva/copyright share/doc/orva/changelog; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for tool in orva zbasm zbdis zbfont; do
  out="$("$prefix/bin/$tool" --version 2>&1)"
  [ "$out" = "$tool $version" ] || fail "$tool --version says '$out'"
done
check_desktop_entry "$prefix/share/applications/orva-demo.desktop" "$prefix/bin" "$prefix/share/orva/games/demo"
check_manual_pages "$prefix/share/man/man1"
check_desktop_integration "$prefix/share" "$prefix/bin" "$prefix/share/doc/orva/changelog" "$scratch"
check_demo_runs "$prefix/bin/orva" "$prefix/share/orva/games/demo" "$scratch"

# The window's class, from a copy of orva under another name (SDL would
# otherwise take the executable's name, and resolves symbolic links).
cp "$prefix/bin/orva" "$scratch/launcher"
class="$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/orva-demo.desktop")"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" --mute --data-dir "$2/data" "$3" >"$2/window.out" 2>&1 &
    pid=$!
    found=1
    for _ in $(seq 200); do
      if xdotool search --class "^$4\$" >/dev/null 2>&1; then found=0; break; fi
      sleep 0.05
    done
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    exit "$found"' _ "$scratch/launcher" "$scratch" "$prefix/share/orva/games/demo" "$class" ||
    fail "no window of class '$class' (orva said: $(cat "$scratch/window.out" 2>/dev/null))"
else
  fail "xvfb-run is missing"
fi
finish
