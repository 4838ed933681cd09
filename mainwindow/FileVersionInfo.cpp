// Reading one file's fixed file version through GetFileVersionInfoW and VerQueryValueW, and its
// text as the About box shows it.
#include "mainwindow/FileVersionInfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

FileVersionInfo::FileVersionInfo(const UnicodeString& path)
    : FileName{}, Handle(0), Major(0), Minor(0), Release(0), Build(0) {
  // A path cut to fit, or cut at an embedded NUL, would name another file: read none instead.
  if (path.size() >= MAX_PATH || path.find(u'\0') != UnicodeString::npos) return;
  std::copy(path.begin(), path.end(), FileName);
  FileName[path.size()] = u'\0';

  const DWORD size = GetFileVersionInfoSizeW(FileName, &Handle);
  if (size == 0) return;
  std::vector<unsigned char> buffer(size);
  if (!GetFileVersionInfoW(FileName, 0, size, buffer.data())) return;
  void* record = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(buffer.data(), u"\\", &record, &length) || record == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return;
  }
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, record, sizeof info);
  Major = static_cast<int>(info.dwFileVersionMS >> 16);
  Minor = static_cast<int>(info.dwFileVersionMS & 0xFFFF);
  Release = static_cast<int>(info.dwFileVersionLS >> 16);
  Build = static_cast<int>(info.dwFileVersionLS & 0xFFFF);
}

UnicodeString FileVersionInfo::ToString() const {
  return FormatW("%d.%d.%d.%d", Major, Minor, Release, Build);
}
