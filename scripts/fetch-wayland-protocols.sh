#!/usr/bin/env bash
# Puts the wlroots protocol descriptions the Wayland client needs into a
# folder (default: build/protocols/wlroots of the repository):
#   wlr-layer-shell-unstable-v1.xml     the overlay surface on every output
#   wlr-virtual-pointer-unstable-v1.xml the tests' pointer
# They are in no Debian binary package, only in Debian's wlroots source
# package: apt fetches that with a source list and state folders of its own,
# so the machine's apt configuration stays as it is, and checks it against
# the archive's signed index as for any download. Nothing is fetched when the
# files are there already. The build (cmake/Wayland.cmake) calls this when it
# does not find them; scripts/install-deps.sh calls it too.
#
# usage: scripts/fetch-wayland-protocols.sh [FOLDER]
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$repo/build/protocols/wlroots}"
files=(wlr-layer-shell-unstable-v1.xml wlr-virtual-pointer-unstable-v1.xml)

have_all() {
  local f
  for f in "${files[@]}"; do [ -s "$out/$f" ] || return 1; done
}
have_all && exit 0

# The machine's Debian archive (a mirror, or a snapshot the machine is pinned
# to) and release; deb.debian.org when apt names none we can read.
archive=""
if [ -r /etc/apt/sources.list.d/debian.sources ]; then
  archive="$(awk '/^URIs:/ && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)"
fi
if [ -z "$archive" ] && [ -r /etc/apt/sources.list ]; then
  archive="$(awk '$1 == "deb" && $2 !~ /^\[/ && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list)"
fi
archive="${archive:-http://deb.debian.org/debian}"
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"

work="$(mktemp -d "${TMPDIR:-/tmp}/kv-protocols.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/etc" "$work/lists/partial" "$work/cache/archives/partial" "$work/source"
cat >"$work/etc/wlroots-source.sources" <<EOF
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_private=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/etc"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
             -o "Dir::State::Status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root")
echo "fetch-wayland-protocols: fetching Debian's wlroots source package ($suite) for its protocol files"
apt-get "${apt_private[@]}" update -qq
(cd "$work/source" && apt-get "${apt_private[@]}" source --download-only -qq wlroots)

tarball="$(ls "$work"/source/wlroots_*.orig.tar.* | head -n 1)"
patterns=()
for f in "${files[@]}"; do patterns+=("*/protocol/$f"); done
tar -xf "$tarball" -C "$work/source" --wildcards "${patterns[@]}"
mkdir -p "$out"
for f in "${files[@]}"; do
  found="$(find "$work/source" -path "*/protocol/$f" -print -quit)"
  [ -n "$found" ] || { echo "fetch-wayland-protocols: $f is not in $(basename "$tarball")" >&2; exit 1; }
  # In place only when whole: a build started meanwhile never reads half a file.
  cp "$found" "$out/$f.part" && mv "$out/$f.part" "$out/$f"
done
echo "fetch-wayland-protocols: ${files[*]} in $out (from $(basename "$tarball"))"
