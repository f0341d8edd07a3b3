#pragma once
// The seam for writes is the file writer's (platform/write_faults.h): a test
// makes one step of every following file write of a store fail, or reads
// what the writes did.

#include "platform/write_faults.h"

namespace host::mail {

using platform::WriteFaults;
using platform::WriteStep;

}  // namespace host::mail
