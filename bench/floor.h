#pragma once
// The least work an extraction of a synthetic Maildir needs, written here
// without the project's code: each message file read once, the base64 parts
// (as WriteMaildir lays them out) decoded straight into a buffer kept per
// thread, and each written with one open, write and close, on `threads`
// threads. Answers the seconds; exits on any failure.

#include <filesystem>

namespace bench {

double ExtractionFloor(const std::filesystem::path& store, const std::filesystem::path& out, unsigned threads);

}  // namespace bench
