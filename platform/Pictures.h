// Loading a picture file into a TImage, as the VCL's TPicture::LoadFromFile, and the pictures of
// the program's icon that the build compiles into the program.
//
// The image's bitmap has no transparency (as a VCL TBitmap with a transparent colour, the
// transparent parts take the colour behind the image), so the loader paints them in the colour
// it is given.
#pragma once

#include "platform/ExtCtrls.h"
#include "platform/Types.h"

// The program's icon, compiled into the program (Qt resource paths); every size is square.
inline constexpr char16_t kProgramIconPath16[] = u":/icons/pixmarko-16.png";
inline constexpr char16_t kProgramIconPath32[] = u":/icons/pixmarko-32.png";
inline constexpr char16_t kProgramIconPath48[] = u":/icons/pixmarko-48.png";
inline constexpr char16_t kProgramIconPath64[] = u":/icons/pixmarko-64.png";
inline constexpr char16_t kProgramIconPath128[] = u":/icons/pixmarko-128.png";
inline constexpr char16_t kProgramIconPath256[] = u":/icons/pixmarko-256.png";

// Replaces the image's picture with the file (PNG, BMP, JPEG: what Qt reads; a path beginning
// with ":/" names a picture compiled into the program), its transparent parts painted in
// background. Returns false, leaving the picture as it was, when the file cannot be read;
// throws EOutOfResources when the picture is too large for a bitmap.
bool LoadPictureFromFile(TImage& image, const UnicodeString& fileName, TColor background);
