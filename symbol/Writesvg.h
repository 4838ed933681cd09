// The SVG writer and the hex colour parser.
#pragma once

#include <qrencode.h>

class TForm_QR;

// The encoder's home page, named in the SVG's comment line beside the maker's web address
// (kMakerWebAddress, mainwindow/WebLinks.h).
inline constexpr const char* kEncoderHomePage = "https://fukuchi.org/works/qrencode/";

// Reads "BBGGRR" (alpha set to 255) or "AABBGGRR" into rgba (R, G, B, A) with sscanf. Returns
// 0, or -1 for a refused text; a refused text of six or eight characters may leave the
// components read so far stored (alpha untouched), any other length changes nothing.
int SetColorFromHex(TForm_QR* form, int rgba[4], const char* hex);

// What WriteSVG returns when the settings were refused and the refusal already shown.
inline constexpr int kSvgRefused = -2;

// Stores Edit1's module size (3 when not a whole number) in form->ModuleSize, refuses with the
// picture's own message a module size or margin that the picture refuses, then writes the
// symbol as an SVG file at path (the system's bytes of the name), with the same bytes under
// every locale, through ReplaceFileContents (platform/FileReplace.h). Returns 0 when written;
// kSvgRefused after a refusal; -1 when there is no symbol (then ModuleSize is untouched) or the
// file cannot be written (then errno tells why). Exceptions of the edit box pass on.
int WriteSVG(TForm_QR* form, const QRcode* symbol, const char* path);
