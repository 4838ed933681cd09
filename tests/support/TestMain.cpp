// Test main: real widgets on Qt's offscreen platform, and a temporary data home so that no
// test ever touches the user's own data sets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Forms.h"
#include "tests/support/ScratchFolder.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const ScratchFolder home("pixmarko-tests");
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
