#!/usr/bin/env bash
# End to end, the program as a person starts it from a shell with "ulimit -f 50": after
# "Generar", "Guardar como..." over an earlier BMP (its copy passes the limit) and onto a FIFO
# whose reader stops after 10 bytes ("head -c 10"). Each ends in the box "Error al guardar el
# archivo." and the program goes on: the limit and the broken pipe do not end it. The earlier
# file keeps its bytes, nothing is left beside it, and "Salir" still asks about the unsaved
# picture.
#
#   save-when-the-system-says-no.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"
need_tools prlimit head

out="$work/out"
mkdir -p "$out"
printf 'the earlier file' >"$out/imagen.bmp"
mkfifo "$out/tubo.bmp"

start_x --wm
start_program "$program"
# ulimit -f 50, for the program alone (the screenshots here are larger).
bounded 10 "limiting the program's file size" prlimit --pid "$app_pid" --fsize=51200
main_window
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"

# A symbol whose BMP outgrows both the limit and a pipe's buffer.
text="Pixmarko guarda lo que tiene, aunque el sistema diga que no: 0123456789 0123456789"
click 150 150 "into the free-text box"
sleep 0.5
type_text "$text"
click_generar
expect_symbol "$text" "\"Generar\" before the saves"

# "Guardar como..." onto an existing name: the dialog's question answered "Sí" (Alt+S), then
# the program's error box, answered with Return.
save_over() {
  local what=$1 box
  bounded 10 "focusing the window" xdotool windowactivate --sync "$window"
  save_as "$2"
  wait_windows_above 2 "the question whether to replace $what"
  bounded 10 "answering \"Sí\" (Alt+S)" xdotool key alt+s
  box=$(find_window '^Error al guardar el archivo\.$' 15)
  [ -n "$box" ] || { screenshot; alive "saving $what"; fail "no box \"Error al guardar el archivo.\" within 15s of saving $what"; }
  alive "after the box for $what"
  bounded 10 "focusing the box" xdotool windowactivate --sync "$box"
  bounded 10 "closing the box" xdotool key Return
  sleep 0.5
  alive "after closing the box for $what"
}

save_over "the earlier BMP past the file-size limit" "$out/imagen.bmp"
[ "$(cat "$out/imagen.bmp")" = "the earlier file" ] || fail "the earlier file lost its bytes"

head -c 10 "$out/tubo.bmp" >/dev/null &
reader=$!
save_over "the FIFO whose reader stops early" "$out/tubo.bmp"
wait "$reader"
[ -p "$out/tubo.bmp" ] || fail "the FIFO is no longer a FIFO"

[ "$(ls -A "$out" | tr '\n' ' ')" = "imagen.bmp tubo.bmp " ] || fail "something was left beside the files: $(ls -A "$out")"

# "Salir": the picture is still unsaved, so the question; "No" ends the program.
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"
quit_answering_no
echo "ok: a file-size limit and a broken pipe ended in a box, the program went on, nothing was lost"
