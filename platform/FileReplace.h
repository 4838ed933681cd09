// Putting a finished file's bytes under a name the user chose, so that the file stays the user's
// own: the one road for every file the program writes on the user's behalf.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

// Writes size bytes at data as the whole contents of the file at path (the system's bytes of
// the name). A symbolic link is followed and its target written. An existing regular file is
// replaced by a complete copy made beside it and renamed into place, with its permission bits,
// owner and group; where that cannot keep what the file is (another owner or group the user
// may not give, more than one link, not a regular file, a folder that takes no new file) the
// file is written in place, as opening it for writing would. An existing file the user may not
// write is refused before anything is touched. Returns 0, or the errno value of the failure;
// on the rename road a failure leaves the earlier file with its bytes and nothing beside it.
int ReplaceFileContents(const std::string& path, const char* data, std::size_t size);

// "No se pudo escribir el archivo "name"." and, on the next line, the system's reason for
// error in the user's language.
UnicodeString CannotWriteFileMessage(const UnicodeString& fileName, int error);
