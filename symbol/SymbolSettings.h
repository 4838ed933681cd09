// What the writers (BMP, SVG) take from the window's settings: a plain value, so that they and
// their tests need no window. The writers' window entry points fill it with SettingsOf.
#pragma once

class TForm_QR;

struct SymbolSettings {
  int moduleSize = 0;           // pixels per module, as ModuleSize
  int margin = 0;               // quiet zone in modules, as Margen
  int dpi = 0;                  // the SVG's print resolution, as Dpi
  int symbolColor[4] = {};      // R, G, B, A, as ColorSimboloRGBA
  int backgroundColor[4] = {};  // as ColorFondoRGBA
};

// The window's current five settings.
SymbolSettings SettingsOf(const TForm_QR& form);
