#pragma once
// Counts the files the process opens whose path starts with a given folder,
// by taking the C library's open calls in this executable: a command that
// parses a message twice opens its file more often than one that does not.

#include <string>

namespace bench {

// Counts from now on the opens of files under `folder` (an absolute path),
// from zero; an empty folder stops counting.
void CountOpensUnder(const std::string& folder);
long OpensCounted();

}  // namespace bench
