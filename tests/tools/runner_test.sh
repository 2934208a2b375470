#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The headless runner from outside: its trace replays exactly, the script's presses reach the
# match as the input devices would give them, bad scripts are refused, two runners playing
# online print the one-machine trace, and a long scripted match still gives the committed golden
# trace.
#   runner_test.sh CASE RUNNER WORKDIR
# CASE is determinism, computer-press, press-only, script-errors, menu-commands, replay, online,
# link-NAME (one simulated link, see below), golden, or update (rewrites the golden traces in tests/golden from this build; review the diff).
set -euo pipefail
case_name=$1
runner=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
golden_dir=$here/../golden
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
  "$runner" --frames 900 --single-match --hash >"$work/first.txt"
  MALLOC_PERTURB_=165 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_fill_byte=165" \
    "$runner" --frames 900 --single-match --hash >"$work/second.txt"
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

levels)
  # Two levels named: a match to its end, no demonstration, the same every run.
  "$runner" --left cpu:hard --right cpu:beginner --points-to-win 5 --single-match \
    >"$work/first.txt"
  "$runner" --left cpu:hard --right cpu:beginner --points-to-win 5 --single-match \
    >"$work/second.txt"
  cmp "$work/first.txt" "$work/second.txt" || fail "two matches of the same levels differ"
  [ "$(wc -l <"$work/first.txt")" -gt 900 ] || fail "the match stopped as a demonstration would"
  [ "$(last_field "$work/first.txt" 4) $(last_field "$work/first.txt" 2)" = "5 10" ] ||
    fail "hard did not win to 5 against beginner: $(tail -n 1 "$work/first.txt")"
  ;;

computer-press)
  # Both sides are the computer's, yet a press in the script reaches the right record before
  # the computer player rewrites it, and ends the demonstration in that frame.
  "$runner" --frames 60 --single-match >"$work/plain.txt"
  printf '# the right side is the computer\n30-40 R POWER\n' >"$work/press.txt"
  "$runner" --frames 60 --single-match --script "$work/press.txt" >"$work/pressed.txt"
  [ "$(wc -l <"$work/pressed.txt")" = 30 ] || fail "the press did not end frame 30"
  [ "$(last_field "$work/pressed.txt" 2)" = 10 ] || fail "frame 30 is not Over"
  cmp <(head -n 29 "$work/plain.txt") <(head -n 29 "$work/pressed.txt") ||
    fail "the press changed the frames before it"
  ;;

press-only)
  # A two-player match to one point that nobody plays: it reaches Game Set and runs it out.
  args=(--left human --right human --points-to-win 1 --frames 5000 --single-match)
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
  for bad in "--left robot" "--left cpu:expert --single-match" \
    "--from-start --left human --frames 5" "--hash"; do
    status=0
    # shellcheck disable=SC2086
    "$runner" $bad >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ] || fail "'$bad' gave exit $status"
  done
  ;;

