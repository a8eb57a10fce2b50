# Shared by the install and package tests: failing with a message, a scratch directory removed at
# the end, and playing the installed demo story in a private X server.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A scratch directory for the test, removed when the script ends, with every process the test
# started in the background.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-install-test-XXXXXX")
background_pids=()
cleanup() {
  # The latest first (the program before its X server); asked to end, so that the server
  # removes its lock file, and killed when it does not.
  local i pid
  for ((i = ${#background_pids[@]} - 1; i >= 0; i--)); do
    pid=${background_pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in {1..20}; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Runs a command with a clean desktop environment whose data and configuration live in the
# scratch directory, and whose system data is only the prefix given (so that only what was
# installed there can answer).
in_desktop() {
  local share=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CONFIG_HOME="$scratch/home/config" XDG_CONFIG_DIRS="$scratch/home/no-config" \
    XDG_DATA_DIRS="$share" "$@"
}

# The red, green and blue of one pixel of a picture, as "r g b".
pixel() {
  local f='int(255*p{'"$2,$3"'}.'
  convert "$1" -format "%[fx:${f}r+0.5)] %[fx:${f}g+0.5)] %[fx:${f}b+0.5)]" info:
}

# True when the pixel is the demo's dark dialog box (its colour laid over the sky).
is_dialog_box() {
  local r g b
  read -r r g b < <(pixel "$@")
  [[ $r -lt 64 && $g -lt 64 && $b -lt 80 && $b -gt $r ]]
}

# True when the dialog box at the pixel is darkened by an overlay.
is_darkened() {
  local r g b
  read -r r g b < <(pixel "$@")
  [[ $r -lt 30 && $g -lt 30 && $b -lt 40 ]]
}

# play_first_block QUILLON DEMO_QLX: starts QUILLON on the demo story in its own X server (with
# the reader's data directory in the scratch directory), takes New on the title menu and waits
# until the first block's dialog box shows, then closes the window, leaves without saving and
# checks that the program ended with status 0 and wrote nothing on standard error.
play_first_block() {
  local quillon=$1 story=$2 run="$scratch/play"
  mkdir -p "$run/home"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -noreset -nolisten tcp 3>"$run/display" 2>/dev/null &
  background_pids+=($!)
  local tries=0
  until [[ -s "$run/display" ]]; do
    ((++tries < 100)) || fail "Xvfb did not start"
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$run/display")"
  # The pointer stays in a corner no window covers, so it selects nothing.
  xdotool mousemove 1599 999
  (cd "$run" && exec env -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy HOME="$run/home" \
    XDG_DATA_HOME="$run/home/data" "$quillon" "$story" 2>"$run/err.txt") &
  local pid=$!
  background_pids+=($pid)
  local window=""
  tries=0
  until [[ -n $window ]]; do
    ((++tries < 200)) || fail "no window: $(cat "$run/err.txt")"
    kill -0 "$pid" 2>/dev/null || fail "quillon ended: $(cat "$run/err.txt")"
    sleep 0.1
    window=$(xdotool search --onlyvisible --name '^Quillon$' 2>/dev/null | head -n1 || true)
  done
  xdotool windowfocus --sync "$window"
  sleep 0.2 # past the short time in which a newly focused window ignores keys
  # The title screen shows the pier where the dialog box will be.
  import -window "$window" "$run/title.png"
  ! is_dialog_box "$run/title.png" 200 560 || fail "a dialog box on the title screen"
  xdotool key Right # New
  tries=0
  until import -window "$window" "$run/shot.png" && is_dialog_box "$run/shot.png" 200 560 &&
    is_dialog_box "$run/shot.png" 1100 540; do
    ((++tries < 100)) || fail "the first block did not show"
    sleep 0.2
  done
  # Reading is progress: a close request asks first, over the darkened scene; Down, Right
  # leaves without saving.
  kill -TERM "$pid"
  tries=0
  until import -window "$window" "$run/shot.png" && is_darkened "$run/shot.png" 200 560; do
    ((++tries < 100)) || fail "no question about the unsaved progress"
    sleep 0.1
  done
  xdotool key Down
  xdotool key Right
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    ((++tries < 100)) || fail "quillon did not end"
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  [[ $status -eq 0 ]] || fail "quillon ended with status $status"
  [[ ! -s "$run/err.txt" ]] || fail "quillon wrote: $(cat "$run/err.txt")"
  [[ -z $(ls -A "$run/home") ]] || fail "quillon wrote into the reader's home: $(find "$run/home")"
  unset DISPLAY
}
