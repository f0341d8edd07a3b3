#pragma once
// File access of the stand-in client (attachments in and out). Names resolve
// without regard to case, as on the file system the add-in was written for,
// and every file is written by the one writer (platform/file_writer.h), so
// a failure never leaves half a file and nothing planted in the folder is
// written through.

#include <functional>
#include <string>
#include <string_view>

#include "runtime/variant.h"

namespace platform {
class Folder;
}

namespace host::files {

// The existing file or folder that `path` names in any case, else `path`.
std::string Resolve(std::string_view path);

enum class WriteFailure { None, NoFolder, NoPermission, ReadOnlyMedium, NoSpace, Other };

// Reads a whole file of data (platform/file_of_data.h); false when it cannot
// be read or is none: a device, a pipe or a file of /proc.
bool ReadAll(std::string_view path, runtime::ByteArray& out);
// On failure `error` (when given) gets the system's reason as an errno. A
// file another program holds open (a viewer showing it) is not replaced.
WriteFailure WriteAll(std::string_view path, const runtime::ByteArray& bytes, int* error = nullptr);

// Bytes that come in pieces: called with a receiver, hands it each piece in order.
using Pieces = std::function<void(const std::function<void(std::string_view)>& piece)>;
// Writes a copy of bytes that are kept elsewhere (a saved attachment), as
// WriteAll does, but unsynced (platform/durability.h). Whatever `bytes`
// raises goes on to the caller and leaves nothing behind.
WriteFailure WriteCopy(std::string_view path, const Pieces& bytes, int* error = nullptr);
// The same as a new file `name` right inside `folder`, never over anything
// that is there (EEXIST).
WriteFailure WriteCopy(const platform::Folder& folder, std::string_view name, const Pieces& bytes,
                       int* error = nullptr);

}  // namespace host::files
