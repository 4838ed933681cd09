// Helpers of the symbol tests: hand-made symbols, and the main window of every window test.
#pragma once

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/MainWindowFixture.h"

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

