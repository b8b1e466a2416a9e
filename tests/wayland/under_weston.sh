#!/bin/sh
# The program natively on Wayland: Debian's weston, headless, on a runtime folder and socket of
# this test's own. ravnel-wayland-session drives the windows (the splash, OK, Add Files, a name,
# play, close) and says each step; weston's protocol log is the outside witness: every toplevel
# the program made, its app id and title, whether a buffer was committed to it (it mapped) and
# whether it was destroyed before the program ended. Skipped (77) where weston is not installed.
# Usage: under_weston.sh SESSION_DRIVER FIXTURE_MP3
set -u
driver=$1 fixture=$2
app_id=io.github.ravnel.Player
command -v weston >/dev/null || { echo "skipped: needs weston and its headless backend (Debian package weston)"; exit 77; }

work=$(mktemp -d /tmp/ravnel-wayland.XXXXXX)
weston_pid=""
finish() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
mkdir -m 700 "$work/run"
mkdir -p "$work/home/Music" "$work/config"
cp "$fixture" "$work/home/Music/wayland tone.mp3"

socket=ravnel-wayland-test
XDG_RUNTIME_DIR=$work/run weston --backend=headless-backend.so --socket=$socket --idle-time=0 \
  --debug --logger-scopes=log,proto --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston_pid=$!
for i in $(seq 100); do
  [ -S "$work/run/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { echo "weston did not start:"; cat "$work/weston.out" "$work/weston.log"; exit 1; }
  sleep 0.1
done
[ -S "$work/run/$socket" ] || { echo "weston made no socket in 10 s"; exit 1; }

# A headless weston has no seat, and Qt 6.4's Wayland text input then dies on the first key the
# driver types (it asks the missing seat for its text input); the compose input context, Qt's own
# and always there, takes keys without a seat.
(cd "$work" && env -u DISPLAY QT_IM_MODULE=compose HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
  WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" PULSE_SERVER="unix:$work/no-sound-server" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  timeout 90 "$driver" "wayland tone.mp3") >"$work/session.out" 2>"$work/session.err"
status=$?
kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
weston_pid=""

echo "-- the program said:"
cat "$work/session.out"
[ -s "$work/session.err" ] && { echo "-- on stderr:"; cat "$work/session.err"; }

# Requests only (rq), per client; object ids are reused once destroyed, so the maps follow them.
awk '
  / rq / && /\]\[proto\] client / {
    client = $4
    msg = $0; sub(/.* rq /, "", msg)
    obj = msg; sub(/\..*/, "", obj)
    method = msg; sub(/^[^.(]*\./, "", method); sub(/\(.*/, "", method)
    args = msg; sub(/^[^(]*\(/, "", args); sub(/\)$/, "", args)
    key = client " " obj
    if (method == "get_xdg_surface") {
      split(args, a, ", "); x = a[1]; sub(/^new id /, "", x); surface_of[client " " x] = a[2]
    } else if (method == "get_toplevel") {
      t = args; sub(/^new id /, "", t); n++; toplevel[client " " t] = n; owner[n] = client
      on[n] = client " " surface_of[key]; shown_on[on[n]] = n
    } else if (method == "set_app_id" && key in toplevel) {
      app[toplevel[key]] = args
    } else if (method == "set_max_size" && key in toplevel) {
      size[toplevel[key]] = args; sub(/, /, "x", size[toplevel[key]])
    } else if (method == "set_title" && key in toplevel) {
      title[toplevel[key]] = args
    } else if (method == "attach" && key in shown_on) {
      if (args !~ /^nil/) buffer[shown_on[key]] = 1
    } else if (method == "commit" && key in shown_on) {
      if (buffer[shown_on[key]]) mapped[shown_on[key]] = 1
    } else if (method == "destroy" && key in toplevel) {
      t = toplevel[key]; destroyed[t] = 1; delete shown_on[on[t]]; delete toplevel[key]
    }
  }
  END {
    for (t = 1; t <= n; t++)
      printf "toplevel %d (client %s): %s, app id %s, title %s, %s, %s\n", t, owner[t], size[t], app[t] == "" ? "(none)" : app[t],
             title[t] == "" ? "(none)" : title[t], mapped[t] ? "mapped" : "never mapped",
             destroyed[t] ? "destroyed" : "left open"
  }' "$work/weston.log" >"$work/toplevels"
echo "-- weston saw:"
cat "$work/toplevels"

failed=0
fail() { echo "FAILED: $*"; failed=1; }
[ "$status" -eq 0 ] || fail "the program ended with status $status"
for step in "platform: wayland, app id: $app_id" "splash: mapped" "main window: mapped" "add files: 1 playlist row" \
            "play: at" "closed: the event loop returned 0"; do
  grep -q "^$step" "$work/session.out" || fail "the program never said: $step"
done
[ "$(wc -l <"$work/toplevels")" -ge 2 ] || fail "weston saw fewer than two toplevels (the splash, then the main window)"
[ "$(cut -d' ' -f4 "$work/toplevels" | sort -u | wc -l)" -le 1 ] || fail "the toplevels came from more than one client"
grep -v -q "app id \"$app_id\"," "$work/toplevels" && fail "a toplevel has another app id than $app_id"
grep -q "never mapped" "$work/toplevels" && fail "a toplevel never mapped"
grep -q "left open" "$work/toplevels" && fail "a toplevel was left open when the program ended"
# The window sizes tell the two apart (both fixed, so min = max = the size the program reports).
splash=$(sed -n 's/^splash: mapped, \([0-9]*x[0-9]*\),.*/\1/p' "$work/session.out")
main=$(sed -n 's/^main window: mapped, \([0-9]*x[0-9]*\),.*/\1/p' "$work/session.out")
first=$(sed -n '1s/^toplevel 1 ([^)]*): \([0-9]*x[0-9]*\),.*/\1/p' "$work/toplevels")
last=$(sed -n '$s/^toplevel [0-9]* ([^)]*): \([0-9]*x[0-9]*\),.*/\1/p' "$work/toplevels")
[ -n "$splash" ] && [ "$first" = "$splash" ] || fail "weston's first toplevel is $first, not the splash ($splash)"
[ -n "$main" ] && [ "$last" = "$main" ] || fail "weston's last toplevel is $last, not the main window ($main)"
[ -s "$work/sound.raw" ] || fail "no sound reached SDL's disk output"
echo "-- sound written: $(wc -c <"$work/sound.raw") bytes"
exit $failed
