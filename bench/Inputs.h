// The texts every benchmark and every whole-process comparison uses, and the settings they are
// encoded with: module size 6, margin 4.
#pragma once

#include <qrencode.h>

#include <string>

namespace bench {

constexpr int kModuleSize = 6;
constexpr int kMargin = 4;

struct Input {
  const char* name;
  std::string utf8;
  int levelIndex;  // ComboBox1: 0 "Bajo", 1 "Medio", 2 "Alto", 3 "Mejor"
  int version;     // what the encoder gives for it
};

// Repeats the phrase up to exactly size bytes, cut at a character boundary and padded with
// blanks so that no UTF-8 sequence is split.
inline std::string Fill(const std::string& phrase, std::size_t size) {
  std::string text;
  while (text.size() < size) text += phrase;
  text.resize(size);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
  while (text.size() < size) text += ' ';
  return text;
}

// "HELLO" at the window's default level "Medio": version 1.
inline Input Hello() { return {"hello", "HELLO", 1, 1}; }

// 2900 bytes of ASCII prose at "Bajo": version 40, 177 modules a side.
inline Input Ascii2900() {
  return {"ascii2900",
          Fill("El veloz murcielago hindu comia feliz cardillo y kiwi; la cigena tocaba el "
               "saxofon detras del palenque de paja, a las 7:45 de la tarde. ",
               2900),
          0, 40};
}

// 1200 bytes of UTF-8 full of accented letters at "Mejor": version 39.
inline Input Accented1200() {
  return {"accented1200",
          Fill("Canción añeja: el pingüino Ñandú comió piñón y jamón en Mérida; "
               "ÁÉÍÓÚ áéíóú ñÑ üÜ. ",
               1200),
          3, 39};
}

inline QRecLevel Level(const Input& input) { return static_cast<QRecLevel>(input.levelIndex); }

// The encoder alone, as the window calls it: the reference of most measurements.
inline QRcode* Encode(const Input& input) {
  return QRcode_encodeString(input.utf8.c_str(), 0, Level(input), QR_MODE_8, 1);
}

}  // namespace bench

namespace bench {

// Prose at the window's default level "Medio" that fills version 10 (213 bytes) or 40 (2331
// bytes) in 8-bit mode; HELLO is its version 1.
inline Input MediumFilling(int version) {
  if (version == 1) return {"v1", "HELLO", 1, 1};
  const std::size_t size = version == 10 ? 213 : 2331;
  return {version == 10 ? "v10" : "v40",
          Fill("El veloz murcielago hindu comia feliz cardillo y kiwi; la ", size), 1, version};
}

}  // namespace bench
