#!/usr/bin/env bash
# End to end, the browse dialog's grid as it stands on the screen: over twelve stored data sets,
# "Ver datos guardados" shows rows of height 24 and columns of widths 148, 93, 293 and 147 with
# the 1-pixel grid line after each, so the lines found in a screenshot stand 25 pixels apart
# down the grid and 149, 94 and 294 pixels apart across it, in the header as in the rows; the
# header row is a row like the others, and eight rows show whole below it.
#
#   browse-grid-lines.sh PROGRAM [FAILURE_DIR]
set -uo pipefail

program=${1:?program path}
failure_dir=${2:-}
source "$(dirname "$0")/session.sh"
need_tools python3

for i in $(seq -w 1 12); do
  echo "INSERT INTO DATOS_SIMBOLO VALUES ('n$i', 0, 'c$i', 45000.5, 16777215, 0, 1, 6, 4);"
done | make_database

start_x --wm
start_program "$program"
main_window
bounded 10 "focusing the window" xdotool windowactivate --sync "$window"
from_archivo "$window" '"Ver datos guardados"' Right Right Return
dialog=$(find_window '^Datos$' 15) || { screenshot; fail "no browse dialog within 15s"; }
bounded 10 "focusing the dialog" xdotool windowactivate --sync "$dialog"
sleep 0.8

geometry=$(bounded 10 "reading the dialog's geometry" xwininfo -id "$dialog")
dialog_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
dialog_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
# The grid stands at 0, 34 in the dialog's client area, 691 x 249.
grid_x=$dialog_x grid_y=$((dialog_y + 34))

# Prints the offsets from the grid's top left of its horizontal lines (down a column of pixels
# at X, beside the short names) and of its vertical lines (along a row of pixels at Y, the top
# pixel of a cell, above its text). A line pixel is the grey of the lines, neither the white of
# a cell, the light gradient of the header, nor the dark of the highlighted row; the frame's
# pixels at the grid's edges are left out.
lines() {
  bounded 20 "taking a screenshot" import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "691x249+$grid_x+$grid_y" +repage -colorspace Gray -depth 8 "$work/grid.pgm" ||
    fail "could not cut the grid out of the screenshot"
  python3 - "$work/grid.pgm" "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# Binary PGM: magic, width, height, maxval, then one byte a pixel.
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels, width, height = data[pos + 1:], int(fields[1]), int(fields[2])
at = lambda x, y: pixels[y * width + x]
line = lambda value: 150 < value < 225
x, y = int(sys.argv[2]), int(sys.argv[3])
# Across: up to the vertical scroll bar, which covers the fourth column's line.
print(" ".join(str(v) for v in range(1, height - 1) if line(at(x, v))))
print(" ".join(str(u) for u in range(1, 650) if line(at(u, y))))
PY
}

# The grid's frame takes its first pixel; then each row, the header included, is 24 high with
# its line after it, and each column likewise 148, 93 and 293 wide.
want_cols="149 243 537"

# As opened, the last row is the selected one and the grid has scrolled to show it whole at
# the bottom: below the header's line, the lines stand on the same pitch, counted up from it.
out=$(lines 140 3) || fail "could not read the grid's lines (as opened)"
rows=($(sed -n 1p <<<"$out"))
[ "${rows[0]:-}" = 25 ] || fail "as opened: the header's line stands at ${rows[0]:-none}, expected 25"
for ((i = 2; i < ${#rows[@]}; i++)); do
  [ $((rows[i] - rows[i - 1])) = 25 ] || fail "as opened: the row lines stand at ${rows[*]}, not 25 apart"
done
[ "${#rows[@]}" -ge 8 ] || fail "as opened: only ${#rows[@]} lines show: ${rows[*]}"
cols=$(sed -n 2p <<<"$out")
[ "$cols" = "$want_cols" ] || fail "as opened: the header's column lines stand at $cols, expected $want_cols"

# At the top of the list: eight whole rows below the header, then part of a ninth.
bounded 10 "pressing ctrl+Home" xdotool key ctrl+Home
sleep 0.8
out=$(lines 140 51) || fail "could not read the grid's lines (at the top)"
rows=$(sed -n 1p <<<"$out") cols=$(sed -n 2p <<<"$out")
[ "$rows" = "25 50 75 100 125 150 175 200 225" ] ||
  fail "at the top: the row lines stand at $rows, expected 25 50 75 100 125 150 175 200 225"
[ "$cols" = "$want_cols" ] || fail "at the top: the column lines stand at $cols, expected $want_cols"

echo "ok: the grid's lines stand 25 pixels apart down and 149, 94, 294 across"
