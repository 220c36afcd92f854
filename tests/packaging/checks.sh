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

# check_manual_pages FOLDER [SUFFIX]: each program's page (NAME.1SUFFIX, e.g.
# .gz) renders with no warnings.
check_manual_pages() {
  local folder="$1" suffix="${2:-}" page warnings
  for page in orva zbasm zbdis zbfont; do
    if [ ! -f "$folder/$page.1$suffix" ]; then
      fail "no manual page $folder/$page.1$suffix"
      continue
    fi
    warnings="$(MANWIDTH=80 man --warnings -l "$folder/$page.1$suffix" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man -l $page.1$suffix warns: $warnings"
    MANWIDTH=80 man -l "$folder/$page.1$suffix" 2>/dev/null | grep -q "^NAME" ||
      fail "$page.1$suffix renders no NAME section"
  done
  MANWIDTH=80 man -l "$folder/orva.1$suffix" 2>/dev/null | grep -q -- "--screenshot-at" ||
    fail "orva.1$suffix does not list --screenshot-at"
}

# check_gzip_header FILE: a whole gzip stream made as `gzip -9n` makes it: no
# file name and no time stamp in the header (the same page gives the same
# bytes), and the best compression.
check_gzip_header() {
  local file="$1" header
  gzip -t "$file" 2>/dev/null || { fail "$file is not a whole gzip file"; return; }
  header="$(od -An -tx1 -N10 "$file" | tr -d ' \n')"
  # ID1 ID2 CM FLG MTIME(4) XFL OS: FLG 0 (no name), MTIME 0, XFL 2 (-9).
  [ "${header:0:6}" = 1f8b08 ] || fail "$file: not deflate in gzip ($header)"
  [ "${header:6:2}" = 00 ] || fail "$file: header flags ${header:6:2} (a file name is stored: no -n)"
  [ "${header:8:8}" = 00000000 ] || fail "$file: a time stamp is stored (${header:8:8}: no -n)"
  [ "${header:16:2}" = 02 ] || fail "$file: compressed at another level than -9 (XFL ${header:16:2})"
}

# check_copyright FILE: a machine-readable copyright file: the format line
# first, a "Files: *" paragraph, every Files paragraph with a Copyright and a
# License field, and the text of every licence it names, in its paragraph or
# a stand-alone License paragraph.
check_copyright() {
  local file="$1" problems
  [ -f "$file" ] || { fail "no copyright file $file"; return; }
  head -n1 "$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$file: the first line is not the format line: $(head -n1 "$file")"
  grep -qx 'Files: \*' "$file" || fail "$file has no 'Files: *' paragraph"
  problems="$(awk '
    function end_paragraph() {
      if (files && !copyright) print "a Files paragraph (" files ") without Copyright"
      if (files && licence == "") print "a Files paragraph (" files ") without License"
      if (licence != "" && text) has_text[licence] = 1
      if (licence != "") named[licence] = 1
      files = ""; copyright = 0; licence = ""; text = 0; field = ""
    }
    /^[ \t]*$/ { end_paragraph(); next }
    /^[^ \t][^:]*:/ {
      field = $1
      if (field == "Files:") files = substr($0, 8)
      if (field == "Copyright:") copyright = 1
      if (field == "License:") licence = substr($0, 10)
      next
    }
    /^[ \t]/ { if (field == "License:") text = 1; next }
    { print "line " NR " is neither a field nor a continuation: " $0 }
    END {
      end_paragraph()
      for (l in named) if (!(l in has_text)) print "the licence " l " has no text"
    }' "$file")"
  [ -z "$problems" ] || fail "$file: $problems"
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
