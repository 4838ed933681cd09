#!/usr/bin/env bash
# End to end, as a person uses the program: starts the built program (no scripted answerer) in
# a real X server of its own under a Spanish locale, finds its window by its title, checks its
# size, types a text into the free-text box, presses "Generar", photographs the screen and reads
# the symbol back with a real QR decoder, then chooses "Archivo" > "Salir", answers "No" to the
# question about the unsaved picture and checks that the program has ended.
#
#   generate-and-read-back.sh PROGRAM TEXT [FAILURE_DIR]
#
# Every wait is bounded; a failure says what went wrong and leaves the last screenshot and the
# program's output in FAILURE_DIR (when given).
set -uo pipefail
# The script walks the text letter by letter, whatever locale ctest runs in.
export LC_ALL=C.UTF-8

program=${1:?program path}
text=${2?text to type}
failure_dir=${3:-}

title='Klemvarto - Pixmarko (Quick Response Code)'
title_regex='^Klemvarto - Pixmarko \(Quick Response Code\)$'
question_regex='^Pixmarko$'

# A failure folder of an earlier run would only mislead.
[ -z "$failure_dir" ] || rm -rf "$failure_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmarko-e2e-XXXXXX") || exit 1
xvfb_pid=""
app_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null
    for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$failure_dir" ]; then
    mkdir -p "$failure_dir"
    [ -f "$work/screen.png" ] && cp "$work/screen.png" "$failure_dir/screen.png"
    [ -f "$work/program.log" ] && cp "$work/program.log" "$failure_dir/program.log"
    echo "      (last screenshot and program output in $failure_dir)" >&2
  fi
  if [ -s "$work/program.log" ]; then
    echo "--- program output ---" >&2
    tail -n 20 "$work/program.log" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool xmodmap xwininfo import zbarimg timeout; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
[ -x "$program" ] || fail "no program at $program"
locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$' || fail "the es_ES.UTF-8 locale is missing (scripts/install-deps makes it)"

# Runs a command with a time limit; on timeout or failure reports what it was waiting for.
bounded() {
  local seconds=$1 what=$2
  shift 2
  timeout "$seconds" "$@" || fail "$what (gave up after ${seconds}s or the command failed: $*)"
}

# The program must still be running at every step until we close it.
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended unexpectedly ($1)"; }

screenshot() { timeout 20 import -window root "$work/screen.png" 2>>"$work/x.log"; }

# How many windows of the program are shown (Qt marks each, its menus too, with its pid).
visible_windows() { timeout 10 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }

