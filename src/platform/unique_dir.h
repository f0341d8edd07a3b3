#pragma once
// The owner of one open directory stream: it is closed when its owner goes.
// A stream made from a descriptor owns that descriptor too.

#include <dirent.h>

#include <memory>

namespace platform {

struct CloseDir {
  void operator()(DIR* dir) const {
    if (dir) ::closedir(dir);
  }
};
using UniqueDir = std::unique_ptr<DIR, CloseDir>;

}  // namespace platform
