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

program=${1:?program path}
text=${2?text to type}
failure_dir=${3:-}
source "$(dirname "$0")/session.sh"

title='Klemvarto - Pixmarko (Quick Response Code)'
title_regex='^Klemvarto - Pixmarko \(Quick Response Code\)$'
question_regex='^Pixmarko$'

start_x
map_letters "$text"

# --- The program, as a person starts it under a Spanish desktop ---------------------------------
start_program "$program"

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

decoded=$(read_symbol_from_screen 15)
[ -n "$decoded" ] || fail "no QR Code symbol found on the screen within 15s of pressing \"Generar\""
[ "$decoded" = "$text" ] || fail "the symbol reads \"$decoded\", expected \"$text\""

# --- "Archivo" > "Salir", then "No" to the question ---------------------------------------------
bounded 10 "opening the \"Archivo\" menu" xdotool mousemove --window "$window" "$menu_x" "$menu_y" click 1
# The open menu is one more visible window of the program's; keys sent before it is up go to
# the memo instead.
wait_windows_above 1 "the \"Archivo\" menu"
# Up from a freshly opened menu selects its last item, "Salir".
bounded 10 "choosing \"Salir\"" xdotool key Up Return

question=$(find_window "$question_regex" 15)
[ -n "$question" ] || { screenshot; alive "waiting for the close question"; fail "no close question (a window titled \"Pixmarko\") within 15s of \"Salir\""; }
bounded 10 "focusing the question" xdotool windowfocus --sync "$question"
bounded 10 "answering \"No\"" xdotool key alt+n

expect_exit 'answering "No"'
echo "ok: \"$text\" went through the window and came back from the screen"
