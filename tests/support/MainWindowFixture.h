// A fresh main window for each test, built as the program builds it, with every box answered
// by the scripted answerer and recorded, and a scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "mainwindow/UPpal.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { form = new TForm_QR(Application); }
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
  const ScratchFolder scratchFolder{"pixmarko-window"};
  const std::filesystem::path& scratch = scratchFolder.Path();
};
