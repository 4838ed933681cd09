// A real main window with a scripted answerer for the command tests, plus what they compare
// with: the shown picture as a Qt image, a scratch folder, and a real QR decoder.
#pragma once

#include <gtest/gtest.h>
#include <qrencode.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mainwindow/UPpal.h"
#include "BitmapAccess.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

namespace window_commands {

namespace fs = std::filesystem;

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    form = new TForm_QR(Application);
  }
  void TearDown() override {
    delete form;
    EXPECT_TRUE(prompter.AllUsed()) << "a queued answer was not asked for";
  }

  // "Generar" on the free-text page; the generation must succeed without any box.
  void Generate(const UnicodeString& text) {
    form->Memo1->SetText(text);
    form->Button1->Click();
    ASSERT_TRUE(prompter.boxes.empty()) << U8(prompter.boxes.front().text);
    ASSERT_NE(form->Symbol, nullptr);
  }

  // A box of the main window's own; most are errors.
  RecordedBox WindowBox(const UnicodeString& text, const UnicodeString& caption,
                        UINT flags = MB_OK | MB_ICONERROR) const {
    return MessageBoxOf(form->Handle(), text, caption, flags);
  }

  // The boxes shown so far, and forgets them.
  BoxList TakeBoxes() { return prompter.TakeBoxes(); }

  ScriptedPrompter prompter;
  TForm_QR* form = nullptr;
  const ScratchFolder scratchFolder{"pixmarko-commands"};
  const fs::path& scratch = scratchFolder.Path();
};

// The shown picture as a Qt image, pixel for pixel.
inline QImage Shown(TForm_QR* form) {
  const TBitmap* bitmap = form->Image1->Picture()->Bitmap();
  QImage image(bitmap->Width(), bitmap->Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      TColor c = BitmapAccess::Pixel(*bitmap, x, y);
      image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  }
  return image;
}

// True when both images have the same size and the same colour in every pixel.
inline bool SamePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() &&
         a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

inline bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// What zbarimg reads from an image file, or "" when it reads nothing.
inline std::string Decode(const fs::path& file) {
  const std::string command = "zbarimg --raw -q '" + file.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace window_commands
