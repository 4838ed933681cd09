#!/usr/bin/env bash
# End to end, the SVG export as a person meets it: generates a symbol, chooses "Archivo" >
# "Exportar a SVG 96 dpi", and in the real save dialog types a folder and a name in front of
# what the name box proposes ("*.svg"): the pattern that makes is no file's name, so the dialog
# stays. Then a whole name, which is a symbolic link to a file not made yet: the export writes
# the link's target and the link stays. "Salir" then asks nothing: the picture counts as saved.
#
#   export-svg.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

title_regex='^Klemvarto - Pixmarko \(Quick Response Code\)$'
dialog_regex='^(Save As|Guardar como)$'
out="$work/out"
mkdir -p "$out"
ln -s real.svg "$out/enlace.svg"

start_x --wm
start_program "$program"
window=$(find_window "$title_regex" 30)
[ -n "$window" ] || { alive "waiting for its window"; screenshot; fail "no main window within 30s"; }
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"

# The free-text box, then "Generar".
bounded 10 "clicking into the free-text box" xdotool mousemove --window "$window" 150 150 click 1
sleep 0.5
bounded 30 "typing the text" xdotool type --delay 25 -- "Hola SVG"
click_generar
[ "$(read_symbol_from_screen 15)" = "Hola SVG" ] || fail "no symbol reading \"Hola SVG\" on the screen"

# "Archivo": up from a fresh menu is "Salir", once more "Exportar a SVG 96 dpi".
from_archivo "$window" '"Exportar a SVG 96 dpi"' Up Up Return
dialog=$(find_window "$dialog_regex" 15)
[ -n "$dialog" ] || { screenshot; fail "no save dialog within 15s"; }
bounded 10 "focusing the dialog" xdotool windowactivate --sync "$dialog"
sleep 0.5

# In front of "*.svg": a pattern, which the dialog does not take as a name.
bounded 10 "going to the name's start" xdotool key Home
bounded 30 "typing in front of the proposed name" xdotool type --delay 25 -- "$out/plano"
bounded 10 "pressing Return" xdotool key Return
sleep 1
alive "after Return on a pattern"
[ -n "$(find_window "$dialog_regex" 2)" ] || { screenshot; fail "the dialog closed on the pattern"; }
[ -z "$(ls -A "$out" | grep -v '^enlace.svg$')" ] || fail "a file was made for the pattern: $(ls -A "$out")"

bounded 10 "selecting the name" xdotool key ctrl+a
bounded 30 "typing the link's name" xdotool type --delay 25 -- "$out/enlace.svg"
bounded 10 "pressing Return" xdotool key Return
deadline=$((SECONDS + 10))
until [ -s "$out/real.svg" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
[ -s "$out/real.svg" ] || { screenshot; fail "the link's target was not written within 10s"; }
[ -L "$out/enlace.svg" ] || fail "the link was replaced by a file"
head -c 5 "$out/real.svg" | grep -q '^<?xml' || fail "the target does not hold an SVG file"

# "Salir": the exported picture counts as saved, so no question, and the program ends.
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"
from_archivo "$window" '"Salir"' Up Return
expect_exit '"Salir"'
echo "ok: the SVG export wrote through the link chosen in the real dialog"
