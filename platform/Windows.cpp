#include "platform/Windows.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Prompter.h"
#include "QtBridge.h"
#include "platform/SysUtils.h"

namespace {

thread_local DWORD lastError = 0;

std::size_t Length(LPCWSTR text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

UnicodeString FromW(LPCWSTR text) { return text ? UnicodeString(text, Length(text)) : UnicodeString(); }

// The ICU locale that orders texts, in the order POSIX gives the variables: LC_ALL,
// LC_COLLATE, then LANG; "C" and "POSIX" (or none) stand for the root order, in which accented
// letters sort beside their base letters as in the system's invariant locale. The name's codeset
// and modifier ("es_ES.UTF-8@euro") do not change the order; a language ICU does not know
// falls back to the root order.
std::string CollationLocale() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != 0) {
      name = value;
      break;
    }
  }
  name = name.substr(0, name.find_first_of(".@"));
  return name.empty() || name == "C" || name == "POSIX" ? std::string("root") : name;
}

// A collator of the user's locale at the given strength, accents kept, punctuation and digits
// compared as characters; null when ICU has none (no data), and then texts compare by their
// code points.
UCollator* OpenCollator(UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(CollationLocale().c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  ucol_setStrength(collator, strength);
  return collator;
}

// The collators of the program's run: case ignored (secondary strength) or not. ICU's rule is
// one collator a thread, and SQLite's sorter compares names on helper threads, so each thread
// compares with its own clone of the run's two (a clone shares the locale's data).
UCollator* UserCollator(bool ignoreCase) {
  static UCollator* const models[2] = {OpenCollator(UCOL_TERTIARY), OpenCollator(UCOL_SECONDARY)};
  struct Clones {
    UCollator* collators[2] = {};
    ~Clones() {
      for (UCollator* collator : collators) ucol_close(collator);
    }
  };
  thread_local Clones clones;
  const int which = ignoreCase ? 1 : 0;
  UCollator*& own = clones.collators[which];
  if (own == nullptr && models[which] != nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    own = ucol_clone(models[which], &status);
    if (U_FAILURE(status)) {
      ucol_close(own);
      own = nullptr;
      return models[which];  // no memory for a clone: the run's own, as a last resort
    }
  }
  return own;
}

int ResultOf(UCollationResult result) {
  return result == UCOL_LESS ? CSTR_LESS_THAN : result == UCOL_GREATER ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return CurrentPrompter().ShowBox(BoxKind::MessageBox, owner, FromW(text), FromW(caption), type);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, int) {
  // Values above 32 mean success, as the original function reports it.
  bool opened = CurrentPrompter().OpenUrl(FromW(file));
  return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(opened ? 42 : 2));
}

HRESULT SHGetFolderPathW(HWND, int folder, void*, DWORD, LPWSTR path) {
  path[0] = 0;
  if (folder != CSIDL_COMMON_APPDATA) return E_FAIL;
  // Only an absolute folder counts (a relative XDG_DATA_HOME is ignored, as the XDG rules say);
  // with neither there is no data folder, never one at the root or under the working folder.
  std::string dir;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    dir = dataHome;
  } else if (home != nullptr && home[0] == '/') {
    dir = std::string(home) + "/.local/share";
  } else {
    return E_FAIL;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The bytes as given, also those that are not UTF-8.
  const UnicodeString wide = FileNameToUnicode(dir);
  // Too long is not "no home": the caller tells the person which limit it passed.
  if (wide.size() >= static_cast<std::size_t>(MAX_SYSTEM_PATH)) return E_NOT_SUFFICIENT_BUFFER;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return S_OK;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  struct stat info {};
  if (stat(UnicodeToSystemNarrow(FromW(fileName)).c_str(), &info) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (!S_ISREG(info.st_mode)) return 0x80;  // FILE_ATTRIBUTE_NORMAL: a device, a pipe
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

DWORD FormatMessageW(DWORD flags, const void*, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                     void*) {
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || size == 0) return 0;
  const char* text = std::strerror(static_cast<int>(messageId));
  if (text == nullptr || text[0] == 0) return 0;
  // The system's texts end with a line break.
  UnicodeString wide = NarrowToUnicode(text) + u"\n";
  if (wide.size() >= size) wide.resize(size - 1);
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = 0;
  return static_cast<DWORD>(wide.size());
}

int CompareStringW(DWORD, DWORD flags, LPCWSTR string1, int count1, LPCWSTR string2, int count2) {
  if (string1 == nullptr || string2 == nullptr) return 0;
  std::size_t n1 = count1 < 0 ? Length(string1) : static_cast<std::size_t>(count1);
  std::size_t n2 = count2 < 0 ? Length(string2) : static_cast<std::size_t>(count2);
  UCollator* collator = UserCollator((flags & NORM_IGNORECASE) != 0);
  if (collator == nullptr) {
    const int order = std::u16string_view(string1, n1).compare(std::u16string_view(string2, n2));
    return order < 0 ? CSTR_LESS_THAN : order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
  }
  return ResultOf(ucol_strcoll(collator, string1, static_cast<int32_t>(n1), string2,
                               static_cast<int32_t>(n2)));
}

int CompareStringUtf8(DWORD flags, const char* string1, std::size_t count1, const char* string2,
                      std::size_t count2) {
  UCollator* collator = UserCollator((flags & NORM_IGNORECASE) != 0);
  if (collator == nullptr) {
    const int order = std::string_view(string1, count1).compare(std::string_view(string2, count2));
    return order < 0 ? CSTR_LESS_THAN : order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
  }
  UErrorCode status = U_ZERO_ERROR;
  return ResultOf(ucol_strcollUTF8(collator, string1, static_cast<int32_t>(count1), string2,
                                   static_cast<int32_t>(count2), &status));
}
