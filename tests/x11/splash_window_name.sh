#!/bin/sh
# On a real X server the splash window has no name for window lists: Qt would give an untitled
# window the application's name. Skipped (77) where Xvfb or the X utilities are not installed.
# Usage: splash_window_name.sh PLAYER
set -u
player=$1
for tool in Xvfb xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool (Debian packages xvfb, x11-utils)"; exit 77; }
done
work=$(mktemp -d /tmp/ravnel-x11.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat >"$work/check" <<'CHECK'
#!/bin/sh
# Runs inside Xvfb: starts the player, finds its splash window and reads its names.
work=$1 player=$2
HOME=$work XDG_RUNTIME_DIR=$work DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus QT_QPA_PLATFORM=xcb \
  SDL_AUDIODRIVER=dummy "$player" >"$work/player.log" 2>&1 &
pid=$!
splash=""
for i in $(seq 100); do
  for window in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    if xprop -id "$window" WM_CLASS 2>/dev/null | grep -q ravnel && xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q UTILITY; then
      splash=$window
    fi
  done
  [ -n "$splash" ] && break
  sleep 0.1
done
status=0
if [ -z "$splash" ]; then
  echo "no splash window appeared"; cat "$work/player.log"; status=1
else
  sleep 0.5  # let the player finish showing it
  for name in _NET_WM_NAME WM_NAME; do
    value=$(xprop -id "$splash" "$name")
    echo "$value"
    case "$value" in
      *"= "|*"not found.") ;;
      *) echo "the splash window is named: $value"; status=1 ;;
    esac
  done
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
CHECK
# Xvfb names the display it took once it is ready for clients: parallel runs never reach for
# the same number, as xvfb-run -a can.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
read -r display <"$work/display"
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=":$display" sh "$work/check" "$work" "$player"
