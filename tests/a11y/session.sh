#!/usr/bin/env bash
# Runs one accessibility test in a desktop session of its own, as a screen reader
# user has it: a private session bus (dbus-run-session), a private Xvfb display, a
# private XDG_RUNTIME_DIR and user folders, the accessibility bus started by
# at-spi-bus-launcher with its registry, and assistive technology switched on
# (org.a11y.Status IsEnabled), as a desktop does when a screen reader is turned on.
#   session.sh TEST-PROGRAM [ARGUMENTS...]
# Listing the tests needs no session. Where a tool is missing the test runs with
# VEXO_A11Y_SKIP naming it, and skips saying so.
set -uo pipefail

for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

launcher=/usr/libexec/at-spi-bus-launcher
missing=()
for tool in dbus-run-session dbus-send Xvfb; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x "$launcher" ] || missing+=("$launcher")
if [ ${#missing[@]} -gt 0 ]; then
  VEXO_A11Y_SKIP="not installed: ${missing[*]} (scripts/deps --test installs them)" exec "$@"
fi

work=$(mktemp -d)
chmod 700 "$work"
mkdir -m 700 "$work/runtime" "$work/config" "$work/data" "$work/cache" "$work/home"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log" >&2
  echo "session.sh: Xvfb did not start" >&2
  exit 1
fi

export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache HOME=$work/home
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export VEXO_A11Y_LAUNCHER=$launcher

# Inside the session: the launcher owns org.a11y.Bus once it is up; IsEnabled is what
# a desktop sets when the user turns a screen reader on.
dbus-run-session -- bash -c '
  "$VEXO_A11Y_LAUNCHER" --launch-immediately 2>/dev/null &
  launcher=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.05
  done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null || { echo "session.sh: no accessibility bus" >&2; exit 1; }
  "$@"
  status=$?
  kill $launcher 2>/dev/null
  wait $launcher 2>/dev/null
  exit $status
' session "$@"
