// "Guardar como..." and the SVG export when the system says no in the middle of the file: a
// file-size limit (EFBIG), a full filesystem (ENOSPC), a pipe whose reader goes (EPIPE), a
// filesystem that cannot reserve space, and a kill; and files that carry an ACL and extended
// attributes. The two signals a failed write raises are as the program's start-up sets them.
// Each failure ends in a message, the picture still counts as unsaved, and the folder holds
// exactly what it held before: an earlier file under the chosen name keeps its bytes, mode,
// owner, links and attributes, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <thread>

#include "tests/faults/FaultSupport.h"
#include "tests/faults/SaveCommands.h"
#include "tests/mainwindow/WindowCommandsFixture.h"
#include "tests/support/TableRows.h"

namespace faults {
namespace {

class WriteFault : public SaveWindowTest {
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
      EXPECT_EQ(TakeBoxes(), (std::vector<RecordedBox>{{BoxKind::MessageBox, form->Handle(),
                                                         CannotWriteMessage(file, error),
                                                         command.caption, MB_OK | MB_ICONERROR}}));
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

// ---- one table over real file systems ----

// A row's save is killed: nobody is left to show a message.
constexpr int kKilled = -1;

constexpr char kEarlier[] = "the earlier file";

// What a save must leave of each name in a folder: a regular file's bytes, the kind and
// permission bits, owner, links, inode and extended attributes (an ACL is one of them).
struct FileState {
  std::string bytes;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  nlink_t links = 0;
  ino_t inode = 0;
  std::map<std::string, std::string> attributes;
};

std::map<std::string, std::string> Attributes(const fs::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  names.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(65536, '\0');
    const ssize_t got = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    attributes[name] = value;
  }
  return attributes;
}

std::map<std::string, FileState> States(const fs::path& folder) {
  std::map<std::string, FileState> states;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    EXPECT_EQ(lstat(entry.path().c_str(), &info), 0);
    FileState& state = states[entry.path().filename().string()];
    if (S_ISREG(info.st_mode)) state.bytes = Contents(entry.path());
    state.mode = info.st_mode;
    state.uid = info.st_uid;
    state.gid = info.st_gid;
    state.links = info.st_nlink;
    state.inode = info.st_ino;
    state.attributes = Attributes(entry.path());
  }
  return states;
}

// An access ACL as the kernel keeps it in system.posix_acl_access (little-endian entries of
// tag, permissions and id after the version): the owner rw, one more user rw, the group r,
// the mask rw, others r. The file's bits become 0664.
std::string AccessAclWithUser(std::uint32_t user) {
  std::string acl;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>(value >> (8 * i));
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  };
  const std::uint32_t none = 0xFFFFFFFF;
  put(2, 4);                // the format's version
  entry(0x01, 6, none);     // the owner
  entry(0x02, 6, user);     // the named user
  entry(0x04, 4, none);     // the owning group
  entry(0x10, 6, none);     // the mask
  entry(0x20, 4, none);     // others
  return acl;
}

// The ACL entry "user:<user>:rw" and a "user.comment", as setfacl and setfattr would give them.
void AddAclAndComment(const fs::path& file, std::uint32_t user) {
  const std::string acl = AccessAclWithUser(user);
  ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
      << std::strerror(errno);
  const std::string comment = "guardado por Pixmarko";
  ASSERT_EQ(setxattr(file.c_str(), "user.comment", comment.data(), comment.size(), 0), 0)
      << std::strerror(errno);
}

// `bytes` as an earlier file of the user's, and, when `other` is given, a second name for it.
void Earlier(const fs::path& file, const std::string& bytes, const fs::path& other = {}) {
  WriteFile(file, bytes);
  EXPECT_TRUE(GiveToUser(file));
  if (!other.empty()) fs::create_hard_link(file, other);
}

