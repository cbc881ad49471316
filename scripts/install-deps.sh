#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian packages only.
# Safe to run again: it installs only what is missing. Never installs wine32:
# its presence makes /usr/bin/wine pick the 32-bit loader, which cannot run here.
#
# scripts/install-deps.sh linux: only what the linux preset needs to build
# kestrano-vexa and kestrano-play (compiler, CMake, zlib, X11 and Wayland
# headers, and the wlroots protocol files, which apt fetches from Debian's
# source package: scripts/fetch-wayland-protocols.sh).
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# install_missing PACKAGE...: installs those of the packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

linux_packages=(cmake ninja-build g++ zlib1g-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
                libwayland-dev wayland-protocols xz-utils pkg-config libdbus-1-dev)
if [ "${1:-}" = linux ]; then
  install_missing "${linux_packages[@]}"
  bash "$(dirname "$0")/fetch-wayland-protocols.sh"
  echo "install-deps: done"
  exit 0
elif [ $# -gt 0 ]; then
  echo "usage: scripts/install-deps.sh [linux]" >&2
  exit 2
fi

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 libz-mingw-w64-dev
  zlib1g-dev libpng-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  wine wine64 fonts-wine fonts-liberation xvfb xauth x11-utils xdotool imagemagick locales
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxdamage-dev xscreensaver
  libwayland-dev wayland-protocols xz-utils pkg-config libdbus-1-dev sway grim swayidle wtype mutter dbus-daemon
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  python3 python3-pil
  emscripten chromium
  dpkg-dev lintian unzip man-db desktop-file-utils
)

install_missing "${packages[@]}"
bash "$(dirname "$0")/fetch-wayland-protocols.sh"

# The web page's tests drive Debian's Chromium with playwright-core from npm,
# pinned in tests/web/package-lock.json (it downloads no browser). Node.js 20
# or later comes with the machine; Debian's own (18) is installed only where
# there is none, and with it npm.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
web_tests="$(dirname "$0")/../tests/web"
if ! (cd "$web_tests" && npm ls --omit=dev >/dev/null 2>&1); then
  echo "install-deps: installing the web page tests' npm packages"
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  echo "install-deps: wine32 is installed and breaks the wine launcher; remove it (apt-get remove wine32)" >&2
  exit 1
fi

# The Wine tests choose the user's language through LC_ALL; generate the locales they use.
need_locale=0
for l in de_DE.UTF-8 en_US.UTF-8; do
  locale -a 2>/dev/null | grep -qi "^${l%%.*}.utf8$" || need_locale=1
done
if [ $need_locale -eq 1 ]; then
  for l in "de_DE.UTF-8 UTF-8" "en_US.UTF-8 UTF-8"; do
    grep -q "^$l" /etc/locale.gen 2>/dev/null || echo "$l" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi
echo "install-deps: done"
