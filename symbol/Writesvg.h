// The SVG writer and the hex colour parser.
#pragma once

#include <qrencode.h>
class TForm_QR;

// Reads "BBGGRR" (alpha set to 255) or "AABBGGRR" into rgba (R, G, B, A). Returns 0, or -1 for
// a refused text; a refused text may leave the components read so far stored.
int SetColorFromHex(TForm_QR* form, int rgba[4], const char* hex);

// Writes the symbol as an SVG file. Returns 0 when written and closed, -1 when there is no
// symbol or the file cannot be written (then nothing is left behind).
int WriteSVG(TForm_QR* form, const QRcode* symbol, const char* path);