menu-commands)
  # A one-player match from start-up, its points chosen on the title; a points command while
  # the match runs is ignored.
  printf '5 points 5\n10 L P\n12 L P\n14 L P\n200 points 10\n' >"$work/first.txt"
  "$runner" --from-start --single-match --frames 5000 --script "$work/first.txt" >"$work/a.txt"
  [ "$(awk '$2 == 0' "$work/a.txt" | wc -l)" -gt 0 ] || fail "no match started"
  best=$(awk '{ if ($4 > m) m = $4; if ($5 > m) m = $5 } END { print m }' "$work/a.txt")
  [ "$best" = 5 ] || fail "the match ran to $best points, not 5"
  # A restart in the middle of it goes back to the title at once and gives the points
  # commands back; the next match then runs to the new points.
  cp "$work/first.txt" "$work/second.txt"
  printf '300 restart\n301 points 10\n310 L P\n312 L P\n314 L P\n' >>"$work/second.txt"
  "$runner" --from-start --single-match --frames 9000 --script "$work/second.txt" >"$work/b.txt"
  [ "$(sed -n 299p "$work/b.txt" | cut -d' ' -f2)" != -1 ] || fail "no match ran at frame 299"
  [ "$(sed -n 300p "$work/b.txt" | cut -d' ' -f2)" = -1 ] || fail "frame 300 is no title frame"
  best=$(awk '$1 > 300 { if ($4 > m) m = $4; if ($5 > m) m = $5 } END { print m }' "$work/b.txt")
  [ "$best" = 10 ] || fail "the match after the restart ran to $best points, not 10"
  [ "$(last_field "$work/b.txt" 2)" = 10 ] || fail "the second match did not end"
  # Speed commands run through the window's own command code: they change the step of the
  # virtual clock from their frame on (50 ms slow, 33 fast, 40 medium) and nothing the game
  # does. The left player never moves, so points come; each adds six slow frames' 200 ms.
  printf '1 speed slow\n51 speed fast\n' >"$work/speeds.txt"
  "$runner" --frames 300 --left human --game-time >"$work/medium.txt" 2>"$work/medium.err"
  "$runner" --frames 300 --left human --game-time --script "$work/speeds.txt" \
    >"$work/speeds.out" 2>"$work/speeds.err"
  cmp "$work/medium.txt" "$work/speeds.out" || fail "a speed command changed the game"
  game_time() { sed -n 's/.*game time \([0-9]*\) ms$/\1/p' "$1"; }
  medium=$(game_time "$work/medium.err")
  speeds=$(game_time "$work/speeds.err")
  if [ -z "$medium" ] || [ -z "$speeds" ]; then fail "no game time: $(cat "$work/medium.err")"; fi
  waits=$((medium - 300 * 40))
  if [ "$waits" -le 0 ] || [ $((waits % 1200)) != 0 ]; then
    fail "waits of $waits ms after the points"
  fi
  [ $((speeds - medium)) = $((50 * 10 - 250 * 7)) ] ||
    fail "the speeds took $speeds ms against $medium at medium"
  ;;

replay)
  # A run recorded as a replay plays back to the same trace, pictures included, and stops after
  # its last tick; --frames cuts it shorter.
  args=(--from-start --title-fields --hash)
  "$runner" "${args[@]}" --frames 700 --script "$golden_dir/start_script.txt" \
    --record "$work/run.pvr" >"$work/recorded.txt"
  [ -s "$work/run.pvr" ] || fail "no replay written"
  if compgen -G "$work/*tmp*" >/dev/null; then fail "a temporary file was left beside the replay"; fi
  "$runner" --replay "$work/run.pvr" --title-fields --hash >"$work/replayed.txt"
  cmp "$work/recorded.txt" "$work/replayed.txt" || fail "the replay plays another game"
  "$runner" --replay "$work/run.pvr" --title-fields --hash --frames 50 >"$work/short.txt"
  cmp "$work/short.txt" <(head -n 50 "$work/recorded.txt") || fail "--frames 50 of a replay"
  # The README's demonstration still plays: a one-player match won five to nothing, then the
  # title.
  "$runner" --replay "$here/../../docs/demo.pvr" >"$work/demo.txt"
  [ "$(awk '$2 == 10 && $4 == 5 && $5 == 0' "$work/demo.txt" | wc -l)" -gt 0 ] ||
    fail "docs/demo.pvr no longer plays its match to five"
  [ "$(last_field "$work/demo.txt" 2)" = -1 ] || fail "docs/demo.pvr does not end on the title"
  # The README's demonstration: nobody touches anything, so the title starts the computer's
  # match after its 302 idle frames, which ends 900 frames later, back on the title.
  "$runner" --replay "$here/../../docs/demonstration.pvr" >"$work/demonstration.txt"
  [ "$(awk '$2 != -1' "$work/demonstration.txt" | head -n 1 | cut -d' ' -f1)" = 468 ] ||
    fail "docs/demonstration.pvr does not start its demonstration at frame 468"
  [ "$(awk '$2 == 10' "$work/demonstration.txt" | cut -d' ' -f1)" = 1368 ] ||
    fail "docs/demonstration.pvr does not end its demonstration 900 frames later"
  [ "$(last_field "$work/demonstration.txt" 2)" = -1 ] ||
    fail "docs/demonstration.pvr does not end on the title"
  # Refused files: one line naming the trouble, exit 2, no frame played.
  size=$(stat -c %s "$work/run.pvr")
  head -c $((size - 3)) "$work/run.pvr" >"$work/truncated.pvr"
  # The format version is the word after the eight-byte magic.
  { head -c 8 "$work/run.pvr"; printf '\x07\x00\x00\x00'; tail -c +13 "$work/run.pvr"; } \
    >"$work/version.pvr"
  for bad in truncated:truncated version:version missing:"cannot read"; do
    name=${bad%%:*}
    status=0
    "$runner" --replay "$work/$name.pvr" >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" = 2 ] || fail "the $name replay gave exit $status"
    [ ! -s "$work/out.txt" ] || fail "the $name replay still played frames"
    [ "$(wc -l <"$work/err.txt")" = 1 ] || fail "the $name replay: $(cat "$work/err.txt")"
    grep -q "${bad#*:}" "$work/err.txt" || fail "the $name replay: $(cat "$work/err.txt")"
  done
  ;;

