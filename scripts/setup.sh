#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orvanet need.
# Only what is missing is installed; the package lists are refreshed once when something is.
set -euo pipefail
. "$(dirname "$0")/phase.sh"
phase setup

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config python3
  # codec libraries
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev libopenjp2-7-dev
  # interface
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
  # the clipboard's formats asked of X11 without holding the window
  libxcb1-dev
  # the system secret store for the proxy password
  qtkeychain-qt6-dev
  # tests, fuzzing, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # independent judges of what the program writes
  python3-pil imagemagick icoutils python3-pefile unar poppler-utils
  # ImageMagick's extra coders: its Windows metafile reader judges ours
  libmagickcore-6.q16-6-extra
  # the File Browser benchmark's comparison (vipsthumbnail)
  libvips-tools
  # file associations: the desktop's MIME tools (gio judges them in the tests)
  libglib2.0-bin desktop-file-utils xdg-utils shared-mime-info
  # the trash as the desktop keeps it (trash-list judges the program's trash records)
  trash-cli
  # a file's access list, given by the save tests as a user gives it (setfacl)
  acl
  # screenshots of the running program (scripts/screenshot.sh), each start with a session bus of
  # its own (dbus-run-session), and the start check's window list (xwininfo); a user's keys and
  # clicks in the program's windows in the tests (xdotool)
  xvfb dbus-daemon x11-utils xdotool
  # the hosted web browser: Qt WebEngine and its helper process (QtWebEngineProcess, only recommended)
  qt6-webengine-dev libqt6webenginecore6-bin
  # the FTP client's tests (a local FTP server)
  python3-pyftpdlib
  # scanning through SANE (scanimage judges the scans in the tests)
  libsane-dev sane-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