// 60,000 bytes, none of them zero, that a new picture cannot be mistaken for.
std::string Pattern() {
  std::string bytes(60000, 'a');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// What a row arranges: the folder whose every name is compared before and after, the name the
// user chooses, how the save runs under the fault, and what must live until the row is checked.
struct Scene {
  fs::path folder;
  fs::path file;
  std::function<void(const std::function<void()>& save)> during = [](const auto& save) { save(); };
  std::shared_ptr<void> keep;
};

// A save run while writes stop at `bytes`.
decltype(Scene::during) UnderFileSizeLimit(rlim_t bytes) {
  return [bytes](const auto& save) {
    FileSizeLimit limit(bytes);
    save();
  };
}

struct Row {
  const char* name;
  const Command& command;
  int error;               // 0: written; kKilled; else the reason of the message
  const char16_t* reason;  // the message's reason where the system has none of its own
  // Made as the superuser; returns why it cannot be made here, or "".
  std::function<std::string(Scene&)> arrange;
};

class SystemSaysNo : public WriteFault {
 protected:
  // The bytes the command writes for the shown picture, saved once under a new name.
  std::string NewBytes(const Command& command) {
    const fs::path file = scratch / (std::string("nuevo-") + command.file);
    prompter.QueueSaveFile(Wide(file));
    (form->*command.item)->Click();
    EXPECT_TRUE(TakeBoxes().empty());
    return Contents(file);
  }

  // A small file system mounted on a new folder of the user's, its root given to the user.
  std::string Mount(Scene& scene, const char* name, const char* type) {
    scene.folder = UserFolder(scratch, name);
    auto mounted = std::make_shared<SmallFilesystem>(scene.folder, "256k", type);
    if (!mounted->Mounted()) return mounted->Why();
    GiveToUser(scene.folder);
    scene.keep = mounted;
    return "";
  }

  // The save into `folder` run over and over by a child process, killed `rounds` times, each
  // time while a save of its own is flushing its complete copy to the disk (inside fsync, as
  // /proc/<pid>/syscall shows): the bytes are written and the copy has no name yet, the moment
  // a hidden copy used to be left behind. The child is stopped first and looked at: one that
  // stopped just past the fsync, with its copy linked under a hidden name for the rename
  // (a moment of some microseconds), goes on and is caught at a later save.
  void KillWhileSaving(const fs::path& folder, const std::function<void()>& save, int rounds) {
    std::mt19937 random(11);
    int pastTheFsync = 0;
    for (int round = 0; round < rounds; ++round) {
      int report[2];
      ASSERT_EQ(pipe(report), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(report[0]);
        // Wholly the user's from here on, as a program the user started, so that this user
        // may look into it through /proc.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0 ||
            prctl(PR_SET_DUMPABLE, 1) != 0) {
          _exit(1);
        }
        for (;;) {
          save();
          if (!prompter.boxes.empty() || write(report[1], "s", 1) != 1) _exit(1);
        }
      }
      close(report[1]);
      char byte = 0;
      ASSERT_EQ(read(report[0], &byte, 1), 1);  // one whole save first
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
      const std::string inFsync = std::to_string(SYS_fsync) + " ";
      const fs::path call = "/proc/" + std::to_string(child) + "/syscall";
      // Seen more than a few times in a row, the hidden name is no such moment: it is there
      // while the copy is written, and the kill leaves it behind.
      int seenNamed = 0;
      bool killed = false;
      for (int tries = 0; tries < 100000 && !killed; ++tries) {
        if (Contents(call).rfind(inFsync, 0) != 0) {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
          continue;
        }
        int stopped = 0;
        kill(child, SIGSTOP);
        waitpid(child, &stopped, WUNTRACED);
        bool named = false;
        for (const auto& entry : fs::directory_iterator(folder)) {
          named = named || entry.path().filename().string().front() == '.';
        }
        seenNamed = named ? seenNamed + 1 : 0;
        killed = !named || seenNamed == 5;
        kill(child, killed ? SIGKILL : SIGCONT);
        if (named && !killed) ++pastTheFsync;
      }
      EXPECT_TRUE(killed) << "the save was never seen flushing its copy";
      EXPECT_LT(seenNamed, 5) << "the copy had a name while it was written";
      int status = 0;
      waitpid(child, &status, 0);
      close(report[0]);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the saving process ended by itself: " << status;
    }
    std::cout << "stopped between the link and the rename: " << pastTheFsync << " times\n";
  }
};

