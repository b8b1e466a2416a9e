#!/bin/sh
# On a real X server the splash window has no name for window lists: Qt would give an untitled
# window the application's name. Skipped (77) where Xvfb or the X utilities are not installed.
# Usage: splash_window_name.sh PLAYER
set -u
player=$1
for tool in xvfb-run xprop xwininfo; do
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
  # The player clears the names as it shows the window, before the window is mapped: once the X
  # server shows it mapped, the names are what the player left.
  mapped=""
  for i in $(seq 100); do
    xwininfo -id "$splash" 2>/dev/null | grep -q "Map State: IsViewable" && { mapped=yes; break; }
    sleep 0.1
  done
  [ -n "$mapped" ] || { echo "the splash window was never mapped"; cat "$work/player.log"; status=1; }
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
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$work/check" "$work" "$player"
