// Test main: real widgets on Qt's offscreen platform, and a temporary data home so that no
// test ever touches the user's own data sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Forms.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string home = std::filesystem::temp_directory_path() / "pixmarko-tests-XXXXXX";
  if (mkdtemp(home.data()) != nullptr) setenv("XDG_DATA_HOME", home.c_str(), 1);
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(home);
  return result;
}
