# Sourced by scripts/play and scripts/test: installs the Debian packages the
# build needs (as root through apt-get; otherwise prints the command to run)
# and configures a build folder.
set -euo pipefail

ORVA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ORVA_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libcairo2-dev libfontconfig-dev libfreetype-dev fonts-urw-base35 fonts-dejavu-core
  libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont libjpeg62-turbo-dev libplist-dev libpng-dev xdg-utils
  libasmjit-dev
  libimgui-dev
)
ORVA_TEST_PACKAGES=(xvfb xdotool openbox weston xwayland libdecor-0-plugin-1-cairo clang-format libx11-dev poppler-utils clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils man-db groff-base
  shared-mime-info libglib2.0-bin appstream
  e2fsprogs)

orva_install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # apt's and dpkg's own lines are shown only when the install fails.
    local log
    log="$(mktemp)"
    if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      echo "Installing the packages failed." >&2
      exit 1
    fi
    rm -f "$log"
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# orva_configure BUILD_DIR [cmake options...]
orva_configure() {
  local dir="$1"; shift
  cmake -S "$ORVA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

orva_jobs() { nproc 2>/dev/null || echo 2; }
