// The 24-bit top-down BMP of a symbol, without quiet zone, in the window's BmpStream.
#pragma once

#include <qrencode.h>

class TForm_QR;

// True when form->BmpStream holds the new BMP; false after a refusal already shown to the
// user (memory short, a module size below 1, or a picture too large for the BMP's fields).
bool WriteBMP(TForm_QR* form, const QRcode* symbol);
