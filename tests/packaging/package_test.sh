#!/usr/bin/env bash
# package_test.sh BUILD VERSION: `cpack -G DEB` in BUILD makes
# orva_VERSION_ARCH.deb; its control data declares the dependencies, it holds
# every installed file under /usr, owned by root with the usual modes, a
# machine-readable copyright file, the manual pages and a changelog for this
# version compressed as Debian wants them, and the unpacked orva runs the
# unpacked demo headless.
set -uo pipefail
build="$1" version="$2"
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/desktop_checks.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

arch="$(dpkg --print-architecture)"
deb="$scratch/out/orva_${version}_${arch}.deb"
(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
[ -f "$deb" ] || { fail "no $deb (made: $(ls "$scratch/out"))"; finish; }

info="$(dpkg-deb -I "$deb")"
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = orva ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
for dep in libsdl2-2.0-0 libcairo2 libfluidsynth3 libjpeg62-turbo libfreetype6 libc6 fonts-urw-base35; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$(field Depends)" || fail "Depends lacks $dep: $(field Depends)"
done
grep -q "soundfont" <<<"$(field Recommends)" || fail "Recommends no SoundFont: $(field Recommends)"
long="$(dpkg-deb -f "$deb" Description | awk 'NR > 1 && length($0) > 80')"
[ -z "$long" ] || fail "description lines wider than 80 columns: $long"

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for f in usr/bin/orva usr/bin/zbasm usr/bin/zbdis usr/bin/zbfont usr/share/applications/orva-demo.desktop \
         usr/share/icons/hicolor/scalable/apps/orva.svg usr/share/orva/games/demo/main.zb \
         usr/share/orva/games/demo/fonts usr/share/orva/games/demo/Info.plist; do
  [ -e "$root/$f" ] || fail "not in the package: $f"
done
stray="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./')"
[ -z "$stray" ] || fail "files outside /usr: $stray"
# Owned by root; folders and programs 0755, everything else 0644.
modes="$(dpkg-deb -c "$deb" | awk '
  $2 != "root/root" { print "owner " $2 ": " $6 }
  /^d/ && $1 != "drwxr-xr-x" { print $1 " " $6 }
  /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print $1 " " $6 }
  /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print $1 " " $6 }')"
[ -z "$modes" ] || fail "owners or modes lintian would flag: $modes"
check_copyright "$root/usr/share/doc/orva/copyright"
uncompressed="$(find "$root/usr/share/man" -type f ! -name '*.gz')"
[ -z "$uncompressed" ] || fail "manual pages not compressed: $uncompressed"
for page in "$root"/usr/share/man/man1/*.gz; do
  [ -e "$page" ] && check_gzip_header "$page"
done
# The changelog of a native package: its latest entry is this version, by
# the package's maintainer.
entry=""
changelog="$root/usr/share/doc/orva/changelog.gz"
if [ -f "$changelog" ]; then
  check_gzip_header "$changelog"
  if gunzip -c "$changelog" >"$scratch/changelog" 2>/dev/null &&
     entry="$(dpkg-parsechangelog -l "$scratch/changelog" 2>&1)"; then
    latest() { sed -n "s/^$1: //p" <<<"$entry"; }
    [ "$(latest Source)" = orva ] || fail "changelog names the package '$(latest Source)'"
    [ "$(latest Version)" = "$version" ] || fail "changelog's latest version is $(latest Version), not $version"
    [ "$(latest Maintainer)" = "$(field Maintainer)" ] ||
      fail "changelog's maintainer '$(latest Maintainer)' is not the package's '$(field Maintainer)'"
    # The manual pages are dated by the latest entry.
    released="$(date -u -d "$(latest Date)" +%F)"
    gunzip -c "$root/usr/share/man/man1/orva.1.gz" | head -n1 | grep -q "^\.TH ORVA 1 \"$released\" " ||
      fail "orva.1 is not dated $released: $(gunzip -c "$root/usr/share/man/man1/orva.1.gz" | head -n1)"
  else
    fail "changelog.gz does not gunzip to a changelog: $entry"
  fi
else
  fail "no changelog: $changelog"
fi
check_desktop_entry "$root/usr/share/applications/orva-demo.desktop" /usr/bin /usr/share/orva/games/demo
check_manual_pages "$root/usr/share/man/man1" .gz
check_desktop_integration "$root/usr/share" /usr/bin "$scratch/changelog" "$scratch"
# The MIME database is the system's to build (dpkg's trigger), never shipped.
[ -z "$(find "$root/usr/share/mime" -mindepth 1 -maxdepth 1 ! -name packages)" ] ||
  fail "the package carries a built MIME database: $(ls "$root/usr/share/mime")"
check_demo_runs "$root/usr/bin/orva" "$root/usr/share/orva/games/demo" "$scratch"
finish
