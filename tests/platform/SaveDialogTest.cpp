// The real save dialog as a person meets it: the name it proposes stands in its name box, and a
// pattern accepted there keeps the dialog open instead of becoming a file's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <string>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Prompter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

namespace {

namespace fs = std::filesystem;

using Step = std::function<void(QFileDialog&, QLineEdit&)>;

// Runs the dialog; while it is open, runs each step in turn on it and its name
// box, then, should it stay open a few seconds more, cancels it.
bool RunWithSteps(TSavePictureDialog& dialog, std::vector<Step> steps) {
  QTimer timer;
  std::size_t next = 0;
  int idle = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = open != nullptr ? open->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (edit == nullptr || !open->isVisible()) return;
    if (next < steps.size()) {
      steps[next++](*open, *edit);
    } else if (++idle > 300) {
      open->reject();
    }
  });
  timer.start(10);
  return dialog.Execute();
}

void PressSave(QFileDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
}

class RealSaveDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetPrompter(nullptr);
    dialog.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
    dialog.SetDefaultExt(u"svg");
    dialog.SetFileName(u"*.svg");
    dialog.SetFilter(u"Scalable Vector Graphics (*.svg)|*.svg");
  }
  const ScratchFolder folder{"pixmarko-dialog"};
  TSavePictureDialog dialog{nullptr};
};

TEST_F(RealSaveDialog, ShowsTheProposedPatternInItsNameBox) {
  QString shown;
  EXPECT_FALSE(RunWithSteps(dialog, {[&](QFileDialog& d, QLineEdit& edit) {
                              shown = edit.text();
                              d.reject();
                            }}));
  EXPECT_EQ(shown, "*.svg");
}

TEST_F(RealSaveDialog, APatternAcceptedIsNoNameAndANameTypedThenIsChosen) {
  bool stillOpen = false;
  ASSERT_TRUE(RunWithSteps(dialog, {[&](QFileDialog& d, QLineEdit&) { PressSave(d); },
                                    [&](QFileDialog& d, QLineEdit& edit) {
                                      stillOpen = d.isVisible();
                                      d.setDirectory(QString::fromStdString(folder.Path().string()));
                                      edit.setText("plano");
                                      PressSave(d);
                                    }}));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(fs::path(U8(dialog.FileName())), folder / "plano.svg");
}

}  // namespace
