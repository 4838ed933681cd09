// Where the program file keeps its version: the build puts one VS_FIXEDFILEINFO (Windows.h) into
// an ELF section of this name in the executable, and GetFileVersionInfoSizeW,
// GetFileVersionInfoW and VerQueryValueW read it back from the file a path names. A file
// without that section has no version information, as a Windows file without a version
// resource.
#pragma once

#define PIXMARKO_VERSION_SECTION ".pixmarko_version"