// Each fault as the program meets it on a real kernel: a file-size limit, a pipe whose reader
// goes early, a full disk and a file system without space reservation where the file is written
// in place, a file with an ACL and extended attributes, a kill while a save is writing. Each row
// checks every name of its folder afterwards: the earlier bytes (or, written, exactly the new
// file), the bits, owner, links and attributes as before, the message, and no temporary.
TEST_F(SystemSaysNo, TheFileStaysWholeAndNothingIsLeftBeside) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mounting and giving files to other users needs the superuser";
  }
  SpanishMessages spanish;
  if (!spanish.Ok()) GTEST_SKIP() << "no es_ES.UTF-8 locale here";
  uid_t nobody = 0;
  gid_t nobodyGroup = 0;
  ASSERT_TRUE(AsNormalUser::UserIds(nobody, nobodyGroup));
  Generate(u"Pixmarko: nada se pierde cuando el sistema dice no");
  const Command& png = kCommands[0];
  const Command& bmp = kCommands[1];
  const Command& svg = kCommands[2];
  // The BMP outgrows a pipe's buffer, a 50 KiB limit and the earlier 60,000 bytes; the PNG
  // fits in them.
  ASSERT_GT(NewBytes(bmp).size(), 65536u + 10);
  ASSERT_LT(NewBytes(png).size(), 60000u);

  const Row rows[] = {
      {"a file-size limit on a hard-linked file, written in place", bmp, EFBIG, nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "limite-enlazado");
         s.file = s.folder / "imagen.bmp";
         Earlier(s.file, kEarlier, s.folder / "otro nombre.bmp");
         s.during = UnderFileSizeLimit(50 * 1024);  // ulimit -f 50
         return std::string();
       }},
      {"a file-size limit on a file with an ACL and an attribute", png, EFBIG, nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "limite-acl");
         s.file = s.folder / "imagen.png";
         Earlier(s.file, kEarlier);
         AddAclAndComment(s.file, 1002);
         s.during = UnderFileSizeLimit(100);
         return std::string();
       }},
      {"a pipe whose reader stops after 10 bytes", bmp, EPIPE, nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "tubo");
         s.file = s.folder / "tubo.bmp";
         EXPECT_EQ(mkfifo(s.file.c_str(), 0600), 0);
         EXPECT_TRUE(GiveToUser(s.file));
         s.during = [file = s.file](const auto& save) {
           std::thread reader([&] {  // head -c 10
             const int fd = open(file.c_str(), O_RDONLY);
             char first[10];
             for (std::size_t got = 0; got < sizeof first;) {
               const ssize_t n = read(fd, first + got, sizeof first - got);
               if (n <= 0) break;
               got += static_cast<std::size_t>(n);
             }
             close(fd);
           });
           save();
           // A save that never opened the pipe would leave the reader waiting: this lets it go.
           const int unblock = open(file.c_str(), O_WRONLY | O_NONBLOCK);
           if (unblock >= 0) close(unblock);
           reader.join();
         };
         return std::string();
       }},
      {"a full disk, a hard-linked file written in place", bmp, ENOSPC, nullptr,
       [&](Scene& s) {
         if (std::string why = Mount(s, "disco-lleno", "tmpfs"); !why.empty()) return why;
         s.file = s.folder / "imagen.bmp";
         Earlier(s.file, Pattern(), s.folder / "otro nombre.bmp");
         std::static_pointer_cast<SmallFilesystem>(s.keep)->Fill(s.folder / "relleno");
         return std::string();
       }},
      {"a full disk, a hard-linked file that the shorter new file fits", png, 0, nullptr,
       [&](Scene& s) {
         if (std::string why = Mount(s, "disco-lleno-corto", "tmpfs"); !why.empty()) return why;
         s.file = s.folder / "imagen.png";
         Earlier(s.file, Pattern(), s.folder / "otro nombre.png");
         std::static_pointer_cast<SmallFilesystem>(s.keep)->Fill(s.folder / "relleno");
         return std::string();
       }},
      {"a file system that cannot reserve space, a hard-linked file", bmp, EOPNOTSUPP,
       u"Este sistema de archivos no permite reservar antes el espacio del archivo, y sin esa "
       u"reserva escribirlo en su sitio podría destruir el contenido anterior. El archivo se ha "
       u"dejado como estaba.",
       [&](Scene& s) {
         if (std::string why = Mount(s, "sin-reserva", "ramfs"); !why.empty()) return why;
         s.file = s.folder / "imagen.bmp";
         Earlier(s.file, Pattern(), s.folder / "otro nombre.bmp");
         return std::string();
       }},
      {"a file with an ACL entry and an attribute keeps both", png, 0, nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "acl");
         s.file = s.folder / "imagen.png";
         Earlier(s.file, kEarlier);
         AddAclAndComment(s.file, 1002);
         return std::string();
       }},
      {"a file without an ACL in a folder whose default ACL new files get: none", png, 0,
       nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "acl-de-carpeta");
         s.file = s.folder / "imagen.png";
         Earlier(s.file, kEarlier);
         const std::string acl = AccessAclWithUser(1002);
         EXPECT_EQ(setxattr(s.folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(),
                            0),
                   0)
             << std::strerror(errno);
         return std::string();
       }},
      {"another user's file that its ACL lets this user write keeps owner and ACL", svg, 0,
       nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "acl-ajeno");
         s.file = s.folder / "imagen.svg";
         WriteFile(s.file, kEarlier);  // the superuser's
         AddAclAndComment(s.file, nobody);
         return std::string();
       }},
      {"killed while saving, where the file system offers anonymous files", bmp, kKilled,
       nullptr,
       [&](Scene& s) {
         s.folder = UserFolder(scratch, "matado");
         s.file = s.folder / "grande.bmp";
         const int probe = open(s.folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
         if (probe < 0) return std::string("no anonymous files here: ") + std::strerror(errno);
         close(probe);
         Earlier(s.file, kEarlier);
         AddAclAndComment(s.file, 1002);
         // Version 40: a 3.7 MB BMP, long enough to be killed in the middle of.
         form->ComboBox1->SetItemIndex(0);
         Generate(UnicodeString(2900, u'a'));
         s.during = [this, folder = s.folder](const auto& save) {
           KillWhileSaving(folder, save, 20);
         };
         return std::string();
       }},
  };

  std::vector<std::string> notMade;
  ForEachRow(rows, [&](const Row& row) {
    SCOPED_TRACE(row.name);
    Scene scene;
    if (const std::string why = row.arrange(scene); !why.empty()) {
      notMade.push_back(std::string(row.name) + ": " + why);
      return;
    }
    const std::string newBytes = NewBytes(row.command);
    const auto before = States(scene.folder);
    const std::string target = scene.file.filename().string();
    ASSERT_TRUE(before.count(target));
    form->ImageChanged = true;
    {
      AsNormalUser user;
      ASSERT_TRUE(user.Ok());
      scene.during([&] {
        prompter.QueueSaveFile(Wide(scene.file));
        (form->*row.command.item)->Click();
      });
    }

    const BoxList boxes = TakeBoxes();
    if (row.error == 0 || row.error == kKilled) {
      EXPECT_EQ(boxes, BoxList{});
      if (row.error == 0) {
        EXPECT_FALSE(form->ImageChanged);
      }
    } else {
      const UnicodeString message =
          row.reason == nullptr ? CannotWriteMessage(scene.file, row.error)
                                : u"No se pudo escribir el archivo \"" + Wide(scene.file) +
                                      u"\".\n" + row.reason;
      EXPECT_EQ(boxes, (BoxList{{BoxKind::MessageBox, form->Handle(), message,
                                 row.command.caption, MB_OK | MB_ICONERROR}}));
      EXPECT_TRUE(form->ImageChanged);
    }
    const auto after = States(scene.folder);
    std::vector<std::string> namesBefore, namesAfter;
    for (const auto& entry : before) namesBefore.push_back(entry.first);
    for (const auto& entry : after) namesAfter.push_back(entry.first);
    EXPECT_EQ(namesAfter, namesBefore) << "a name came or went";
    for (const auto& [name, earlier] : before) {
      SCOPED_TRACE(name);
      if (!after.count(name)) continue;
      const FileState& now = after.at(name);
      EXPECT_EQ(now.mode, earlier.mode);
      EXPECT_EQ(now.uid, earlier.uid);
      EXPECT_EQ(now.gid, earlier.gid);
      EXPECT_EQ(now.links, earlier.links);
      EXPECT_EQ(now.attributes, earlier.attributes);
      const bool saved = earlier.inode == before.at(target).inode;  // the file or another name
      if (!saved || (row.error != 0 && row.error != kKilled)) {
        EXPECT_EQ(now.inode, earlier.inode);
        EXPECT_TRUE(now.bytes == earlier.bytes) << now.bytes.size() << " bytes";
      } else if (row.error == 0) {
        EXPECT_TRUE(now.bytes == newBytes) << now.bytes.size() << " bytes";
      } else {
        EXPECT_TRUE(now.bytes == earlier.bytes || now.bytes == newBytes)
            << now.bytes.size() << " bytes";
      }
    }
  });
  for (const std::string& why : notMade) std::cout << "not made here: " << why << "\n";
  if (!notMade.empty()) GTEST_SKIP() << notMade.size() << " rows could not be made here";
}

}  // namespace
}  // namespace faults
