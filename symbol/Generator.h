// The generation of the shown symbol from the main window's inputs.
#pragma once

#include <qrencode.h>

class TForm_QR;

// Composes the text of the active content page, encodes it with the window's level, renders
// it and shows it with its quiet zone. Refusals (empty or too long free text, a module size
// below 1, a negative margin, a picture too large to show) and encoder failures are shown here
// and end normally, leaving the previous picture; an all-empty business card stops silently.
// Other failures (for instance std::range_error "bad conversion") pass to the caller. The
// cursor is the same afterwards as before.
void GenerateSymbol(TForm_QR* form);

// Refuses, with a message, a module size, a margin or a symbol that cannot give a picture (a
// module size below 1, a negative margin, a picture too large to show); true when acceptable.
// The SVG export refuses the same settings with the same messages.
bool PictureSizeAcceptable(TForm_QR* form, const QRcode& symbol);

// Centres Image1 in ScrollBox1 (top first, then left); a picture larger than the box goes to
// its top-left corner.
void CenterPicture(TForm_QR* form);
