// Putting a finished file's bytes under a name the user chose, the way a careful editor saves:
// a copy renamed into place where that keeps the file what it was, else a write in place.
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// A new name beside path, made and opened exclusively (mode 0600). Its last component is a dot,
// at most 200 bytes of the target's name (cut between characters) and six random characters,
// so it fits wherever the target's name does.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  std::size_t keep = std::min<std::size_t>(name.size(), 200);
  auto inside = [&](std::size_t at) {  // a UTF-8 continuation byte: the middle of a character
    return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
  };
  while (keep > 0 && keep < name.size() && inside(keep)) --keep;
  temporary = folder + "." + name.substr(0, keep) + ".XXXXXX";
  return mkostemp(temporary.data(), O_CLOEXEC);
}

// The file open as fd, written from its start and cut to the new size.
int WriteInPlace(int fd, bool regular, const char* data, std::size_t size) {
  int error = regular && ftruncate(fd, 0) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, data, size);
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The creation mask, read by setting it back at once.
mode_t CreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The temporary gets the earlier file's owner, group and permission bits (or, for a new file,
// what creating it would give); false when they cannot all be kept.
bool TakeOverAttributes(int temporary, const struct stat* earlier) {
  if (earlier == nullptr) return fchmod(temporary, 0666 & ~CreationMask()) == 0;
  if (fchown(temporary, earlier->st_uid, earlier->st_gid) != 0) {
    (void)fchown(temporary, static_cast<uid_t>(-1), earlier->st_gid);  // a group of the user's
  }
  struct stat now {};
  return fchmod(temporary, earlier->st_mode & 07777) == 0 && fstat(temporary, &now) == 0 &&
         now.st_uid == earlier->st_uid && now.st_gid == earlier->st_gid;
}

// Outcome of writing a complete copy beside the target and renaming it over the target.
enum class Copy { Done, Failed, NotKeepable };

Copy WriteCopyAndRename(const std::string& path, const struct stat* earlier, const char* data,
                        std::size_t size, int& error) {
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) {
    error = errno;
    return Copy::Failed;
  }
  if (!TakeOverAttributes(fd, earlier)) {
    close(fd);
    unlink(temporary.c_str());
    return Copy::NotKeepable;
  }
  error = WriteAll(fd, data, size);
  // The new bytes on the disk before they take the earlier file's name, so that a crash leaves
  // one of the two whole.
  if (error == 0 && earlier != nullptr && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error == 0 ? Copy::Done : Copy::Failed;
}

}  // namespace

int ReplaceFileContents(const std::string& name, const char* data, std::size_t size) {
  std::string path = name;
  if (const int error = FollowLinks(path)) return error;
  struct stat earlier {};
  if (stat(path.c_str(), &earlier) != 0) {
    if (errno != ENOENT) return errno;
    int error = 0;
    WriteCopyAndRename(path, nullptr, data, size, error);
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
  const bool regular = S_ISREG(earlier.st_mode);
  if (!regular || earlier.st_nlink > 1) return WriteInPlace(fd, regular, data, size);
  int error = 0;
  switch (WriteCopyAndRename(path, &earlier, data, size, error)) {
    case Copy::Done:
      close(fd);
      return 0;
    case Copy::NotKeepable:
      return WriteInPlace(fd, true, data, size);
    case Copy::Failed:
      // A folder that takes no new file still lets its files be written.
      if (error == EACCES || error == EPERM || error == EROFS) {
        return WriteInPlace(fd, true, data, size);
      }
      close(fd);
      return error;
  }
  close(fd);
  return error;
}

UnicodeString CannotWriteFileMessage(const UnicodeString& fileName, int error) {
  // The system's text, in the language of the user's locale, as every system message here.
  WCHAR reason[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(error), 0, reason, 512, nullptr);
  while (length > 0 && (reason[length - 1] == u'\n' || reason[length - 1] == u'\r')) --length;
  return u"No se pudo escribir el archivo \"" + fileName + u"\".\n" + UnicodeString(reason, length);
}