# Prints the first visible window whose title matches, polling until SECONDS have passed.
# "xdotool search --sync" is not used: it gives up at once on an X error, which it gets when
# a window (a closing menu, say) goes away while it walks the window tree.
find_window() {
  local regex=$1 seconds=$2 found deadline=$((SECONDS + $2))
  while :; do
    found=$(timeout 10 xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# --- A real X server on a free display, reachable only with our cookie -------------------------
# An authority entry for any display number (the number is known only once Xvfb has chosen it).
cookie=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
{
  printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  printf '%b' "$(printf '%s' "$cookie" | sed 's/../\\x&/g')"
} >"$work/Xauthority"
# -noreset keeps the keyboard map below when no client is connected.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp -auth "$work/Xauthority" \
  3>"$work/display" >"$work/x.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/x.log")"
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$work/display")
[ -n "$display" ] || fail "Xvfb chose no display within 10s"
export DISPLAY=":$display" XAUTHORITY="$work/Xauthority"

# Every letter of the text that the keyboard map lacks gets a key of its own. Without one,
# xdotool binds a spare key for each such letter and takes it back right after the key press,
# and a busy program may read the press after the key is gone (the letter is then lost).
free_keys=($(xmodmap -pke | awk 'NF == 3 { print $2 }'))
declare -A mapped=()
next=0
for ((i = 0; i < ${#text}; i++)); do
  letter=${text:i:1}
  code=$(printf '%d' "'$letter")
  [ "$code" -lt 128 ] || [ -n "${mapped[$letter]:-}" ] || {
    # Keep the last spare key for xdotool itself.
    [ "$next" -lt $((${#free_keys[@]} - 1)) ] || fail "no spare key left for \"$letter\""
    bounded 10 "giving \"$letter\" a key" xmodmap -e "keycode ${free_keys[$next]} = $(printf 'U%04X' "$code")"
    mapped[$letter]=${free_keys[$next]}
    next=$((next + 1))
  }
done

# --- The program, as a person starts it under a Spanish desktop ---------------------------------
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
env -u LC_ALL -u LANGUAGE -u LC_MESSAGES -u QT_QPA_PLATFORM \
  LANG=es_ES.UTF-8 XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
  "$program" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(find_window "$title_regex" 30)
[ -n "$window" ] || { alive "waiting for its window"; screenshot; fail "no window titled \"$title\" within 30s"; }
alive "after its window appeared"

# Outer size: without a window manager there is no frame, so the X window is the whole window.
geometry=$(bounded 10 "reading the window's geometry" xwininfo -id "$window")
width=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
[ "$width" = 810 ] && [ "$height" = 554 ] || { screenshot; fail "window is ${width}x${height}, expected 810x554"; }

# --- Type the text and press "Generar" ----------------------------------------------------------
# Places inside the window. The free-text box fills the "Texto libre" page on the left.
# "Generar" is designed at 10, 440 (96 x 26) in a client area 495 high and anchored to the
# bottom left, so its centre stays 42 above the window's bottom edge whatever its height. The
# "Archivo" menu is the first on the menu bar.
memo_x=150 memo_y=150
button_x=58 button_y=$((height - (495 - 440) + 13))
menu_x=25 menu_y=10

bounded 10 "clicking into the free-text box" xdotool mousemove --window "$window" "$memo_x" "$memo_y" click 1
sleep 0.5
bounded 120 "typing the text" xdotool type --delay 25 -- "$text"
alive "after typing"
bounded 10 "clicking \"Generar\"" xdotool mousemove --window "$window" "$button_x" "$button_y" click 1

decoded=""
deadline=$((SECONDS + 15))
while [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.5
  alive "after \"Generar\""
  screenshot || continue
  decoded=$(timeout 20 zbarimg --raw -q -Sbinary "$work/screen.png" 2>/dev/null) && [ -n "$decoded" ] && break
done
[ -n "$decoded" ] || fail "no QR Code symbol found on the screen within 15s of pressing \"Generar\""
[ "$decoded" = "$text" ] || fail "the symbol reads \"$decoded\", expected \"$text\""

# --- "Archivo" > "Salir", then "No" to the question ---------------------------------------------
bounded 10 "opening the \"Archivo\" menu" xdotool mousemove --window "$window" "$menu_x" "$menu_y" click 1
# The open menu is one more visible window of the program's; keys sent before it is up go to
# the memo instead.
deadline=$((SECONDS + 10))
until [ "$(visible_windows)" -gt 1 ]; do
  [ "$SECONDS" -lt "$deadline" ] || { screenshot; fail "the \"Archivo\" menu did not open within 10s"; }
  sleep 0.1
done
sleep 0.2
# Up from a freshly opened menu selects its last item, "Salir".
bounded 10 "choosing \"Salir\"" xdotool key Up Return

question=$(find_window "$question_regex" 15)
[ -n "$question" ] || { screenshot; alive "waiting for the close question"; fail "no close question (a window titled \"Pixmarko\") within 15s of \"Salir\""; }
bounded 10 "focusing the question" xdotool windowfocus --sync "$question"
bounded 10 "answering \"No\"" xdotool key alt+n

deadline=$((SECONDS + 15))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$app_pid" 2>/dev/null; do sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  screenshot
  fail "the program is still running 15s after answering \"No\""
fi
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "ok: \"$text\" went through the window and came back from the screen"
