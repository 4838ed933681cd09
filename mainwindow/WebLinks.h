// The maker's web address shown in the main window and the product page it opens.
#pragma once

inline constexpr char16_t kMakerWebAddress[] = u"www.klemvarto.com";
inline constexpr char16_t kProductPageUrl[] = u"https://www.klemvarto.com/pixmarko";
