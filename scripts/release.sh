#!/usr/bin/env bash
# Builds the release configurations and writes what a user downloads into
# dist/: the Windows archive (both setups, both .scr files, the read-me), the
# Debian package of the X11 program, the web page as an archive, and
# SHA256SUMS over them. It writes nothing outside build/ and dist/.
# The same commit gives the same bytes in any folder at any time: every time
# stamp is the commit's (SOURCE_DATE_EPOCH), the binaries carry no build
# folder and no link time, the archives list their entries sorted.
# KV_RELEASE_PARTS="windows deb" builds only those parts (default: all three).
set -euo pipefail
cd "$(dirname "$0")/.."
parts=${KV_RELEASE_PARTS:-windows deb web}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "release: not a git checkout: set SOURCE_DATE_EPOCH to the source's time" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: the working tree differs from its commit; these files are not that commit's" >&2
fi

# configure preset, build preset
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$2"
}

# Files carry the commit's time and plain permissions before they are packed;
# with "programs", a file installed with a run bit keeps it (0755: the
# package's programs and scripts), every other one is 0644.
settle() {
  find "$1" -type d -exec chmod 0755 {} +
  if [ "${2:-}" = programs ]; then
    find "$1" -type f -perm /111 -exec chmod 0755 {} +
    find "$1" -type f ! -perm /111 -exec chmod 0644 {} +
  else
    find "$1" -type f -exec chmod 0644 {} +
  fi
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

stage=build/release-stage
mkdir -p dist "$stage"
rm -f dist/kestrano-vexa* dist/SHA256SUMS
made=()

windows() {
  # The Windows configurations are the ones the Wine tests run; the release
  # takes the saver and setup of each.
  build_preset win64 release-win64
  build_preset win32 release-win32
  local dir=$stage/windows
  rm -rf "$dir"
  mkdir -p "$dir/64-bit" "$dir/32-bit"
  cp build/win64/bin/setup.exe "$dir/setup-64-bit.exe"
  cp build/win32/bin/setup.exe "$dir/setup-32-bit.exe"
  cp "build/win64/bin/Kestrano Vexa.scr" "$dir/64-bit/"
  cp "build/win32/bin/Kestrano Vexa.scr" "$dir/32-bit/"
  # The read-me as setup carries it: Windows-1252 with CR LF.
  cp build/win64/setup-build/generated/readme-1252.txt "$dir/Readme.txt"
  settle "$dir"
  local name=kestrano-vexa-$version-windows
  python3 packaging/make-zip.py "$dir" "dist/$name.zip" "$name"
  made+=("$name.zip")
}

deb() {
  build_preset release-linux release-linux
  local dir=$stage/deb package=kestrano-vexa
  local root=$dir/debian/$package
  rm -rf "$dir"
  mkdir -p "$dir/debian"
  DESTDIR="$PWD/$root" cmake --install build/release-linux --strip >/dev/null
  # As Debian's packaging tools strip: no compiler notes left in the program.
  strip --remove-section=.comment --remove-section=.note --strip-unneeded \
    "$root/usr/libexec/xscreensaver/kestrano-vexa" "$root/usr/bin/kestrano-vexa-idle"
  if [ -d "$root/usr/share/man" ]; then
    find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
  fi
  local doc=$root/usr/share/doc/$package
  mkdir -p "$doc"
  cp packaging/debian/copyright "$doc/"
  mkdir -p "$root/usr/share/lintian/overrides"
  cp packaging/debian/lintian-overrides "$root/usr/share/lintian/overrides/$package"
  cp packaging/debian/control "$dir/debian/control"
  sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -R -d "@$SOURCE_DATE_EPOCH")/" \
    packaging/debian/changelog.in > "$dir/debian/changelog"
  gzip -9n < "$dir/debian/changelog" > "$doc/changelog.Debian.gz"
  settle "$root" programs
  mkdir -m 0755 "$root/DEBIAN"
  install -m 0755 packaging/debian/prerm "$root/DEBIAN/prerm"
  # Dependencies as the binary needs them, the control file with the size.
  (cd "$dir" &&
   dpkg-shlibdeps -Tdebian/substvars "debian/$package/usr/libexec/xscreensaver/kestrano-vexa" \
     "debian/$package/usr/bin/kestrano-vexa-idle" &&
   dpkg-gencontrol -p"$package" -P"debian/$package" -Tdebian/substvars)
  (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
  chmod 0644 "$root/DEBIAN/md5sums"
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local name=${package}_$version-1_amd64.deb
  dpkg-deb --root-owner-group -Zxz --build "$root" "dist/$name" >/dev/null
  made+=("$name")
}

web() {
  build_preset web web
  local dir=$stage/web
  rm -rf "$dir"
  cp -r build/web/page "$dir"
  settle "$dir"
  local name=kestrano-vexa-$version-web
  python3 packaging/make-zip.py "$dir" "dist/$name.zip" "$name"
  made+=("$name.zip")
}

# The version comes from project() in CMakeLists.txt, through any configured build.
cmake --preset win64 >/dev/null
version=$(cat build/win64/version.txt)

for part in $parts; do
  case $part in
    windows|deb|web) "$part" ;;
    *) echo "release: unknown part '$part' (windows, deb, web)" >&2; exit 2 ;;
  esac
done

(cd dist && sha256sum -- "${made[@]}" > SHA256SUMS)
echo "release: dist/ of version $version:"
(cd dist && ls -l -- "${made[@]}" SHA256SUMS)
