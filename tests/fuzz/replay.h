#pragma once
// Replays a fuzz target's corpus (tests/data/fuzz/<target>/) through the
// target's entry point in a regression test, so that every input once found
// interesting stays sound.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

inline std::filesystem::path CorpusFolder(const std::string& target) {
  return std::filesystem::path(LUMIVANE_TEST_DATA) / "fuzz" / target;
}

inline std::vector<std::uint8_t> InputBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every input of the corpus must give the entry's empty text; files whose
// names start with a dot (.gitattributes) are no inputs.
template <class Entry>
void Replay(const std::string& target, Entry entry) {
  const std::filesystem::path folder = CorpusFolder(target);
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int files = 0;
  for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().filename().string().front() == '.') continue;
    SCOPED_TRACE(file.path().filename().string());
    const std::vector<std::uint8_t> bytes = InputBytes(file.path());
    EXPECT_EQ(entry(std::span<const std::uint8_t>(bytes)), "");
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace fuzz
