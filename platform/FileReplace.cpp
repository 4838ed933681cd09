// Putting a finished file's bytes under a name the user chose, the way a careful editor saves:
// a copy renamed into place where that keeps the file what it was, else a write in place.
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace {

// Every byte to fd; EINTR retried, a short write continued until the system says why it stops.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// The folder part of a path with its closing slash, "" for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links on the last component until it names no link (a relative link is
// read from its own folder); the name reached may not exist yet, as a new file's does not.
int FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
    const std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + link;
  }
  return ELOOP;
}

// A hidden name beside path ending in six X for the random part: a dot, at most 200 bytes of
// the target's name (cut between characters) and the six, so it fits wherever the name does.
std::string HiddenNameBeside(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  std::size_t keep = std::min<std::size_t>(name.size(), 200);
  auto inside = [&](std::size_t at) {  // a UTF-8 continuation byte: the middle of a character
    return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
  };
  while (keep > 0 && keep < name.size() && inside(keep)) --keep;
  return folder + "." + name.substr(0, keep) + ".XXXXXX";
}

// The six X of a hidden name replaced by random letters and digits.
void Randomize(std::string& name) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
  }
  for (std::size_t i = 0; i < 6; ++i) {
    name[name.size() - 6 + i] = kAlphabet[random[i] % (sizeof kAlphabet - 1)];
  }
}

// The file being made beside the target. Where the file system offers anonymous files it has
// no name until it is complete, so a process killed meanwhile leaves nothing behind; elsewhere
// it is a hidden file beside the target.
struct Temporary {
  int fd = -1;
  std::string name;  // empty while it is anonymous
};

// Opens the temporary (mode 0600): anonymous where the file system offers that and /proc can
// give it a name later, else the hidden file, whose own failure is the one reported.
bool OpenTemporaryBeside(const std::string& path, Temporary& temporary) {
  if (access("/proc/self/fd", X_OK) == 0) {
    const std::string folder = FolderOf(path);
    temporary.fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                        0600);
    if (temporary.fd >= 0) return true;
  }
  temporary.name = HiddenNameBeside(path);
  temporary.fd = mkostemp(temporary.name.data(), O_CLOEXEC);
  return temporary.fd >= 0;
}

void Discard(Temporary& temporary) {
  if (temporary.fd >= 0) close(temporary.fd);
  if (!temporary.name.empty()) unlink(temporary.name.c_str());
}

