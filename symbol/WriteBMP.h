// The 24-bit top-down BMP of a symbol, without quiet zone, in the window's BmpStream.
#pragma once

#include <qrencode.h>

#include "symbol/SymbolSettings.h"

class TForm_QR;
class TMemoryStream;

// True when form->BmpStream holds the new BMP; false after a refusal already shown to the
// user (memory short, a module size below 1, or a picture too large for the BMP's fields).
// Defined beside SettingsOf (symbol/SymbolSettings.cpp).
bool WriteBMP(TForm_QR* form, const QRcode* symbol);

// The same from the settings' module size and colours, into stream: a stream (owned) of the
// very size needed is painted over; otherwise a new one replaces it once complete, and after a
// refusal the stream is as it was.
bool WriteBMP(const SymbolSettings& settings, const QRcode& symbol, TMemoryStream*& stream);
