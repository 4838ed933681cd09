// Putting a finished file's bytes under a name the user chose, so that the file stays the user's
// own: the one road for every file the program writes on the user's behalf.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

// Writes size bytes at data as the whole contents of the file at path (the system's bytes of
// the name). A symbolic link is followed and its target written. An existing regular file is
// replaced by a complete copy made beside it and renamed into place, with its permission bits,
// owner, group and extended attributes (its ACL among them); where that cannot keep what the
// file is (another owner or group the user may not give, an attribute the user may not copy,
// more than one link, a folder that takes no new file) the file is written in place, its new
// length reserved before its first byte is overwritten. A pipe or a device gets the bytes as
// it would from any program. An existing file the user may not write is refused before
// anything is touched. The copy is made as an anonymous file where the file system offers one,
// so a process killed while writing it leaves nothing beside the file; elsewhere it is a
// hidden ".name.XXXXXX" until it is renamed. Returns 0, or the errno value of the failure
// (EOPNOTSUPP: written in place on a file system that cannot reserve the length). A failure
// on a regular file that the system reports before writing (no space, a quota, a file-size
// limit, EOPNOTSUPP) leaves it with its earlier bytes and nothing beside it.
int ReplaceFileContents(const std::string& path, const char* data, std::size_t size);

// Makes a broken pipe (SIGPIPE) and a write past the file-size limit (SIGXFSZ) fail the write
// with EPIPE or EFBIG instead of ending the process. Called at start-up, before anything is
// written, by TApplication::Initialize.
void LetWritesFailInsteadOfEndingTheProgram();

// "No se pudo escribir el archivo "name"." and, on the next line, the system's reason for
// error in the user's language (for EOPNOTSUPP, that the file system cannot reserve the space
// and the file was left as it was).
UnicodeString CannotWriteFileMessage(const UnicodeString& fileName, int error);
