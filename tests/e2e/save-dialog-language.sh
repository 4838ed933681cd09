#!/usr/bin/env bash
# End to end under a Spanish desktop: after "Generar", "Archivo" > "Guardar como..." opens the
# toolkit's save dialog in Spanish ("Guardar como", its button "&Guardar" answers Alt+G), the
# dialog carries the program's icon, and the picture is written where the person typed; saving
# again under that name asks in Spanish ("&Sí" answers Alt+S); the colour swatch opens the
# colour dialog as "Selecciona color".
#
#   save-dialog-language.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"

start_x --wm
start_program "$program"

main_window
# A window's icon: width and height, then the pixels, of each size it offers.
has_icon() { timeout 10 xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | grep -Eq '^_NET_WM_ICON = [1-9][0-9]*, [1-9]'; }
has_icon "$window" || fail "the main window carries no icon"

# The free-text box, "Generar" and "Archivo", as a person finds them.
bounded 10 "clicking into the free-text box" xdotool mousemove --window "$window" 150 150 click 1
sleep 0.5
bounded 20 "typing" xdotool type --delay 25 -- "Hola"
click_generar
[ -n "$(read_symbol_from_screen 15)" ] || fail "no symbol on the screen within 15s of \"Generar\""

# The save dialog carries the program's icon too.
dialog_has_icon() { has_icon "$1" || { screenshot; fail "the save dialog carries no icon"; }; }

target="$work/simbolo.png"
save_as "$target" dialog_has_icon
deadline=$((SECONDS + 10))
until [ -s "$target" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { screenshot; fail "no picture at $target 10s after Alt+G: the dialog has no \"Guardar\" button"; }
  alive "while saving"
  sleep 0.2
done
[ "$(head -c 8 "$target" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$target is not a PNG file"

# The same name again: the question whether to replace it, answered "Sí" with its access key.
touch -d '2001-01-01' "$target"
save_as "$target" dialog_has_icon
wait_windows_above 2 "the question whether to replace the file"
bounded 10 "answering \"Sí\" (Alt+S)" xdotool key alt+s
deadline=$((SECONDS + 10))
until [ "$(stat -c %Y "$target")" != "$(date -d 2001-01-01 +%s)" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { screenshot; fail "the picture was not replaced 10s after Alt+S: the question has no \"Sí\""; }
  alive "while replacing"
  sleep 0.2
done

# "Propiedades", then the background swatch beside "Fondo".
bounded 10 "showing \"Propiedades\"" xdotool mousemove --window "$window" 165 30 click 1
sleep 0.5
bounded 10 "clicking the background swatch" xdotool mousemove --window "$window" 100 227 click 1
colours=$(find_window '^Selecciona color$' 15)
[ -n "$colours" ] || { screenshot; alive "waiting for the colour dialog"; fail "no colour dialog titled \"Selecciona color\" within 15s"; }
has_icon "$colours" || { screenshot; fail "the colour dialog carries no icon"; }
echo "ok: the save dialog, its question and the colour dialog spoke Spanish"
