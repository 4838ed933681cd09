// "Guardar como..." (PNG, BMP) and the SVG export onto files that are more than a name: a link,
// private or read-only bits, other names for the same file, a pipe, a device, the longest name,
// a folder that takes no new file, another user's file. Run as an unprivileged user, since the
// superuser would pass every permission: each file stays what it was and gets the new bytes,
// or is refused with the system's reason and keeps its earlier bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/faults/FaultSupport.h"
#include "tests/faults/SaveCommands.h"
#include "tests/mainwindow/WindowCommandsFixture.h"
#include "tests/support/TableRows.h"

namespace faults {
namespace {

constexpr char kEarlier[] = "the earlier file";

bool Begins(const std::string& bytes, const char* magic) { return bytes.rfind(magic, 0) == 0; }

struct stat Stat(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

mode_t Bits(const fs::path& path) { return Stat(path).st_mode & 07777; }

// What a case leaves to check: the name the user chooses, and what must hold afterwards (given
// the bytes of the command's new file).
struct Made {
  fs::path chosen;
  std::function<void(const Command&)> check;
};

struct Case {
  const char* name;
  int error;  // 0: written; else refused with this reason
  std::function<Made(const fs::path& folder, const std::string& file)> make;
};

const Case kCases[] = {
    {"a symbolic link: its target is written", 0,
     [](const fs::path& folder, const std::string& file) {
       WriteFile(folder / ("real" + file), kEarlier);
       fs::create_symlink("real" + file, folder / file);
       return Made{folder / file, [=](const Command& command) {
                     EXPECT_TRUE(fs::is_symlink(folder / file));
                     EXPECT_TRUE(Begins(Contents(folder / ("real" + file)), command.magic));
                   }};
     }},
    {"a private file stays private", 0,
     [](const fs::path& folder, const std::string& file) {
       WriteFile(folder / file, kEarlier);
       fs::permissions(folder / file, fs::perms(0600));
       return Made{folder / file, [=](const Command& command) {
                     EXPECT_EQ(Bits(folder / file), 0600u);
                     EXPECT_TRUE(Begins(Contents(folder / file), command.magic));
                   }};
     }},
    {"a read-only file is refused", EACCES,
     [](const fs::path& folder, const std::string& file) {
       WriteFile(folder / file, kEarlier);
       fs::permissions(folder / file, fs::perms(0444));
       return Made{folder / file, [=](const Command&) { EXPECT_EQ(Bits(folder / file), 0444u); }};
     }},
    {"a hard-linked file keeps its links", 0,
     [](const fs::path& folder, const std::string& file) {
       WriteFile(folder / file, kEarlier);
       fs::create_hard_link(folder / file, folder / ("other" + file));
       const ino_t inode = Stat(folder / file).st_ino;
       return Made{folder / file, [=](const Command& command) {
                     EXPECT_EQ(Stat(folder / file).st_ino, inode);
                     EXPECT_EQ(Stat(folder / file).st_nlink, 2u);
                     EXPECT_TRUE(Begins(Contents(folder / ("other" + file)), command.magic));
                   }};
     }},
    {"the longest name a folder takes", 0,
     [](const fs::path& folder, const std::string& file) {
       const std::string longest = std::string(255 - file.size(), 'n') + file;
       WriteFile(folder / longest, kEarlier);
       return Made{folder / longest, [=](const Command& command) {
                     EXPECT_TRUE(Begins(Contents(folder / longest), command.magic));
                   }};
     }},
    {"a writable file in a folder that takes no new file", 0,
     [](const fs::path& folder, const std::string& file) {
       const fs::path closed = folder / "closed";
       fs::create_directory(closed);
       WriteFile(closed / file, kEarlier);
       const ino_t inode = Stat(closed / file).st_ino;
       fs::permissions(closed, fs::perms(0555));
       return Made{closed / file, [=](const Command& command) {
                     fs::permissions(closed, fs::perms(0755));
                     EXPECT_EQ(Stat(closed / file).st_ino, inode);
                     EXPECT_TRUE(Begins(Contents(closed / file), command.magic));
                   }};
     }},
    {"a link to a device writes to the device", 0,
     [](const fs::path& folder, const std::string& file) {
       fs::create_symlink("/dev/null", folder / file);
       return Made{folder / file, [](const Command&) {
                     EXPECT_TRUE(S_ISCHR(Stat("/dev/null").st_mode));
                   }};
     }},
};

class ReplaceFault : public SaveWindowTest {
 protected:
  // A folder of its own for the unprivileged user, inside the scratch folder.
  fs::path UserFolder(const std::string& name) { return faults::UserFolder(scratch, name); }

  // Chooses `chosen` in the command's dialog, then checks the outcome: written (no box, the
  // picture saved) or refused with the system's reason (the picture unsaved); either way the
  // folder holds exactly the names it held, so no temporary is left behind.
  void Run(const Command& command, const fs::path& folder, const fs::path& chosen, int error) {
    const auto before = Snapshot(folder);
    form->ImageChanged = true;
    prompter.QueueSaveFile(Wide(chosen));
    (form->*command.item)->Click();
    std::vector<RecordedBox> boxes = TakeBoxes();
    if (error == 0) {
      EXPECT_EQ(boxes, std::vector<RecordedBox>{});
      EXPECT_FALSE(form->ImageChanged);
      auto after = Snapshot(folder);
      EXPECT_EQ(after.size(), before.size());
      for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name)) << name;
    } else {
      EXPECT_EQ(boxes, (std::vector<RecordedBox>{{BoxKind::MessageBox, form->Handle(),
                                                  CannotWriteMessage(chosen, error),
                                                  command.caption, MB_OK | MB_ICONERROR}}));
      EXPECT_TRUE(form->ImageChanged);
      EXPECT_EQ(Snapshot(folder), before);
    }
  }
};

TEST_F(ReplaceFault, EachFileStaysWhatItWas) {
  Generate(u"HELLO");
  for (const Command& command : kCommands) {
    ForEachRow(kCases, [&](const Case& c) {
      SCOPED_TRACE(std::string(command.name) + ": " + c.name);
      const fs::path folder =
          UserFolder(std::string(command.name) + "-" + std::to_string(&c - kCases));
      AsNormalUser user;
      ASSERT_TRUE(user.Ok());
      const Made made = c.make(folder, command.file);
      Run(command, folder, made.chosen, c.error);
      made.check(command);
    });
  }
}

// A pipe gets the bytes through its reader and stays a pipe.
TEST_F(ReplaceFault, APipeIsWrittenToItsReader) {
  Generate(u"HELLO");
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    const fs::path folder = UserFolder(command.name);
    AsNormalUser user;
    ASSERT_TRUE(user.Ok());
    const fs::path pipe = folder / command.file;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = Contents(pipe); });
    Run(command, folder, pipe, 0);
    // A writer that never came would leave the reader waiting: this open lets it go.
    const int unblock = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    reader.join();
    EXPECT_TRUE(Begins(received, command.magic));
    EXPECT_TRUE(S_ISFIFO(Stat(pipe).st_mode));
  }
}

// Another user's file that this user may write keeps its owner: it is written in place, since
// a copy could not be given that owner.
TEST_F(ReplaceFault, AnotherUsersWritableFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs the superuser";
  Generate(u"HELLO");
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    const fs::path folder = UserFolder(command.name);
    const fs::path file = folder / (std::string("shared-") + command.file);
    WriteFile(file, kEarlier);
    fs::permissions(file, fs::perms(0666));
    const struct stat earlier = Stat(file);
    AsNormalUser user;
    ASSERT_TRUE(user.Ok());
    Run(command, folder, file, 0);
    const struct stat now = Stat(file);
    EXPECT_EQ(now.st_uid, earlier.st_uid);
    EXPECT_EQ(now.st_gid, earlier.st_gid);
    EXPECT_EQ(now.st_ino, earlier.st_ino);
    EXPECT_EQ(now.st_mode & 07777, 0666u);
    EXPECT_TRUE(Begins(Contents(file), command.magic));
  }
}

}  // namespace
}  // namespace faults
