// Helpers of the symbol tests: hand-made symbols, the BMP writer without a window, and the main
// window of every window test.
#pragma once

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "symbol/SymbolSettings.h"
#include "symbol/WriteBMP.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedPrompter.h"

// A symbol built by hand: rows of '#' (dark, byte 0x01) and '.' (light, 0x00), or raw bytes.
struct HandSymbol {
  std::vector<unsigned char> bytes;
  QRcode code{};

  explicit HandSymbol(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      for (char c : row) bytes.push_back(c == '#' ? 0x01 : 0x00);
    }
    Init(static_cast<int>(rows.size()));
  }
  HandSymbol(int width, std::vector<unsigned char> raw) : bytes(std::move(raw)) {
    bytes.resize(static_cast<std::size_t>(width) * width, 0x00);
    Init(width);
  }
  // data points into bytes: never copied.
  HandSymbol(const HandSymbol&) = delete;
  HandSymbol& operator=(const HandSymbol&) = delete;

  // An all-light symbol of the given width.
  static HandSymbol Light(int width) { return HandSymbol(width, {}); }

 private:
  void Init(int width) {
    code.version = 1;
    code.width = width;
    code.data = bytes.data();
  }
};

// The BMP writer alone: the settings it is given (black on white, module size 1) and the
// stream it writes into. The one box it can show goes to the scripted answerer.
class BmpWriterTest : public testing::Test {
 protected:
  ~BmpWriterTest() override { delete stream; }

  bool Write(const HandSymbol& symbol) { return WriteBMP(settings, symbol.code, stream); }

  ScriptedPrompter prompter;
  SymbolSettings settings{.moduleSize = 1,
                          .margin = 0,
                          .dpi = 96,
                          .symbolColor = {0, 0, 0, 255},
                          .backgroundColor = {255, 255, 255, 255}};
  TMemoryStream* stream = nullptr;
};
