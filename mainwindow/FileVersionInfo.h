// The fixed file version of one file, as the About box shows it.
#pragma once

#include "platform/Vcl.h"

class FileVersionInfo {
 public:
  // Reads the file's version at once. A file without a readable version record, a missing file
  // and a path of MAX_PATH units or more (it does not fit in FileName) give 0.0.0.0.
  explicit FileVersionInfo(const UnicodeString& path);

  // The four parts joined by dots, for example "4.4.3.1".
  UnicodeString ToString() const;

  WCHAR FileName[MAX_PATH];  // the path, NUL-terminated; empty when it did not fit
  DWORD Handle;
  int Major;
  int Minor;
  int Release;
  int Build;
};
