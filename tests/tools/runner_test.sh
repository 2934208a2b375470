#!/usr/bin/env bash
# The headless runner from outside: its trace replays exactly, the script's presses reach the
# match as the input devices would give them, bad scripts are refused, and a long scripted
# match still gives the committed golden trace.
#   runner_test.sh CASE RUNNER WORKDIR
# CASE is determinism, computer-press, press-only, script-errors, golden, or golden-update
# (rewrites tests/tools/golden/match_trace.txt from the current build; review the diff).
set -euo pipefail
case_name=$1
runner=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
golden_dir=$here/golden
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Field n (from 1) of the last line of a trace.
last_field() { tail -n 1 "$1" | cut -d' ' -f"$2"; }

case $case_name in
determinism)
  # The second run fills fresh memory with another byte: a read of anything not set first
  # shows as a difference.
  "$runner" --frames 900 --hash >"$work/first.txt"
  MALLOC_PERTURB_=165 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_fill_byte=165" \
    "$runner" --frames 900 --hash >"$work/second.txt"
  [ -s "$work/first.txt" ] || fail "no trace"
  cmp "$work/first.txt" "$work/second.txt" || fail "two demonstrations differ"
  lines=$(wc -l <"$work/first.txt")
  [ "$lines" -le 900 ] || fail "a demonstration ran $lines frames"
  [ "$(last_field "$work/first.txt" 2)" = 10 ] || fail "the demonstration did not end"
  if [ "$lines" -lt 900 ]; then
    # Only Game Set ends a demonstration early when nobody presses.
    grep -q '^[0-9]* 4 ' "$work/first.txt" || fail "ended at frame $lines without Game Set"
  fi
  ;;

computer-press)
  # Both sides are the computer's, yet a press in the script reaches the right record before
  # the computer player rewrites it, and ends the demonstration in that frame.
  "$runner" --frames 60 >"$work/plain.txt"
  printf '# the right side is the computer\n30-40 R POWER\n' >"$work/press.txt"
  "$runner" --frames 60 --script "$work/press.txt" >"$work/pressed.txt"
  [ "$(wc -l <"$work/pressed.txt")" = 30 ] || fail "the press did not end frame 30"
  [ "$(last_field "$work/pressed.txt" 2)" = 10 ] || fail "frame 30 is not Over"
  cmp <(head -n 29 "$work/plain.txt") <(head -n 29 "$work/pressed.txt") ||
    fail "the press changed the frames before it"
  ;;

press-only)
  # A two-player match to one point that nobody plays: it reaches Game Set and runs it out.
  args=(--left human --right human --points-to-win 1 --frames 5000)
  "$runner" "${args[@]}" >"$work/idle.txt"
  late=$(awk '$2 == 4 && $3 > 70 { print $1; exit }' "$work/idle.txt")
  [ -n "$late" ] || fail "the idle match never got past the first 70 frames of Game Set"
  [ "$(last_field "$work/idle.txt" 2)" = 10 ] || fail "the idle match did not end"
  # Power held from the first frame counts only there (in the opening, where nothing reads
  # it), so a hold through Game Set changes nothing ...
  printf '1-%s LR POWER\n' "$late" >"$work/held.txt"
  "$runner" "${args[@]}" --script "$work/held.txt" >"$work/held_trace.txt"
  cmp "$work/idle.txt" "$work/held_trace.txt" || fail "a held power button counted again"
  printf '%s L P\n' "$late" >"$work/fresh.txt"
  "$runner" "${args[@]}" --script "$work/fresh.txt" >"$work/fresh_trace.txt"
  # ... while a fresh press there ends Game Set at once; the step after it ends the match.
  [ "$(sed -n "${late}p" "$work/fresh_trace.txt" | cut -d' ' -f2)" = 10 ] ||
    fail "the press in frame $late did not end Game Set"
  [ "$(wc -l <"$work/fresh_trace.txt")" = $((late + 1)) ] || fail "the match did not end after it"
  ;;

script-errors)
  printf '1 L UP\n# fine\n3 L JUMP\n' >"$work/bad.txt"
  status=0
  "$runner" --frames 5 --script "$work/bad.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" = 2 ] || fail "a bad script gave exit $status"
  grep -q 'line 3' "$work/err.txt" || fail "the error does not name line 3: $(cat "$work/err.txt")"
  [ ! -s "$work/out.txt" ] || fail "a bad script still played frames"
  status=0
  "$runner" --frames 5 --script "$work/missing.txt" >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ] || fail "a missing script gave exit $status"
  status=0
  "$runner" --left robot >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ] || fail "a bad option gave exit $status"
  ;;

golden | golden-update)
  # A one-player match to seven points: the left puffin scripted, the right the computer's.
  args=(--left human --right cpu --points-to-win 7 --single-match --frames 20000 --hash
    --script "$golden_dir/match_script.txt")
  "$runner" "${args[@]}" >"$work/trace.txt"
  if [ "$case_name" = golden-update ]; then
    cp "$work/trace.txt" "$golden_dir/match_trace.txt"
    echo "wrote $golden_dir/match_trace.txt ($(wc -l <"$work/trace.txt") frames)"
    exit 0
  fi
  if ! diff -u "$golden_dir/match_trace.txt" "$work/trace.txt" >"$work/diff.txt"; then
    head -n 40 "$work/diff.txt" >&2
    fail "the trace differs from the golden one; if the change is meant, run" \
      "$0 golden-update $runner $work and review the diff"
  fi
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
