// The real save dialog as a person meets it: the name it proposes stands in its name box, and a
// pattern accepted there keeps the dialog open instead of becoming a file's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Prompter.h"
#include "tests/support/ScriptedPrompter.h"

namespace {

namespace fs = std::filesystem;

// Runs each step, in turn, on the open save dialog and its name box, once the dialog is up; gives
// up after a few seconds without a dialog.
void OnTheDialog(std::vector<std::function<void(QFileDialog&, QLineEdit&)>> steps) {
  auto remaining = std::make_shared<decltype(steps)>(std::move(steps));
  auto polls = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [remaining, polls, poll] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (edit == nullptr || !dialog->isVisible()) {
      if (++*polls < 300) QTimer::singleShot(10, *poll);
      return;
    }
    auto step = remaining->front();
    remaining->erase(remaining->begin());
    step(*dialog, *edit);
    if (!remaining->empty()) QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

void PressSave(QFileDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
}

class RealSaveDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetPrompter(nullptr);
    std::string dir = (fs::temp_directory_path() / "pixmarko-dialog-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    folder = dir;
    dialog.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
    dialog.SetDefaultExt(u"svg");
    dialog.SetFileName(u"*.svg");
    dialog.SetFilter(u"Scalable Vector Graphics (*.svg)|*.svg");
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  TSavePictureDialog dialog{nullptr};
};

TEST_F(RealSaveDialog, ShowsTheProposedPatternInItsNameBox) {
  QString shown;
  OnTheDialog({[&](QFileDialog& d, QLineEdit& edit) {
    shown = edit.text();
    d.reject();
  }});
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(shown, "*.svg");
}

TEST_F(RealSaveDialog, APatternAcceptedIsNoNameAndANameTypedThenIsChosen) {
  bool stillOpen = false;
  OnTheDialog({[&](QFileDialog& d, QLineEdit&) { PressSave(d); },
               [&](QFileDialog& d, QLineEdit& edit) {
                 stillOpen = d.isVisible();
                 d.setDirectory(QString::fromStdString(folder.string()));
                 edit.setText("plano");
                 PressSave(d);
               }});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(fs::path(U8(dialog.FileName())), folder / "plano.svg");
}

}  // namespace
