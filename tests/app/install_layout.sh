#!/usr/bin/env bash
# The launcher as `cmake --install` and the Debian package lay it out, from this build:
#   install_layout.sh BUILD prefix    installed into a scratch prefix: the layout, the
#                                     entry and AppStream file as the desktop's validators
#                                     see them, the installed command running -status
#   install_layout.sh BUILD package   the Debian package of this build: its metadata (no
#                                     build or test package among its Depends), lintian's
#                                     verdict, its files, and the program unpacked from it
#                                     running -status
set -euo pipefail
build=$1
what=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

bundle="lib/kestu-vezuzudi/Kestu Vezuzudi.app"
id=dk.quorelmedia.kestulauncher

# The layout under a prefix, the same for an install and the package's /usr.
check_layout() { # prefix
  local prefix=$1
  for file in "$bundle/Contents/Info.plist" "$bundle/Contents/MacOS/Kestulauncher" \
    "$bundle/Contents/Frameworks/libkestu_window.so" "$bundle/Contents/Frameworks/libkestu_publish.so" \
    "$bundle/Contents/Resources/$id.png" "$bundle/Contents/Resources/$id.metainfo.xml" \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/man/man1/kestulauncher.1.gz" \
    "share/doc/kestu-vezuzudi/copyright" "share/doc/kestu-vezuzudi/changelog.gz"; do
    [[ -f "$prefix/$file" ]] || fail "$file is missing"
  done
  for size in 16 24 32 48 64 128 256 512; do
    [[ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ]] || fail "the ${size}-pixel icon is missing"
  done
  [[ -x "$prefix/$bundle/Contents/MacOS/Kestulauncher" ]] || fail "the executable is not executable"
  # The command is a relative link, so that the tree works wherever it is unpacked.
  local target
  target=$(readlink "$prefix/bin/kestulauncher" || true)
  [[ $target == "../$bundle/Contents/MacOS/Kestulauncher" ]] || fail "bin/kestulauncher links to '$target'"
  [[ -x "$prefix/bin/kestulauncher" ]] || fail "bin/kestulauncher does not lead to the executable"
  # The system's entry starts the command; the desktop's own checks pass it whole.
  local said
  said=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $said"
  [[ -z $said ]] || fail "desktop-file-validate: $said"
  grep -qx 'Exec=kestulauncher' "$prefix/share/applications/$id.desktop" || fail "the entry does not start the command"
  grep -qx 'TryExec=kestulauncher' "$prefix/share/applications/$id.desktop" || fail "the entry has no TryExec"
  said=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $said"
}

# The command of the tree runs -status on a catalog file, as a user would run it.
check_status() { # prefix
  local prefix=$1
  printf '%s' '{"format":1,"publisher":{"name":"Q"},"apps":[{"id":"noter","name":"Kestu Noter","bundleID":"dk.noter","tagline":"x","releases":[]}]}' \
    >"$scratch/katalog.json"
  mkdir -p "$scratch/home"
  local said
  said=$(env -i HOME="$scratch/home" TMPDIR="$scratch" PATH="$prefix/bin:/usr/bin:/bin" LANG=C.UTF-8 \
    kestulauncher -status "$scratch/katalog.json" -sprog da 2>&1) || fail "-status ended with $?: $said"
  [[ $said == "Kestu Noter"*comingSoon ]] || fail "-status said: $said"
}

case $what in
  prefix)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    check_layout "$scratch/prefix"
    check_status "$scratch/prefix"
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
    deb=$(ls "$scratch"/cpack/*.deb)
    [[ $(dpkg-deb -f "$deb" Package) == kestu-vezuzudi ]] || fail "the package's name"
    depends=$(dpkg-deb -f "$deb" Depends)
    # What is loaded at run time, beside what dpkg-shlibdeps finds.
    for needed in qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts \
      qml6-module-qtquick-templates qt6-wayland qt6-image-formats-plugins libqt6svg6 7zip libqt6gui6 libcurl4; do
      [[ ",$depends," =~ [,\ ]$needed[\ ,\(] ]] || fail "Depends lacks $needed: $depends"
    done
    # Nothing to build or test with.
    for name in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g'); do
      case $name in
        *-dev | build-essential | g++* | gcc* | clang* | cmake | ninja-build | make | googletest | nginx | xvfb | \
          xdotool | trayer | strace | gdb | lintian)
          fail "Depends names $name" ;;
      esac
    done
    # Debian's own checker: no error (scripts/package lists what else it says).
    if command -v lintian >/dev/null; then
      said=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian: $said"
    fi
    dpkg-deb -x "$deb" "$scratch/root"
    [[ -z $(dpkg-deb -c "$deb" | awk '$2 != "root/root"') ]] || fail "files not owned by root"
    check_layout "$scratch/root/usr"
    check_status "$scratch/root/usr"
    ;;
  *) echo "usage: install_layout.sh BUILD prefix|package" >&2; exit 2 ;;
esac
[[ $failures -eq 0 ]] || exit 1
echo "OK"
