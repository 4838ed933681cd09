// The generation of the shown symbol from the main window's inputs.
#pragma once

#include <qrencode.h>

#include <cstddef>

class TForm_QR;

// The most characters any symbol holds: 7089 digits, at version 40 and level "Bajo". Each
// UTF-16 code unit is at least one byte in UTF-8, so a business-card text of more code units
// than this cannot fit a symbol, whatever it holds.
constexpr std::size_t kCardLimit = 7089;

// Composes the text of the active content page, encodes it with the window's level, renders
// it and shows it with its quiet zone. Refusals (empty or too long free text, a business card
// too long for any symbol, a module size below 1, a negative margin, a picture too large to
// show) and encoder failures are shown here and end normally, leaving the previous picture;
// an all-empty business card stops silently. A card's length is taken field by field before
// anything is joined or converted, so a refused card costs time and memory in proportion to it.
// Other failures (for instance std::range_error "bad conversion") pass to the caller. The
// cursor is the same afterwards as before.
void GenerateSymbol(TForm_QR* form);

// Refuses a business card of more than kCardLimit UTF-16 code units (its ten values and the
// nine line feeds between them) with the free text's kind of length message, naming
// kCardLimit; true when the card may go on to the encoder.
bool CardLengthAcceptable(std::size_t units);

// Refuses, with a message, a module size, a margin or a symbol that cannot give a picture (a
// module size below 1, a negative margin, a picture too large to show); true when acceptable.
// The SVG export refuses the same settings with the same messages.
bool PictureSizeAcceptable(TForm_QR* form, const QRcode& symbol);

// Centres Image1 in ScrollBox1 (top first, then left); a picture larger than the box goes to
// its top-left corner.
void CenterPicture(TForm_QR* form);
