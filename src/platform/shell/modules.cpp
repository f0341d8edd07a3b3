// Library and function lookup over the table of functions the stand-ins
// provide.
#include "platform/shell/modules.h"

#include "platform/shell/shell.h"
#include "runtime/text.h"

namespace platform::shell {

// Lower-cases and strips one trailing ".dll", so "KERNEL32.DLL" and "kernel32" name one library.
// The name ".dll" alone is kept because the size must exceed 4.
std::string Modules::Canonical(std::string_view name) {
  std::string out = runtime::LCase(name);
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".dll") == 0) out.resize(out.size() - 4);
  return out;
}

Modules::Library* Modules::ByHandle(long hModule) {
  // Zero never matches. Other handles are found by a linear search over the libraries.
  if (hModule == 0) return nullptr;
  for (auto& [name, lib] : libraries_) {
    if (lib.handle == hModule) return &lib;
  }
  return nullptr;
}

// A library exists once it has a function. Its handle is assigned once, and handles are spaced
// 0x10000 apart.
void Modules::AddFunction(std::string_view library, std::string function) {
  Library& lib = libraries_[Canonical(library)];
  if (lib.handle == 0) {
    lib.handle = nextHandle_;
    nextHandle_ += 0x10000;
  }
  lib.functions.insert(std::move(function));
}

void Modules::RemoveFunction(std::string_view library, std::string_view function) {
  auto it = libraries_.find(Canonical(library));
  if (it != libraries_.end()) it->second.functions.erase(std::string(function));
}

// Dropping a library discards its handle and load count, so adding it back gives a new handle.
void Modules::RemoveLibrary(std::string_view library) { libraries_.erase(Canonical(library)); }

long Modules::LoadCount(std::string_view library) const {
  auto it = libraries_.find(Canonical(library));
  return it == libraries_.end() ? 0 : it->second.loads;
}

// Each successful load raises the count and returns the same handle.
long Modules::LoadLibraryA(std::string_view name) {
  seam_->Enter("LoadLibraryA", FormatCall("LoadLibraryA", name));
  auto it = libraries_.find(Canonical(name));
  if (it == libraries_.end()) return 0;
  ++it->second.loads;
  return it->second.handle;
}

// The library must be loaded. The address comes from the function's position in the library's
// collection: the third entry of a library at 0x10000 gives 0x10000 + 0x1000 + 0x20 = 0x11020.
long Modules::GetProcAddress(long hModule, std::string_view procName) {
  seam_->Enter("GetProcAddress", FormatCall("GetProcAddress", hModule, procName));
  Library* lib = ByHandle(hModule);
  if (lib == nullptr || lib->loads == 0) return 0;
  auto fn = lib->functions.find(std::string(procName));
  if (fn == lib->functions.end()) return 0;
  return hModule + 0x1000 + 0x10 * static_cast<long>(std::distance(lib->functions.begin(), fn));
}

// Fails once the count is zero, so frees beyond loads return 0. The library itself stays defined.
long Modules::FreeLibrary(long hModule) {
  seam_->Enter("FreeLibrary", FormatCall("FreeLibrary", hModule));
  Library* lib = ByHandle(hModule);
  if (lib == nullptr || lib->loads == 0) return 0;
  --lib->loads;
  return 1;
}

long LoadLibraryA(std::string_view name) { return Current().modules.LoadLibraryA(name); }
long GetProcAddress(long hModule, std::string_view procName) {
  return Current().modules.GetProcAddress(hModule, procName);
}
long FreeLibrary(long hModule) { return Current().modules.FreeLibrary(hModule); }

}  // namespace platform::shell