// Links the anonymous file open as fd under path: straight where the name is new; over an
// existing file to a hidden name, then renamed, since a link never replaces a name (a kill in
// that moment is what can still leave it behind).
int LinkAnonymous(int fd, const std::string& path, bool replacing) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  auto link = [&](const std::string& name) {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (!replacing) {
    if (link(path)) return 0;
    // Made meanwhile by someone else: replaced, as a rename would.
    if (errno != EEXIST) return errno;
  }
  std::string hidden = HiddenNameBeside(path);
  for (int tries = 0; tries < 100; ++tries) {
    Randomize(hidden);
    if (link(hidden)) {
      if (rename(hidden.c_str(), path.c_str()) == 0) return 0;
      const int error = errno;
      unlink(hidden.c_str());
      return error;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Puts the complete temporary under the target's name and closes it. A named one is closed
// first (a network file system reports a failed write at close), then renamed.
int Publish(Temporary& temporary, const std::string& path, bool replacing) {
  if (!temporary.name.empty()) {
    const int closed = close(temporary.fd);
    temporary.fd = -1;
    if (closed != 0) return errno;
    return rename(temporary.name.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  const int error = LinkAnonymous(temporary.fd, path, replacing);
  if (error != 0) return error;
  // Local file systems, the only ones that offer anonymous files, report nothing more at close.
  close(temporary.fd);
  temporary.fd = -1;
  return 0;
}

// The new length reserved before an earlier byte is overwritten, so that a full disk, a quota
// or a file-size limit refuses the save while the file is still whole. The system call, not
// posix_fallocate: where a file system has no reservation the C library stands in with a zero
// byte written per block, which reserves nothing on one that copies on write; that case is
// refused (EOPNOTSUPP) with the file as it was. A reservation cut short may have lengthened the
// file; it gets its length back.
int Reserve(int fd, off_t earlierSize, std::size_t size) {
  if (size == 0) return 0;
  int result;
  while ((result = fallocate(fd, 0, 0, static_cast<off_t>(size))) != 0 && errno == EINTR) {
  }
  if (result == 0) return 0;
  const int error = errno == ENOSYS ? EOPNOTSUPP : errno;
  struct stat now {};
  if (fstat(fd, &now) == 0 && now.st_size > earlierSize) (void)ftruncate(fd, earlierSize);
  return error;
}

// The regular file open as fd, of earlierSize bytes: its new length reserved, then written from
// its start and cut to the new size.
int WriteInPlace(int fd, off_t earlierSize, const char* data, std::size_t size) {
  int error = Reserve(fd, earlierSize, size);
  if (error == 0) error = WriteAll(fd, data, size);
  if (error == 0 && static_cast<off_t>(size) < earlierSize &&
      ftruncate(fd, static_cast<off_t>(size)) != 0) {
    error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The creation mask, read by setting it back at once.
mode_t CreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The names of a file's extended attributes, each closed by a NUL; false when they cannot be
// read. A file system without extended attributes has none.
bool AttributeNames(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile: again
  }
}

// Calls f with each name of a list that AttributeNames gave; false as soon as f gives false.
template <typename F>
bool EachName(const std::vector<char>& names, F f) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    if (!f(&names[at])) return false;
  }
  return true;
}

bool Listed(const std::vector<char>& names, const char* name) {
  return !EachName(names, [&](const char* listed) { return std::strcmp(listed, name) != 0; });
}

// Every extended attribute the earlier file shows this user, the access ACL among them
// (system.posix_acl_access), given to the temporary, and what the temporary got on its own (a
// folder's default ACL) and the earlier file lacks taken away; false when one of them cannot
// be read, set or taken away.
bool CopyExtendedAttributes(int earlier, int temporary) {
  std::vector<char> names;
  std::vector<char> own;
  if (!AttributeNames(earlier, names) || !AttributeNames(temporary, own)) return false;
  std::vector<char> value;
  const bool copied = EachName(names, [&](const char* name) {
    const ssize_t size = fgetxattr(earlier, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = fgetxattr(earlier, name, value.data(), value.size());
    return got >= 0 &&
           fsetxattr(temporary, name, value.data(), static_cast<std::size_t>(got), 0) == 0;
  });
  return copied && EachName(own, [&](const char* name) {
           return Listed(names, name) || fremovexattr(temporary, name) == 0;
         });
}

// The temporary gets the earlier file's owner, group, extended attributes and permission bits
// (or, for a new file, what creating it would give); false when they cannot all be kept. The
// attributes come after the owner, whose change clears some of them, and the bits last.
bool TakeOverAttributes(int temporary, int earlierFd, const struct stat* earlier) {
  if (earlier == nullptr) return fchmod(temporary, 0666 & ~CreationMask()) == 0;
  if (fchown(temporary, earlier->st_uid, earlier->st_gid) != 0) {
    (void)fchown(temporary, static_cast<uid_t>(-1), earlier->st_gid);  // a group of the user's
  }
  struct stat now {};
  if (fstat(temporary, &now) != 0 || now.st_uid != earlier->st_uid ||
      now.st_gid != earlier->st_gid) {
    return false;
  }
  return CopyExtendedAttributes(earlierFd, temporary) &&
         fchmod(temporary, earlier->st_mode & 07777) == 0 && fstat(temporary, &now) == 0 &&
         (now.st_mode & 07777) == (earlier->st_mode & 07777);
}

// Outcome of writing a complete copy beside the target and renaming it over the target.
enum class Copy { Done, Failed, NotKeepable };

// earlierFd and earlier describe the file being replaced; -1 and null for a new name.
Copy WriteCopyAndRename(const std::string& path, int earlierFd, const struct stat* earlier,
                        const char* data, std::size_t size, int& error) {
  Temporary temporary;
  if (!OpenTemporaryBeside(path, temporary)) {
    error = errno;
    return Copy::Failed;
  }
  if (!TakeOverAttributes(temporary.fd, earlierFd, earlier)) {
    Discard(temporary);
    return Copy::NotKeepable;
  }
  error = WriteAll(temporary.fd, data, size);
  // The new bytes on the disk before they take the earlier file's name, so that a crash leaves
  // one of the two whole.
  if (error == 0 && earlier != nullptr && fsync(temporary.fd) != 0) error = errno;
  if (error == 0) error = Publish(temporary, path, earlier != nullptr);
  if (error == 0) return Copy::Done;
  Discard(temporary);
  return Copy::Failed;
}

}  // namespace

int ReplaceFileContents(const std::string& name, const char* data, std::size_t size) {
  std::string path = name;
  if (const int error = FollowLinks(path)) return error;
  struct stat earlier {};
  if (stat(path.c_str(), &earlier) != 0) {
    if (errno != ENOENT) return errno;
    int error = 0;
    WriteCopyAndRename(path, -1, nullptr, data, size, error);
    return error;
  }
  if (S_ISDIR(earlier.st_mode)) return EISDIR;
  // Opening it for writing refuses what the user may not write, with the system's reason, and
  // is the road in place when the copy cannot stand for the file. (A pipe waits for its reader
  // here, as it would for any program writing to it.)
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (fstat(fd, &earlier) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  if (!S_ISREG(earlier.st_mode)) {  // a pipe or a device: what it takes, nothing to keep
    int error = WriteAll(fd, data, size);
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
  }
  if (earlier.st_nlink > 1) return WriteInPlace(fd, earlier.st_size, data, size);
  int error = 0;
  switch (WriteCopyAndRename(path, fd, &earlier, data, size, error)) {
    case Copy::Done:
      close(fd);
      return 0;
    case Copy::NotKeepable:
      return WriteInPlace(fd, earlier.st_size, data, size);
    case Copy::Failed:
      // A folder that takes no new file still lets its files be written.
      if (error == EACCES || error == EPERM || error == EROFS) {
        return WriteInPlace(fd, earlier.st_size, data, size);
      }
      close(fd);
      return error;
  }
  close(fd);
  return error;
}

namespace {
void NoticeOnly(int) {}
}  // namespace

void LetWritesFailInsteadOfEndingTheProgram() {
  // A handler that does nothing rather than SIG_IGN: the write fails just the same, and a
  // program started from here (the browser of the web link) gets the default back at exec,
  // which resets caught signals but keeps ignored ones.
  struct sigaction action {};
  action.sa_handler = NoticeOnly;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
}

UnicodeString CannotWriteFileMessage(const UnicodeString& fileName, int error) {
  const UnicodeString opening = u"No se pudo escribir el archivo \"" + fileName + u"\".\n";
  if (error == EOPNOTSUPP) {
    return opening +
           u"Este sistema de archivos no permite reservar antes el espacio del archivo, y sin "
           u"esa reserva escribirlo en su sitio podría destruir el contenido anterior. El "
           u"archivo se ha dejado como estaba.";
  }
  // The system's text, in the language of the user's locale, as every system message here.
  WCHAR reason[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(error), 0, reason, 512, nullptr);
  while (length > 0 && (reason[length - 1] == u'\n' || reason[length - 1] == u'\r')) --length;
  return opening + UnicodeString(reason, length);
}
