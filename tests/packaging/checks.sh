# Shared by the packaging tests: failures are counted and reported, and the
# test ends with status 1 if there was any.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; exit 0; }
  echo "$failures check(s) failed" >&2
  exit 1
}

# check_desktop_entry FILE BINDIR DEMO: valid, and naming the installed orva
# and demo.
check_desktop_entry() {
  local entry="$1" bindir="$2" demo="$3"
  local problems
  problems="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate $entry: $problems"
  [ -z "$problems" ] || fail "desktop-file-validate warns about $entry: $problems"
  local line expected
  for expected in "TryExec=$bindir/orva" "StartupWMClass=orva"; do
    grep -qxF "$expected" "$entry" || fail "$entry has no line $expected"
  done
  line="$(grep '^Exec=' "$entry")"
  case "$bindir$demo" in
    *[\ \"\'\\]*) expected="Exec=\"$bindir/orva\" \"$demo\"" ;;
    *) expected="Exec=$bindir/orva $demo" ;;
  esac
  [ "$line" = "$expected" ] || fail "$entry: '$line' is not '$expected'"
}

# check_manual_pages FOLDER: each program's page renders with no warnings.
check_manual_pages() {
  local folder="$1" page warnings
  for page in orva zbasm zbdis zbfont; do
    if [ ! -f "$folder/$page.1" ]; then
      fail "no manual page $folder/$page.1"
      continue
    fi
    warnings="$(MANWIDTH=80 man --warnings -l "$folder/$page.1" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
    MANWIDTH=80 man -l "$folder/$page.1" 2>/dev/null | grep -q "^NAME" || fail "$page.1 renders no NAME section"
  done
  MANWIDTH=80 man -l "$folder/orva.1" 2>/dev/null | grep -q -- "--screenshot-at" ||
    fail "orva.1 does not list --screenshot-at"
}

# check_demo_runs ORVA DEMO SCRATCH: the demo starts headless, draws, and
# quits when asked twice.
check_demo_runs() {
  local orva="$1" demo="$2" scratch="$3"
  printf '300 screenshot %s\n+100 close\n+300 close\n' "$scratch/start.png" >"$scratch/quit.script"
  if ! timeout 60 "$orva" --headless --data-dir "$scratch/data" --script "$scratch/quit.script" "$demo" \
       >"$scratch/run.out" 2>&1; then
    fail "$orva on $demo: $(cat "$scratch/run.out")"
  fi
  [ -s "$scratch/start.png" ] || fail "$orva on $demo took no screenshot"
}
