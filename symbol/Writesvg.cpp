// The SVG writer (its bytes come from symbol/SvgLinesFast.cpp) and the hex colour parser.
#include "symbol/Writesvg.h"

#include <qrencode.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "mainwindow/UPpal.h"
#include "platform/FileReplace.h"
#include "symbol/Generator.h"
#include "symbol/SvgLinesFast.h"

int SetColorFromHex(TForm_QR*, int rgba[4], const char* hex) {
  // %x stores through unsigned int*; the elements are ints of the same size.
  auto* element = reinterpret_cast<unsigned int*>(rgba);
  const int n = static_cast<int>(std::strlen(hex));
  int consumed = n;
  if (n == 6) {
    int read = std::sscanf(hex, "%02x%02x%02x%n", &element[2], &element[1], &element[0],
                           &consumed);
    if (read >= 3 && consumed == 6) {
      rgba[3] = 255;
      return 0;
    }
  } else if (n == 8) {
    int read = std::sscanf(hex, "%02x%02x%02x%02x%n", &element[3], &element[2], &element[1],
                           &element[0], &consumed);
    if (read >= 4 && consumed == 8) return 0;
  }
  return -1;
}

int WriteSVG(TForm_QR* form, const QRcode* symbol, const char* path) {
  if (symbol == nullptr) return -1;
  form->ModuleSize = StrToIntDef(form->Edit1->Text(), 3);
  // Settings the picture refuses would give a broken file (wrapped coordinates, a view box
  // smaller than the symbol).
  if (!PictureSizeAcceptable(form, *symbol)) return kSvgRefused;
  const SvgBytes svg = FastSvg(SettingsOf(*form), *symbol);
  const int error = ReplaceFileContents(path, svg.data.get(), svg.size);
  if (error == 0) return 0;
  errno = error;
  return -1;
}
