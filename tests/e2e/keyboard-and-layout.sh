#!/usr/bin/env bash
# End to end, as a person uses the window with mouse and keyboard under a window manager:
#  1. types a text with a no-break space into the free-text box, presses Tab and then Space:
#     Tab leaves the box for "Generar" (no tab typed, no stop on the picture's scroll box), and
#     the symbol read from the screen holds the bytes 78 C2 A0 79;
#  2. Alt+E and "a" show the business card; clicks each of the ten fields (found on the screen
#     as the white boxes they are), types a value into each, presses "Generar" and reads the ten
#     values joined by line feeds back from the screen;
#  3. saves the card as a data set, opens the browse dialog and walks it with Tab: the search
#     box, then "Eliminar" (its question shows), then "Cancelar";
#  4. Alt+Y and "a" open the About box: its description wraps inside its 286 px box, and the
#     box keeps its size when asked to grow;
#  5. Alt+A opens "Archivo", "s" chooses "Salir", "No" to the question ends the program.
#
#   keyboard-and-layout.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

nbsp=$'\u00a0'
free_text="x${nbsp}y"
card=("Norte S.A." "http://norte.example" "Ana" "Pérez Núñez" "Calle Mayor 1" "2º B"
      "28001" "555 123 456" "600 111 222" "ana@norte.example")
data_set="Tarjeta de Ana"

start_x --wm
map_letters "$free_text${card[*]}$data_set"
start_program "$program"

main_window
geometry=$(bounded 10 "reading the window's geometry" xwininfo -id "$window")
win_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
win_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
# "Generar" is designed at 10, 440 (96 x 26) in a client area 495 high, anchored bottom left.
button_x=58 button_y=$((height - (495 - 440) + 13))

# Prints the rows (relative to TOP) of the screenshot's box LEFT,TOP,WIDTH x HEIGHT that hold
# a dark pixel (text).
dark_rows() {
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $3 < 110 { print $2 }' | sort -nu
}

# --- 1. The free text: a no-break space, then Tab and Space ------------------------------------
click 150 150 "into the free-text box"
sleep 0.3
type_text "$free_text"
keys Tab space
expect_symbol "$free_text" "Tab then Space after typing into the free-text box"
[ "$(printf '%s' "$free_text" | od -An -tx1 | tr -d ' ')" = 78c2a079 ] || fail "the test's own text is wrong"

# --- 2. The business card, field by field -------------------------------------------------------
choose e a
sleep 0.5
screenshot || fail "no screenshot"
# A column through the middle of the fields: each field is a run of white pixels down it.
column=$(convert "$work/screen.png" -crop "1x${height}+$((win_x + 200))+${win_y}" +repage -depth 8 txt:- |
  awk -F'[,: ]+' 'NR > 1 { print $2, ($0 ~ /#FFFFFF/) }')
centres=($(awk '$2 == 1 { if (!run) start = $1; run++ } $2 == 0 { if (run >= 12) print start + int(run / 2); run = 0 }' <<<"$column"))
[ "${#centres[@]}" = 10 ] || fail "the card page shows ${#centres[@]} fields, expected 10"
for i in "${!card[@]}"; do
  click 200 "${centres[$i]}" "card field $((i + 1))"
  sleep 0.2
  type_text "${card[$i]}"
done
click "$button_x" "$button_y" "\"Generar\""
joined=$(printf '%s\n' "${card[@]}")
expect_symbol "$joined" "the business card"

# --- 3. Save it, then walk the browse dialog with Tab ---------------------------------------------
choose b g
save=$(find_window '^Elija un nombre para este conjunto de datos: $' 15) || { screenshot; fail "no save dialog"; }
# The name box stands in the group box at 6, 6, at 58, 13 (143 x 21).
bounded 10 "clicking the name box" xdotool mousemove --window "$save" 100 30 click 1
type_text "$data_set"
keys Return
wait_closed '^Elija un nombre' "the save dialog stays open after Return"
choose b v
find_window '^Datos$' 15 >/dev/null || { screenshot; fail "no browse dialog"; }
sleep 0.3
# From the grid: the search box, then "Eliminar", whose question names the data set.
keys Tab
type_text "Ana"
keys Tab space
question=$(find_window '^Eliminar$' 10) || { screenshot; fail "Tab, typing, Tab and Space in the browse dialog did not reach \"Eliminar\""; }
bounded 10 "focusing the question" xdotool windowfocus --sync "$question"
keys alt+n
sleep 0.3
keys Tab space
wait_closed '^Datos$' "the next Tab and Space did not reach \"Cancelar\""

# --- 4. The About box ----------------------------------------------------------------------------
choose y a
about=$(find_window '^Acerca de Pixmarko Klemvarto$' 15) || { screenshot; fail "no About box"; }
sleep 0.5
screenshot || fail "no screenshot"
geometry=$(bounded 10 "reading the About box's geometry" xwininfo -id "$about")
about_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
about_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
# The description stands at 32, 144 (286 x 39) on the panel at 13, 8 (361 wide).
box_x=$((about_x + 45)) box_y=$((about_y + 152))
rows=($(dark_rows "$box_x" "$box_y" 286 39))
lines=$(printf '%s\n' "${rows[@]}" | awk 'NR > 1 && $1 > last + 1 { n++ } { last = $1 } END { print n + 1 }')
[ "${#rows[@]}" -gt 0 ] && [ "$lines" = 2 ] || fail "the description shows in ${lines:-0} lines inside its box, expected 2"
beside=$(dark_rows "$((box_x + 286))" "$box_y" 40 39 | wc -l)
[ "$beside" = 0 ] || fail "the description runs past its 286 px box"
xdotool windowsize "$about" 600 400 2>/dev/null
sleep 0.5
size=$(xwininfo -id "$about" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 385x254 ] || fail "the About box was resized to $size"
keys Return
wait_closed '^Acerca de' "Return did not close the About box"

# --- 5. Alt+A, "s" for "Salir", "No" to the question ------------------------------------------
quit_answering_no
echo "ok: keyboard, card fields, browse dialog, About box and menus work as a person uses them"
