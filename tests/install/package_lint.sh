#!/bin/sh
# The Debian package as Debian's own tools judge it. Built from a release
# configuration (a debug build is neither hardened nor optimised, so lintian's
# verdict on it would say nothing), lintian finds no error, warning or missing
# hardening; the desktop entry and the AppStream metadata validate; every icon size
# is there; the desktop entry names the class of the window the program opens; and
# the unpacked program computes when started from PATH.
#   package_lint.sh SOURCE_DIR BUILD_DIR reuse|fresh
# reuse packs BUILD_DIR itself (a release build); fresh configures and builds a
# release copy of SOURCE_DIR in a temporary folder first.
set -eu
source_dir=$1
build=$2
how=$3
work=$(mktemp -d)
app=
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }

if [ "$how" = fresh ]; then
  build=$work/build
  { cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
          -DVEXOCALC_TESTS=OFF -DVEXOCALC_BENCH=OFF &&
    cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-4}"; } >"$work/build.log" 2>&1 ||
    fail "the release build failed: $(tail -n 30 "$work/build.log")"
fi
(cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/pkg/*.deb)
echo "package: ${deb##*/}, $(wc -c <"$deb") bytes"

# Info tags are shown only for the hardening ones, which must not be there.
allow_root=
[ "$(id -u)" -ne 0 ] || allow_root=--allow-root
lintian $allow_root --display-info --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
! grep -Eq '^(E|W): |hardening-no-' "$work/lintian" || fail "lintian finds fault with the package"

for field in Depends:fonts-dejavu-core Depends:libsdl2-image-2.0-0 Depends:libsdl2-2.0-0 \
             Depends:libfontconfig1 Depends:libfreetype6 \
             Recommends:libharfbuzz0b Recommends:libfribidi0; do
  value=$(dpkg-deb -f "$deb" "${field%%:*}")
  case ", $value," in
    *", ${field#*:}"[\ ,]*) ;;
    *) fail "package ${field%%:*} lacks ${field#*:}: $value" ;;
  esac
done

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
desktop=$share/applications/com.tarnwell.VexoCalculator.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$share/metainfo/com.tarnwell.VexoCalculator.metainfo.xml" ||
  fail "AppStream metadata does not validate"
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/com.tarnwell.VexoCalculator.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "no $size-pixel icon: $(file "$png")"
done
[ -s "$share/icons/hicolor/scalable/apps/com.tarnwell.VexoCalculator.svg" ] || fail "no scalable icon"

# From PATH, with a home of its own, as a user who installed it would run it.
mkdir "$work/home" "$work/run"
chmod 700 "$work/run"
export PATH="$root/usr/bin:$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
[ "$(command -v vexocalc)" = "$root/usr/bin/vexocalc" ] || fail "PATH finds $(command -v vexocalc)"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY vexocalc --headless --keys '6*7=')
[ "$out" = "42." ] || fail "vexocalc from PATH printed '$out'"

# A dock groups the window under the launcher whose StartupWMClass is the window's
# class: with a display, open the window and compare.
if [ -n "${DISPLAY:-}" ] && command -v xprop >/dev/null && command -v xdotool >/dev/null; then
  wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  env -u WAYLAND_DISPLAY vexocalc >"$work/window.log" 2>&1 &
  app=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$app" 2>/dev/null | head -n 1) || true
    [ -z "$window" ] || break
    kill -0 "$app" 2>/dev/null || fail "vexocalc ended before its window opened: $(cat "$work/window.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "vexocalc opened no window"
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)".*/\1/p')
  [ "$class" = "$wanted" ] || fail "the window's class is '$class', the desktop entry says '$wanted'"
  echo "window class $class"
fi
echo "package lint-clean, unpacked and ran"
