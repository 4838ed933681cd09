// Helpers of the symbol tests: hand-made symbols and a real main window with a scripted
// answerer.
#pragma once

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/UPpal.h"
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

// The scripted answerer that also notes the mouse cursor while each box is shown.
class CursorNotingPrompter : public ScriptedPrompter {
 public:
  int ShowBox(BoxKind kind, HWND owner, const UnicodeString& text, const UnicodeString& caption,
              UINT flags) override {
    cursorsAtBoxes.push_back(Screen->Cursor());
    return ScriptedPrompter::ShowBox(kind, owner, text, caption, flags);
  }
  std::vector<TCursor> cursorsAtBoxes;
};

// A fresh main window for each test, built as the program builds it, with every box answered
// and recorded.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { form = new TForm_QR(Application); }
  void TearDown() override { delete form; }

  CursorNotingPrompter prompter;
  TForm_QR* form = nullptr;
};
