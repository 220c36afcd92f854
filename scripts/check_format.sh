#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is laid out as .clang-format
# says; prints the places that are not. To fix them:
#   git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find src tools tests bench fuzz packaging games -name '*.cpp' -o -name '*.h' -o -name '*.c')
fi
clang-format --dry-run -Werror "${files[@]}"
