#!/bin/sh
# The program installed under a prefix, or unpacked from its Debian package, finds
# its bundled skins: a headless calculation prints its result.
#   installed.sh BUILD_DIR prefix|package
set -eu
build=$1
how=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

case $how in
  prefix)
    cmake --install "$build" --prefix "$root/usr" >/dev/null ;;
  package)
    (cd "$build" && cpack -G DEB -B "$root/pkg" >/dev/null)
    deb=$(ls "$root"/pkg/*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in
      *libsdl2*) ;;
      *) echo "package Depends lacks SDL2: $depends"; exit 1 ;;
    esac
    dpkg-deb -x "$deb" "$root" ;;
esac

for file in usr/bin/vexocalc usr/share/vexocalc/device/Windows/VexoCalc_P.gif \
            usr/share/applications/com.tarnwell.VexoCalculator.desktop \
            usr/share/metainfo/com.tarnwell.VexoCalculator.metainfo.xml \
            usr/share/man/man1/vexocalc.1.gz usr/share/doc/vexocalc/copyright \
            usr/share/icons/hicolor/16x16/apps/com.tarnwell.VexoCalculator.png \
            usr/share/icons/hicolor/48x48/apps/com.tarnwell.VexoCalculator.png \
            usr/share/icons/hicolor/scalable/apps/com.tarnwell.VexoCalculator.svg; do
  [ -e "$root/$file" ] || { echo "missing after install: $file"; exit 1; }
done
# The man page names the folders of the prefix it is installed under, and every
# document it or the README names is installed.
case $how in
  prefix) prefix=$root/usr ;;
  package) prefix=/usr ;;
esac
page=$(gzip -dc "$root/usr/share/man/man1/vexocalc.1.gz" | sed 's/\\-/-/g')
for path in "$prefix/share/vexocalc/device/Windows/" "$prefix/share/vexocalc/dictionaries/" \
            "$prefix/share/doc/vexocalc/README.md" "$prefix/share/doc/vexocalc/docs/"; do
  case $page in
    *"$path"*) ;;
    *) echo "the man page does not name $path"; exit 1 ;;
  esac
done
docs=$root/usr/share/doc/vexocalc
for named in $(grep -o 'docs/[a-z-]*\.\(md\|png\)' "$docs/README.md") \
             $(echo "$page" | sed -n '/^\.SH SEE ALSO/,$p' | grep -o '[a-z-]\+\.md' | sed 's|^|docs/|'); do
  [ -e "$docs/$named" ] || { echo "$named is named but not installed"; exit 1; }
done

out=$(env -u DISPLAY HOME="$root/home" XDG_RUNTIME_DIR="$root" \
      "$root/usr/bin/vexocalc" --headless --keys '6*7=')
[ "$out" = "42." ] || { echo "installed program printed '$out'"; exit 1; }
echo "installed ($how) and ran"
