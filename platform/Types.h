// Basic types and constants of the VCL and Windows API that the program's logic speaks.
// Text is UTF-16 (char16_t) as on the original platform, so lengths count UTF-16 code units.
#pragma once

#include <cstdint>
#include <string>

using UnicodeString = std::u16string;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using HRESULT = long;

// A TColor is 0x00BBGGRR (red in the low byte).
using TColor = int;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clBtnFace = 0xF0F0F0;  // the usual button face of a light desktop theme

// Opaque handles. A window handle is the control it belongs to; a device context is a canvas.
class TWinControl;
class TCanvas;
struct TRegion;
using HWND = TWinControl*;
using HDC = TCanvas*;
using HRGN = TRegion*;
using HGDIOBJ = void*;
using HINSTANCE = void*;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// MessageBoxW flags and answers.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SW_SHOWNORMAL = 1;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crHourGlass = -11;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TCloseAction { caNone, caHide, caFree, caMinimize };

enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum TFormBorderStyle { bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// TDateTime: days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;
