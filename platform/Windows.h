// The Windows functions the program calls, over POSIX and Qt:
// MessageBoxW, ShellExecuteW (the default browser for a web address), SHGetFolderPathW for
// the common application-data folder ($XDG_DATA_HOME when absolute, else $HOME/.local/share),
// GetFileAttributesW (stat: a regular file has the archive attribute), GetLastError and
// SetLastError (errno), FormatMessageW (strerror, with the system's closing line break),
// CompareStringW with NORM_IGNORECASE (ICU's collator of the locale of LC_ALL, LC_COLLATE or
// LANG, the root order for C and POSIX; case ignored, accents kept) and its UTF-8 form, the
// file-version functions (a version record in an ELF section of the program file), and the GDI
// clipping and copying on a bitmap's canvas.
#pragma once

#include "platform/Types.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCommand);

constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr int MAX_PATH = 260;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);
constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007AL);
// The longest path this system takes (Linux's PATH_MAX, its NUL included).
constexpr int MAX_SYSTEM_PATH = 4096;
// Fills path (MAX_SYSTEM_PATH units) with the folder, without a trailing separator, its bytes
// kept as FileNameToUnicode keeps them; S_OK on success. E_FAIL when neither XDG_DATA_HOME nor
// HOME is an absolute folder; E_NOT_SUFFICIENT_BUFFER when the folder does not fit (path empty
// in both cases).
HRESULT SHGetFolderPathW(HWND owner, int folder, void* token, DWORD flags, LPWSTR path);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
DWORD GetFileAttributesW(LPCWSTR fileName);

DWORD GetLastError();
void SetLastError(DWORD code);

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
// The system's text for an error code in buffer (size units); the count of units written, 0
// when there is no text. FROM_HMODULE finds none: this system has no message modules.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, void* arguments);

constexpr DWORD LOCALE_USER_DEFAULT = 0x0400;
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
// A length of -1 means NUL-terminated. Returns CSTR_*, or 0 on failure.
int CompareStringW(DWORD locale, DWORD flags, LPCWSTR string1, int count1, LPCWSTR string2,
                   int count2);
// The layer's own: CompareStringW's order (NORM_IGNORECASE or not) of two UTF-8 texts of the
// given byte lengths, compared without converting them; an ill-formed sequence reads as U+FFFD,
// one for each maximal part of it that could begin a character (Unicode's recommended
// practice; UTF8ToUnicodeString's count of them may differ). Returns CSTR_*.
int CompareStringUtf8(DWORD flags, const char* string1, std::size_t count1, const char* string2,
                      std::size_t count2);

// The program file's fixed version information.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, void* data);
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length);

// GDI on a bitmap's canvas.
constexpr DWORD SRCCOPY = 0x00CC0020;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A null region removes the clip. Returns a non-zero value on success.
int SelectClipRgn(HDC dc, HRGN region);
BOOL DeleteObject(HGDIOBJ object);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
