// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW over the version record that
// the build puts into the program file (VersionRecord.h).
//
// The file is read with plain POSIX calls and its ELF64 section headers are parsed by hand, so a
// path names any file: one without the section, or not an ELF file at all, has no version
// information (size 0), as a Windows file without a version resource. Every offset and size
// read from the file is checked against the file's length before it is used.
//
// The block that GetFileVersionInfoW fills is our own small layout: a DWORD with the block's
// length, a DWORD with the record's length, then the record's bytes. VerQueryValueW knows only
// the root block "\", which yields the VS_FIXEDFILEINFO; there are no string tables.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/VersionRecord.h"
#include "platform/Windows.h"

namespace {

// No record of ours is larger; a bigger section of that name is not one.
constexpr std::uint64_t kMaxRecordSize = 4096;
// Bounds on what we are willing to read of a file's section table.
constexpr std::uint64_t kMaxSections = 1u << 20;
constexpr std::uint64_t kMaxNamesSize = 1u << 20;
constexpr DWORD kHeaderSize = 2 * sizeof(DWORD);

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The file's length, or -1 when it is not a regular file.
  long long Length() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
  }
  // Reads exactly count bytes at offset; false on a short read or an error.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
      ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

// True when [offset, offset + size) lies within a file of the given length.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t length) {
  return offset <= length && size <= length - offset;
}

// Reads the version section of the file into record. False, with the last error set, when the
// file cannot be read or holds no such section.
bool ReadVersionRecord(LPCWSTR fileName, std::vector<unsigned char>& record) {
  if (fileName == nullptr) {
    SetLastError(EINVAL);
    return false;
  }
  File file(UnicodeToSystemNarrow(UnicodeString(fileName)));
  if (!file.IsOpen()) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  const long long signedLength = file.Length();
  if (signedLength < 0) {
    SetLastError(ENODATA);
    return false;
  }
  const auto length = static_cast<std::uint64_t>(signedLength);
  auto none = [] {
    SetLastError(ENODATA);
    return false;
  };

  Elf64_Ehdr header{};
  if (!file.ReadAt(0, &header, sizeof header)) return none();
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    return none();
  }
  // The record is read as the machine's own numbers, so only a file of this byte order has one.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (header.e_ident[EI_DATA] != ELFDATA2LSB) return none();
#else
  if (header.e_ident[EI_DATA] != ELFDATA2MSB) return none();
#endif
  if (header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr)) return none();

  // More than 0xff00 sections, or a name table index beyond that, live in section 0.
  Elf64_Shdr first{};
  if (!Within(header.e_shoff, sizeof first, length) ||
      !file.ReadAt(header.e_shoff, &first, sizeof first)) {
    return none();
  }
  const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  const std::uint64_t namesIndex =
      header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
  if (count == 0 || count > kMaxSections || namesIndex >= count ||
      !Within(header.e_shoff, count * sizeof(Elf64_Shdr), length)) {
    return none();
  }
  std::vector<Elf64_Shdr> sections(count);
  if (!file.ReadAt(header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) return none();

  const Elf64_Shdr& namesSection = sections[namesIndex];
  if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > kMaxNamesSize ||
      !Within(namesSection.sh_offset, namesSection.sh_size, length)) {
    return none();
  }
  std::vector<char> names(namesSection.sh_size);
  if (!file.ReadAt(namesSection.sh_offset, names.data(), names.size())) return none();

  static constexpr char kWanted[] = PIXMARKO_VERSION_SECTION;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.size() || names.size() - section.sh_name < sizeof kWanted ||
        std::memcmp(&names[section.sh_name], kWanted, sizeof kWanted) != 0) {
      continue;
    }
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > kMaxRecordSize ||
        !Within(section.sh_offset, section.sh_size, length)) {
      return none();
    }
    record.resize(section.sh_size);
    if (!file.ReadAt(section.sh_offset, record.data(), record.size())) return none();
    return true;
  }
  return none();
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  std::vector<unsigned char> record;
  if (!ReadVersionRecord(fileName, record)) return 0;
  return kHeaderSize + static_cast<DWORD>(record.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD size, void* data) {
  if (data == nullptr || size < kHeaderSize) {
    SetLastError(EINVAL);
    return 0;
  }
  std::vector<unsigned char> record;
  if (!ReadVersionRecord(fileName, record)) return 0;
  // As on Windows, a buffer that is too small gets the beginning of the information.
  const DWORD valueSize = std::min<DWORD>(size - kHeaderSize, static_cast<DWORD>(record.size()));
  const DWORD blockSize = kHeaderSize + valueSize;
  auto* out = static_cast<unsigned char*>(data);
  std::memcpy(out, &blockSize, sizeof blockSize);
  std::memcpy(out + sizeof blockSize, &valueSize, sizeof valueSize);
  std::memcpy(out + kHeaderSize, record.data(), valueSize);
  return 1;
}

BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) return 0;
  if (UnicodeString(subBlock) != u"\\") return 0;
  const auto* in = static_cast<const unsigned char*>(block);
  DWORD blockSize = 0;
  DWORD valueSize = 0;
  std::memcpy(&blockSize, in, sizeof blockSize);
  std::memcpy(&valueSize, in + sizeof blockSize, sizeof valueSize);
  if (valueSize == 0 || blockSize != kHeaderSize + valueSize) return 0;
  // A record that does not open with the fixed-information signature is not one.
  DWORD signature = 0;
  if (valueSize >= sizeof signature) std::memcpy(&signature, in + kHeaderSize, sizeof signature);
  if (signature != 0xFEEF04BDu) return 0;
  *buffer = const_cast<unsigned char*>(in + kHeaderSize);
  *length = valueSize;
  return 1;
}
