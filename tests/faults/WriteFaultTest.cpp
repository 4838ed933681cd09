// "Guardar como..." and the SVG export when the disk gives out in the middle of the file: a
// file-size limit (EFBIG) and a full filesystem (ENOSPC). Each ends in a message, the picture
// still counts as unsaved, and the folder holds exactly what it held before: an earlier file
// under the chosen name keeps its bytes and no temporary file is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "tests/faults/FaultSupport.h"
#include "tests/faults/SaveCommands.h"
#include "tests/mainwindow/WindowCommandsFixture.h"

namespace faults {
namespace {

class WriteFault : public window_commands::WindowTest {
 protected:
  // Runs every command once into `dir`, where a file of the chosen name exists already, while
  // the fault that makeFault returns is in force, and checks what the person sees and that
  // nothing changed on disk.
  template <typename MakeFault>
  void ExpectEveryCommandFailsCleanly(const fs::path& dir, int error, MakeFault makeFault) {
    for (const Command& command : kCommands) {
      SCOPED_TRACE(command.name);
      const fs::path file = dir / command.file;
      if (!fs::exists(file)) WriteFile(file, "the earlier file");
      form->ImageChanged = true;
      prompter.QueueSaveFile(Wide(file));
      const auto before = Snapshot(dir);
      {
        [[maybe_unused]] auto fault = makeFault();
        (form->*command.item)->Click();
      }
      std::vector<RecordedBox> boxes = TakeBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, command.caption);
      EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
      EXPECT_EQ(boxes[0].owner, form->Handle());
      EXPECT_EQ(boxes[0].text, CannotWriteMessage(file, error));
      EXPECT_TRUE(form->ImageChanged);
      EXPECT_EQ(Snapshot(dir), before);
    }
  }
};

TEST_F(WriteFault, AFileSizeLimitReachedWhileWritingLosesNothing) {
  // The reason comes from the system in the user's language.
  SpanishMessages spanish;
  if (!spanish.Ok()) GTEST_SKIP() << "no es_ES.UTF-8 locale here";
  ASSERT_STREQ(std::strerror(EFBIG), "Fichero demasiado grande");
  Generate(u"HELLO");
  // The smallest of the three files (the two-colour PNG) is a few hundred bytes.
  ExpectEveryCommandFailsCleanly(scratch, EFBIG, [] { return std::make_unique<FileSizeLimit>(100); });
}

TEST_F(WriteFault, AFullFilesystemLosesNothing) {
  const fs::path disk = scratch / "disk";
  fs::create_directory(disk);
  SmallFilesystem small(disk);
  if (!small.Mounted()) GTEST_SKIP() << small.Why();
  Generate(u"HELLO");
  for (const Command& command : kCommands) WriteFile(disk / command.file, "the earlier file");
  small.Fill(disk / "filler");
  ExpectEveryCommandFailsCleanly(disk, ENOSPC, [] { return 0; });
}

// The same commands succeed once the fault is gone: the failure left nothing in their way.
TEST_F(WriteFault, AfterTheFaultTheSameNamesAreWritten) {
  Generate(u"HELLO");
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    const fs::path file = scratch / command.file;
    prompter.QueueSaveFile(Wide(file));
    {
      FileSizeLimit limit(100);
      (form->*command.item)->Click();
    }
    ASSERT_EQ(TakeBoxes().size(), 1u);
    prompter.QueueSaveFile(Wide(file));
    (form->*command.item)->Click();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_FALSE(form->ImageChanged);
    EXPECT_GT(fs::file_size(file), 100u);
    form->ImageChanged = true;
  }
  EXPECT_EQ(Snapshot(scratch).size(), std::size(kCommands));
}

}  // namespace
}  // namespace faults
