// Faults a test can cause on purpose, each undone when its guard ends: a file-size limit (writes
// past it fail, also for the superuser), a small filesystem that is full, a read-only file or
// folder that holds for the superuser too (root ignores permission bits), an unprivileged user
// to act as, and the system's messages in Spanish. The signals a failed write raises are left
// as the program's own start-up sets them (ProgramSignals), never set here.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/Forms.h"

namespace faults {

namespace fs = std::filesystem;

inline std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under a folder with its bytes: what "nothing lost, nothing left behind" compares.
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = Contents(entry.path());
  }
  return files;
}

// The two signals a failed write raises (SIGPIPE, SIGXFSZ) put back to what a program started
// from a shell gets, their default that ends the process, and then the program's own start-up
// run: whatever a fault test then sees of them is what the program itself set.
inline void ProgramSignals() {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  Application->Initialize();
}

// Writes of regular files stop at `bytes` for this whole process while it lives: a write that
// would pass the limit writes what fits, the next raises SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// A tmpfs of `size` bytes (64 KiB unless told) mounted on `dir` (which must exist and be empty),
// unmounted at the end; with type "ramfs", a file system in memory that has no size and cannot
// reserve space. Mounted() is false where the process may not mount (an unprivileged
// container); Why() says why.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(const fs::path& dir, const std::string& size = "64k",
                           const char* type = "tmpfs")
      : dir_(dir) {
    const std::string options = "size=" + size + ",mode=0700";
    mounted_ = mount("pixmarko-test", dir.c_str(), type, 0, options.c_str()) == 0;
    if (!mounted_) why_ = std::string("cannot mount a ") + type + " here: " + std::strerror(errno);
  }
  ~SmallFilesystem() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

  // Fills what is left with one file, so that the next write of a byte fails with ENOSPC.
  void Fill(const fs::path& filler) {
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

// Makes a file or a folder read-only for everyone, the superuser included: the immutable flag
// where the filesystem has one, else a read-only bind mount of it onto itself. Ok() is false,
// with Why(), when neither works here; the guard undoes what it did.
class ReadOnly {
 public:
  explicit ReadOnly(const fs::path& path) : path_(path) {
    if (SetImmutable(true)) {
      how_ = How::Immutable;
      return;
    }
    const int flagsErrno = errno;
    if (mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      if (mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        how_ = How::BindMount;
        return;
      }
      umount2(path.c_str(), MNT_DETACH);
    }
    why_ = std::string("neither the immutable flag (") + std::strerror(flagsErrno) +
           ") nor a read-only bind mount works here";
  }
  ~ReadOnly() {
    if (how_ == How::Immutable) SetImmutable(false);
    if (how_ == How::BindMount) umount2(path_.c_str(), MNT_DETACH);
  }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  bool Ok() const { return how_ != How::None; }
  const std::string& Why() const { return why_; }

 private:
  enum class How { None, Immutable, BindMount };

  bool SetImmutable(bool on) {
    int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok;
  }

  fs::path path_;
  How how_ = How::None;
  std::string why_;
};

// While it lives, a process running as the superuser acts as the user "nobody" (its effective
// user and group, no supplementary groups), so that permission bits hold as they do for a
// person; for any other user it changes nothing. Files made meanwhile belong to that user, and
// /proc/self is that user's, as for a program the user starts (a change of user would otherwise
// leave it the superuser's).
class AsNormalUser {
 public:
  AsNormalUser() {
    if (geteuid() != 0) return;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return;
    changed_ = true;
    savedGroups_.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
    getgroups(static_cast<int>(savedGroups_.size()), savedGroups_.data());
    savedGid_ = getegid();
    savedDumpable_ = prctl(PR_GET_DUMPABLE);
    dropped_ = setgroups(0, nullptr) == 0 && setegid(nobody->pw_gid) == 0 &&
               seteuid(nobody->pw_uid) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
  }
  ~AsNormalUser() {
    if (!changed_) return;
    if (seteuid(0) == 0 && setegid(savedGid_) == 0) {
      setgroups(savedGroups_.size(), savedGroups_.data());
    }
    prctl(PR_SET_DUMPABLE, savedDumpable_);
  }
  AsNormalUser(const AsNormalUser&) = delete;
  AsNormalUser& operator=(const AsNormalUser&) = delete;
  // False when running as the superuser and the user could not be taken on.
  bool Ok() const { return dropped_ || geteuid() != 0; }
  // The user and group a folder must have for this user to work in it.
  static bool UserIds(uid_t& uid, gid_t& gid) {
    if (geteuid() != 0) {
      uid = geteuid();
      gid = getegid();
      return true;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    return true;
  }

 private:
  std::vector<gid_t> savedGroups_;
  gid_t savedGid_ = 0;
  int savedDumpable_ = 1;
  bool changed_ = false;
  bool dropped_ = false;
};

// Gives a file or folder (not a link's target) to the user that AsNormalUser acts as; false when
// that user cannot be found or the change is refused.
inline bool GiveToUser(const fs::path& path) {
  uid_t uid = 0;
  gid_t gid = 0;
  return AsNormalUser::UserIds(uid, gid) && lchown(path.c_str(), uid, gid) == 0;
}

// A new folder `name` inside `parent` that belongs to the user AsNormalUser acts as; the parent
// is opened to everyone so that user can reach it.
inline fs::path UserFolder(const fs::path& parent, const std::string& name) {
  fs::permissions(parent, fs::perms(0755));
  const fs::path folder = parent / name;
  fs::create_directory(folder);
  GiveToUser(folder);
  return folder;
}

// The system's messages (strerror) in Spanish while it lives.
class SpanishMessages {
 public:
  SpanishMessages() : saved_(std::setlocale(LC_MESSAGES, nullptr)) {
    ok_ = std::setlocale(LC_MESSAGES, "es_ES.UTF-8") != nullptr;
  }
  ~SpanishMessages() { std::setlocale(LC_MESSAGES, saved_.c_str()); }
  SpanishMessages(const SpanishMessages&) = delete;
  SpanishMessages& operator=(const SpanishMessages&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace faults