online | link-*)
  # Two runners on 127.0.0.1 play one game from start-up, each with its own side's script:
  # the joiner moves the title's cursor to two players, the host confirms, and both play.
  # Over every link both print the same confirmed lines, pictures included, and they are the
  # lines of one machine running both scripts merged. Each link-* case is one simulated link
  # (its conditions on both copies' sends); online runs three short ones and the refusals.
  printf '1 L P\n3 L P\n8 L P\n30-70 L LEFT\n75 L P\n80-120 L RIGHT+UP\n130 L P\n' \
    >"$work/host.txt"
  printf '150-190 L LEFT\n200 L UP+P\n210-260 L RIGHT\n270 L P\n' >>"$work/host.txt"
  printf '4-6 R DOWN\n40-60 R RIGHT\n65 R UP\n70 R P\n90-140 R LEFT\n141 R P\n' >"$work/join.txt"
  printf '160-200 R RIGHT+UP\n205 R P\n220-250 R LEFT\n255 R P\n290 R P\n' >>"$work/join.txt"
  frames=300
  trace_args=(--frames "$frames" --title-fields --hash)
  cat "$work/host.txt" "$work/join.txt" >"$work/both.txt"
  "$runner" --from-start --script "$work/both.txt" "${trace_args[@]}" >"$work/one.txt"
  [ "$(awk '$2 >= 0' "$work/one.txt" | wc -l)" -gt 200 ] || fail "no match in the merged run"

  # The host's port and code, once its standard error ($1) names them (a loaded machine with a
  # sanitizer may take a minute to start the host).
  host_named() {
    local named=''
    for _ in $(seq 1200); do
      # The line may be half written yet: only a whole one names both.
      named=$(sed -n 's/.*waiting on port \([0-9]\{1,5\}\), code \([A-Z0-9]\{6\}\)$/\1 \2/p' "$1")
      if [ -n "$named" ]; then
        read -r port code <<<"$named"
        return 0
      fi
      sleep 0.05
    done
    return 1
  }
  # Processor time (user and system, in clock ticks) process $1 has used so far.
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

  # One pair in the background: the host on a free port, named on its standard error. With
  # PV_CPU_WINDOW="FROM TO" (seconds after the host's start), each copy's processor use in
  # that stretch is written to $dir/cpu as "host join" in hundredths of a core.
  play_pair() {
    local name=$1
    shift
    local dir=$work/$name port='' code=''
    mkdir -p "$dir"
    local host_record=() join_record=()
    if [ -n "${PV_RECORD:-}" ]; then
      host_record=(--record "$dir/host.pvr") join_record=(--record "$dir/join.pvr")
    fi
    # Emptied here, not by the background copy's redirection: a run before left its port there.
    : >"$dir/host.err"
    "$runner" --host 0 --script "$work/host.txt" "${trace_args[@]}" "${host_record[@]}" "$@" \
      >"$dir/host.txt" 2>"$dir/host.err" &
    local host_pid=$! join_pid=
    local join_status=0 host_status=0
    if host_named "$dir/host.err"; then
      "$runner" --join "127.0.0.1:$port" --code "$code" --script "$work/join.txt" \
        "${trace_args[@]}" "${join_record[@]}" "$@" >"$dir/join.txt" 2>"$dir/join.err" &
      join_pid=$!
      if [ -n "${PV_CPU_WINDOW:-}" ]; then
        read -r from to <<<"$PV_CPU_WINDOW"
        sleep "$from"
        local h0 j0 h1 j1
        h0=$(cpu_ticks "$host_pid") j0=$(cpu_ticks "$join_pid")
        sleep "$((to - from))"
        h1=$(cpu_ticks "$host_pid") j1=$(cpu_ticks "$join_pid")
        echo "$(((h1 - h0) / (to - from))) $(((j1 - j0) / (to - from)))" >"$dir/cpu"
      fi
      wait "$join_pid" || join_status=$?
    else
      join_status=9
    fi
    # A host whose joiner failed to start would wait for ever.
    [ "$join_status" = 0 ] || kill "$host_pid" 2>/dev/null || true
    wait "$host_pid" || host_status=$?
    echo "$host_status $join_status" >"$dir/status"
  }
  check_pair() {
    local name=$1 dir=$work/$1
    [ "$(cat "$dir/status")" = "0 0" ] ||
      fail "$name: exit $(cat "$dir/status"): $(cat "$dir/host.err" "$dir/join.err" 2>/dev/null)"
    cmp "$dir/host.txt" "$dir/join.txt" || fail "$name: the two copies printed other lines"
    cmp "$work/one.txt" "$dir/host.txt" || fail "$name: online is not the one-machine game"
    echo "$name: host: $(tail -n 2 "$dir/host.err" | tr "\n" " ")"
    echo "$name: joiner: $(tail -n 2 "$dir/join.err" | tr "\n" " ")"
  }

  if [ "$case_name" != online ]; then
    case $case_name in
    link-0)
      # Both copies record the match too.
      link=()
      export PV_RECORD=1
      ;;
    link-30) link=(--net-delay 30) ;;
    link-80) link=(--net-delay 80 --net-jitter 20) ;;
    link-150) link=(--net-delay 150 --net-jitter 40 --net-loss 5) ;;
    link-250) link=(--net-delay 250) ;;
    link-reorder) link=(--net-delay 40 --net-jitter 40 --net-loss 10) ;;
    link-outage-3s) link=(--net-delay 30 --net-outage 6000:3000) ;;
    link-outage-15s) link=(--net-delay 30 --net-outage 6000:15000) ;;
    link-narrow)
      # 24 kbit/s, and 6 s in which neither hears the other: both wait, resting.
      link=(--net-rate 24000 --net-delay 30 --net-outage 6000:6000)
      export PV_CPU_WINDOW="7 11"
      ;;
    *) fail "unknown link $case_name" ;;
    esac
    play_pair "$case_name" "${link[@]}"
    check_pair "$case_name"
    if [ -n "${PV_RECORD:-}" ]; then
      # Each recording is an ordinary replay of the confirmed ticks: the same file on both
      # sides, played offline to the one machine's lines.
      dir=$work/$case_name
      cmp "$dir/host.pvr" "$dir/join.pvr" || fail "the two copies recorded other replays"
      "$runner" --replay "$dir/host.pvr" --title-fields --hash >"$dir/replayed.txt"
      cmp "$work/one.txt" "$dir/replayed.txt" || fail "the online recording replays otherwise"
    fi
    if [ "$case_name" = link-narrow ]; then
      read -r host_cpu join_cpu <"$work/$case_name/cpu"
      # A copy that spins takes a whole core; a sanitizer's build does the same rest slower, so
      # it has a wider bound (PV_CPU_BOUND) that still tells resting from spinning.
      bound=${PV_CPU_BOUND:-5}
      echo "waiting over 24 kbit/s: host ${host_cpu} %, joiner ${join_cpu} % of a core (bound ${bound} %)"
      if [ "$host_cpu" -ge "$bound" ] || [ "$join_cpu" -ge "$bound" ]; then
        fail "waiting copies used ${host_cpu} % and ${join_cpu} % of a core"
      fi
    fi
    echo "ok: $case_name"
    exit 0
  fi

  "$runner" --from-start --script "$work/host.txt" "${trace_args[@]}" >"$work/host_only.txt"
  cmp -s "$work/one.txt" "$work/host_only.txt" && fail "the joiner's script changes nothing"
  # One pair at a time: three pairs at once on two cores under a sanitizer starve a copy long
  # enough for its peer to call it silent.
  play_pair plain
  play_pair delayed --net-delay 60 --net-jitter 20
  play_pair lossy --net-loss 10
  for name in plain delayed lossy; do
    check_pair "$name"
  done
  # Over the delayed link the copies had to go back and put predictions right.
  grep -q 'rollbacks [1-9]' "$work/delayed/host.err" ||
    fail "no rollback over the delayed link: $(cat "$work/delayed/host.err")"
  grep -q 'rollbacks [1-9]' "$work/delayed/join.err" ||
    fail "no rollback over the delayed link: $(cat "$work/delayed/join.err")"

  # A joiner with other settings and one with the wrong code are turned away with the reason
  # and print no line; the host goes on waiting and plays the invited joiner that comes next.
  : >"$work/refused_host.err"
  "$runner" --host 0 --frames 50 >"$work/refused_host.txt" 2>"$work/refused_host.err" &
  host_pid=$!
  host_named "$work/refused_host.err" || fail "the host named no port"
  wrong=AAAAAA
  [ "$code" != "$wrong" ] || wrong=BBBBBB
  for knock in "points:--code $code --points-to-win 5" "code:--code $wrong"; do
    status=0
    # shellcheck disable=SC2086
    "$runner" --join "127.0.0.1:$port" --frames 50 ${knock#*:} >"$work/refused.txt" \
      2>"$work/refused.err" || status=$?
    [ "$status" = 1 ] || fail "a joiner's ${knock%%:*} refused: exit $status"
    grep -q "${knock%%:*}" "$work/refused.err" || fail "the refusal: $(cat "$work/refused.err")"
    [ ! -s "$work/refused.txt" ] || fail "a refused joiner printed lines"
  done
  kill -0 "$host_pid" 2>/dev/null || fail "a refused joiner ended the host"
  status=0
  "$runner" --join "127.0.0.1:$port" --code "${code,,}" --frames 50 >"$work/invited.txt" \
    2>"$work/invited.err" || status=$?
  [ "$status" = 0 ] || kill "$host_pid" 2>/dev/null || true
  host_status=0
  wait "$host_pid" || host_status=$?
  [ "$status $host_status" = "0 0" ] || fail "the invited joiner: exit $status and $host_status"
  cmp "$work/invited.txt" "$work/refused_host.txt" || fail "the invited game differs"
  for bad in "--host --join 127.0.0.1 --frames 5" "--net-loss 10 --frames 5" \
    "--host 70000 --frames 5" "--join 127.0.0.1" "--host --left human --frames 5" \
    "--host --code K3F9QX --frames 5" "--join 127.0.0.1 --code K3F9 --frames 5" \
    "--host --net-rate 10 --frames 5" "--host --net-outage 5 --frames 5"; do
    status=0
    # shellcheck disable=SC2086
    "$runner" $bad >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ] || fail "'$bad' gave exit $status"
  done
  ;;

