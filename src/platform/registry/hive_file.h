#pragma once
// The hive file: REGEDIT4 text that a person can read and edit.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quenstor\Lumivane\Settings]
//   @="default value"
//   "DefaultViewer"="C:\\Tools\\view.exe"
//   "SlideShowInterval"=dword:00000005
//   "Bytes"=hex:00,1f,a0
//   "Path"=hex(2):25,54,45,4d,50,25,00
//   "List"=hex(7):61,00,62,00,00,00
//
// Quoted texts escape only \\ and \"; a backslash before any other character
// stands for itself, which keeps hand-typed Windows paths readable. A text
// that cannot be written in quotes (no terminating NUL, inner NUL, line
// breaks) is written as hex(1). Long hex lists continue on the next line
// after a trailing backslash. Lines starting with ';' are comments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace platform::registry {

// The largest hive file read or written. The tree of a hive takes several
// times its text in memory, so a bigger file, which no setting of this
// program comes near, is refused before it is read.
inline constexpr std::size_t kMaxHiveFileBytes = 8u << 20;

// What could not be read. Lines that cannot be read are left out and every
// other line is read, unless the file as a whole is no hive.
struct HiveFileError {
  int line = 0;            // the first line left out, 1-based; 0 when only the file as a whole is at fault
  std::string text;        // that line as written, shortened when long and with control characters as '?'
  std::string message;     // why that line (or the file) cannot be read
  int otherLines = 0;      // further lines left out
  bool wholeFile = false;  // no hive at all (no REGEDIT4 line): nothing was read
  // The file ends before its final blank line (the writer always ends with
  // one): cut short, or not written whole. Everything read is whole.
  bool cut = false;
};

std::string WriteHiveText(const KeyNode& top, std::string_view rootName);

// Fills `top` (empty on entry) from the text of a hive file for `rootName`.
// On an error `top` holds every line that could be read, except when the
// error is `wholeFile`; a last line without its line break may be cut inside
// and is left out. Keys may nest kMaxKeyDepth levels deep.
std::optional<HiveFileError> ReadHiveText(std::string_view text, std::string_view rootName, KeyNode& top);

// "line 4 ("A"=dword:zz): a dword needs ...; 2 more lines ...", for a person.
std::string DescribeHiveFileError(const HiveFileError& error);

}  // namespace platform::registry
