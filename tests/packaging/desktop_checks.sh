# Shared by the packaging tests (after checks.sh): opening games from the
# desktop.

# check_desktop_integration SHARE BINDIR CHANGELOG SCRATCH: under SHARE (an
# installed share/ folder) orva's desktop entry opens a file with the
# installed orva and claims the game image type and no folders; the MIME type
# knows a main.zb by its name and a renamed image by its header, and nothing
# else; the AppStream file validates and names the changelog's version; the
# type has its icon.
check_desktop_integration() {
  local share="$1" bindir="$2" changelog="$3" scratch="$4"
  local entry="$share/applications/orva.desktop" metainfo="$share/metainfo/invalid.orva.orva.metainfo.xml"
  local f problems
  for f in "$entry" "$metainfo" "$share/mime/packages/orva.xml" \
           "$share/icons/hicolor/scalable/mimetypes/application-x-orva-image.svg"; do
    [ -f "$f" ] || fail "not installed: $f"
  done
  if [ -f "$entry" ]; then
    problems="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate $entry: $problems"
    [ -z "$problems" ] || fail "desktop-file-validate warns about $entry: $problems"
    grep -qx 'MimeType=application/x-orva-image;' "$entry" || fail "$entry claims no game images"
    grep -qxF "TryExec=$bindir/orva" "$entry" || fail "$entry has no line TryExec=$bindir/orva"
    case "$(grep '^Exec=' "$entry")" in
      "Exec=$bindir/orva %f" | "Exec=\"$bindir/orva\" %f") ;;
      *) fail "$entry: $(grep '^Exec=' "$entry") does not open a file with $bindir/orva" ;;
    esac
  fi
  if grep -rl 'inode/directory' "$share/applications" "$share/mime/packages/orva.xml" 2>/dev/null; then
    fail "something claims folders (inode/directory)"
  fi
  if [ -f "$metainfo" ]; then
    problems="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $problems"
    local released
    released="$(sed -n 's/^orva (\([^)]*\)).*/\1/p' "$changelog" | head -n1)"
    grep -q "<release version=\"$released\"" "$metainfo" || fail "$metainfo has no release $released"
  fi

  # The type as the desktop sees it once the MIME database is built (gio
  # reads it; xdg-mime asks gio on this desktop).
  mkdir -p "$scratch/mime-share/mime" "$scratch/files"
  cp -r "$share/mime/packages" "$scratch/mime-share/mime/"
  update-mime-database "$scratch/mime-share/mime" 2>/dev/null || fail "update-mime-database failed"
  printf 'ZUBO\x42\x00\x05\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00' >"$scratch/files/main.zb"
  cp "$scratch/files/main.zb" "$scratch/files/renamed.bin"
  printf 'ZUBX\x42\x00\x05\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00' >"$scratch/files/other.bin"
  local file type expected
  for file in main.zb:application/x-orva-image renamed.bin:application/x-orva-image other.bin:; do
    expected="${file#*:}"
    type="$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$scratch/mime-share:/usr/share" \
            XDG_DATA_HOME="$scratch/no-user-data" xdg-mime query filetype "$scratch/files/${file%%:*}" 2>&1)"
    if [ -n "$expected" ]; then
      [ "$type" = "$expected" ] || fail "xdg-mime query filetype ${file%%:*} says '$type', not $expected"
    else
      [ "$type" != application/x-orva-image ] || fail "xdg-mime takes ${file%%:*} for a game image"
    fi
  done
}