golden | update)
  # A one-player match to seven points, the left puffin scripted and the right the computer's;
  # a run from start-up through the title, a short match and back to the title; and a game the
  # program recorded: the title at the fast speed and ten points, a one-player match with a
  # point each way, a restart, then five points and the medium speed. The replay file stays as
  # it was recorded (by the program test: PV_KEEP_REPLAY=tests/golden/replay_game.pvr
  # build/tests/app/app_replay_program); only its trace is rewritten by update.
  match_args=(--left human --right cpu --points-to-win 7 --single-match --frames 20000 --hash
    --script "$golden_dir/match_script.txt")
  start_args=(--from-start --frames 1000 --title-fields --hash
    --script "$golden_dir/start_script.txt")
  "$runner" "${match_args[@]}" >"$work/match_trace.txt"
  "$runner" "${start_args[@]}" >"$work/start_trace.txt"
  "$runner" --replay "$golden_dir/replay_game.pvr" --title-fields --hash >"$work/replay_trace.txt"
  for name in match start replay; do
    if [ "$case_name" = update ]; then
      cp "$work/${name}_trace.txt" "$golden_dir/${name}_trace.txt"
      echo "wrote $golden_dir/${name}_trace.txt ($(wc -l <"$work/${name}_trace.txt") frames)"
    elif ! diff -u "$golden_dir/${name}_trace.txt" "$work/${name}_trace.txt" >"$work/diff.txt"; then
      head -n 40 "$work/diff.txt" >&2
      fail "the $name trace differs from the golden one; if the change is meant, run" \
        "$0 update $runner $work and review the diff"
    fi
  done
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
