#!/bin/bash
# The real program. Without a display it says why on one line of standard error and exits 0.
# Under a private Xvfb server its window shows the preview caption and a picture, a video driver
# that cannot start is named in the message, and SIGINT, SIGTERM and SIGHUP (the terminal
# closing) each end it cleanly with exit code 0.
#
# usage: program_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- No display: one line on stderr, nothing on stdout, exit code 0.
check_no_display() {  # label, expected text of the line, env arguments...
  local label=$1 expected=$2
  shift 2
  env "$@" timeout 20 "$program" >"$out/stdout" 2>"$out/stderr"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc"
  [ -s "$out/stdout" ] && fail "$label: wrote to stdout: $(head -c 200 "$out/stdout")"
  local lines
  lines=$(wc -l <"$out/stderr")
  [ "$lines" -eq 1 ] || fail "$label: $lines lines on stderr: $(head -c 400 "$out/stderr")"
  grep -q '^puffin-volley: ..' "$out/stderr" || fail "$label: no reason given: $(cat "$out/stderr")"
  grep -qF -- "$expected" "$out/stderr" || fail "$label: the line does not say \"$expected\""
  echo "$label: $(cat "$out/stderr")"
}
check_no_display "no DISPLAY" "DISPLAY is not set" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER

# ---- The real window.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  check_no_display "unknown video driver" '"no-such-driver"' SDL_VIDEODRIVER=no-such-driver
  echo "SKIP: Xvfb or xdotool is not installed; the no-display checks ran"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
fi
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  sleep 0.05
done
[ -s "$out/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$out/display")
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
# A display that works, but a video driver that does not exist: the line names the driver, not
# the display.
check_no_display "unknown video driver" '"no-such-driver"' SDL_VIDEODRIVER=no-such-driver
grep -q "cannot open the display" "$out/stderr" && fail "a display that works is blamed"

for signal in TERM INT HUP; do
  # A directory without a "bgm" file, so the built-in tune plays. A shell starts background
  # commands with SIGINT ignored, and an ignored signal stays ignored; the player's terminal
  # delivers it.
  (cd "$out" && exec env --default-signal=INT,TERM,HUP "$program") >"$out/stdout" 2>"$out/stderr" &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --name 'Puffin Volley' 2>/dev/null | head -n1)
  if [ -z "$window" ]; then
    fail "SIG$signal run: no window"
  else
    sleep 1.5  # the picture fades in
    name=$(xdotool getwindowname "$window")
    case $name in
      *preview*) ;;
      *) fail "the caption does not say it is a preview: $name" ;;
    esac
    if command -v import >/dev/null; then
      import -window root "$out/sig$signal.png"
      colours=$(convert "$out/sig$signal.png" -format '%k' info:)
      [ "$colours" -gt 16 ] || fail "SIG$signal run: the screen shows $colours colours"
    fi
  fi
  kill -"$signal" "$program_pid"
  rc=
  for _ in $(seq 100); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      rc=$?
      break
    fi
    sleep 0.05
  done
  if [ -z "$rc" ]; then
    fail "SIG$signal did not end the program within 5 s"
  elif [ "$rc" -ne 0 ]; then
    fail "SIG$signal: exit code $rc"
  fi
  [ -s "$out/stderr" ] && fail "SIG$signal run wrote to stderr: $(head -c 400 "$out/stderr")"
  program_pid=
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
