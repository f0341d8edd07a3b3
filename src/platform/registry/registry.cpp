// The registry stand-in: one hive per root, reached through calls shaped like
// the advapi32 functions, returning result codes.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/file_writer.h"
#include "platform/registry/hive_file.h"
#include "platform/unique_fd.h"
#include "runtime/error.h"

namespace platform::registry {

namespace {

// Rights that change something: a protected root refuses a handle asking for any of them.
constexpr long kDelete = 0x10000;
constexpr long kWriteDac = 0x40000;
constexpr long kWriteOwner = 0x80000;
// Any one of these bits in samDesired is enough for OpenKey or CreateKey to refuse a handle on a
// write-protected hive. Reading rights such as KEY_QUERY_VALUE are not in the set, so a read-only
// open of a protected hive still succeeds.
constexpr long kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | kDelete | kWriteDac | kWriteOwner;

// Names cross the original calls as C strings: a NUL ends them.
std::string_view CutAtNul(std::string_view s) {
  // "Name\0rest" becomes "Name"; a view without a NUL is returned whole.
  const auto p = s.find('\0');
  return p == std::string_view::npos ? s : s.substr(0, p);
}

// The hive file is read line by line, so a key or value name holding CR or LF could not be written
// and read back. Resolve and SetValue refuse such names.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A predefined root passes every check. Any other handle needs at least one bit of `right` in the
// access it was opened with.
bool Allowed(const auto& handle, long right) { return handle.predefined || (handle.access & right) != 0; }

std::string ErrnoText(int code) { return std::strerror(code); }

// Save compares this pair with hive.onDisk and skips the write when they match. Two texts of equal
// size and equal std::hash count as the same file.
std::pair<std::size_t, std::size_t> Fingerprint(std::string_view text) {
  return {text.size(), std::hash<std::string_view>{}(text)};
}

}  // namespace

// "ab" becomes 61 62 00. This is the one-NUL form that WriteValue puts in quotes and ReadValueLine
// builds from a quoted text.
ByteArray SzData(std::string_view text) {
  ByteArray out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Each text is NUL-ended, then one more NUL ends the list: {"a","b"} gives 61 00 62 00 00, and an
// empty list gives a single 00.
ByteArray MultiSzData(const std::vector<std::string>& texts) {
  ByteArray out;
  for (const auto& t : texts) {
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

// Least significant byte first: 0x12345678 becomes 78 56 34 12, the order WriteValue reassembles
// into dword:.
ByteArray DwordData(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::string_view CallName(Call call) {
  switch (call) {
    case Call::OpenKey: return "OpenKey";
    case Call::CreateKey: return "CreateKey";
    case Call::CloseKey: return "CloseKey";
    case Call::DeleteKey: return "DeleteKey";
    case Call::DeleteValue: return "DeleteValue";
    case Call::EnumKey: return "EnumKey";
    case Call::EnumValue: return "EnumValue";
    case Call::QueryValue: return "QueryValue";
    case Call::SetValue: return "SetValue";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

Registry::Registry() {
  // The order fixes the hive indexes: 0 is the classes root, 1 the current user, 2 the local
  // machine. Resolve relies on index 0 being the classes root.
  const HKEY roots[3] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  const char* names[3] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
  for (int i = 0; i < 3; ++i) {
    hives_[i].root = roots[i];
    hives_[i].name = names[i];
    hives_[i].top = std::make_shared<KeyNode>();
    hives_[i].top->name = names[i];
  }
  // Report passes every message here after keeping it in reports_.
  diagnostics = [](const std::string& message) { std::cerr << message << '\n'; };
}

Registry::~Registry() {
  try {
    // Clearing saveFailed lets Flush retry hives whose earlier save failed. saveBlocked still
    // holds, so a file that was set aside or could not be read is not written.
    for (Hive& hive : hives_) hive.saveFailed = false;  // its last chance
    Flush();
  } catch (...) {
    // A destructor must not throw; what could not be saved was reported already.
  }
}

// Any handle value other than the three roots gives an empty name.
std::string Registry::FileName(HKEY root) {
  switch (static_cast<std::uint32_t>(root)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT.reg";
    case 0x80000001u: return "HKEY_CURRENT_USER.reg";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE.reg";
  }
  return {};
}

long Registry::LookupHandle(HKEY key, Handle& out) const {
  for (int i = 0; i < 3; ++i) {
    const HKEY root = hives_[i].root;
    // A root also matches when its value arrives as a signed 32-bit number widened to HKEY, which
    // matters where HKEY is wider than 32 bits. Each lookup builds a fresh root Handle with full
    // access that shares the hive's current top.
    if (key == root || key == static_cast<HKEY>(static_cast<std::int32_t>(static_cast<std::uint32_t>(root)))) {
      out = Handle{hives_[i].top, i, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    }
  }
  // Opened handles live in handles_. A value found in neither place gives ERROR_INVALID_HANDLE.
  auto it = handles_.find(key);
  if (it == handles_.end()) return ERROR_INVALID_HANDLE;
  out = it->second;
  return ERROR_SUCCESS;
}

Registry::Resolved Registry::Resolve(HKEY key, std::string_view subKey) const {
  Resolved r;
  r.code = LookupHandle(key, r.base);
  if (r.code != ERROR_SUCCESS) return r;
  if (r.base.key->deleted) {
    r.code = ERROR_KEY_DELETED;
    return r;
  }
  // Trailing backslashes are dropped, so "A\B\" splits into A and B. An empty path leaves no parts
  // and means the base key itself.
  std::string_view path = CutAtNul(subKey);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (!path.empty() && path.front() == '\\') {
    // Only the classes root forgives one leading backslash, as the original did.
    if (!(r.base.predefined && r.base.hive == 0)) {
      r.code = ERROR_BAD_PATHNAME;
      return r;
    }
    path.remove_prefix(1);
  }
  if (path.empty()) return r;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    // A doubled backslash, as in "A\\B", leaves an empty part and fails the whole path.
    if (part.empty()) {
      r.code = ERROR_BAD_PATHNAME;
      return r;
    }
    if (HasLineBreak(part)) {
      r.code = ERROR_INVALID_PARAMETER;
      return r;
    }
    r.parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return r;
}

// Callers check r.code first. The walk stops with null at the first part that has no subkey.
std::shared_ptr<KeyNode> Registry::FindKey(const Resolved& r) {
  std::shared_ptr<KeyNode> node = r.base.key;
  for (const auto& part : r.parts) {
    node = node->FindSubkey(part);
    if (!node) return nullptr;
  }
  return node;
}

// Null for a bad path or a missing key alike. Only the seam functions below use it.
KeyNode* Registry::Walk(HKEY root, std::string_view path) const {
  Resolved r = Resolve(root, path);
  if (r.code != ERROR_SUCCESS) return nullptr;
  return FindKey(r).get();
}

Registry::Hive& Registry::HiveOf(HKEY root) {
  Handle h;
  // Opened handles are refused too: only the three roots name a hive.
  if (LookupHandle(root, h) != ERROR_SUCCESS || !h.predefined)
    throw runtime::Error(runtime::err::kInvalidProcedureCall, "not a predefined registry root");
  return hives_[h.hive];
}

std::string Registry::Describe(HKEY key) const {
  Handle h;
  // Describe only labels call records, so an unknown handle is shown as "#" and its number instead
  // of failing.
  if (LookupHandle(key, h) != ERROR_SUCCESS) return "#" + std::to_string(key);
  const std::string& root = hives_[h.hive].name;
  // A deleted key has no path left, so it is shown by its own name under a <deleted> marker.
  if (h.key->deleted) return root + "\\<deleted>\\" + h.key->name;
  const std::string path = h.key->Path();
  return path.empty() ? root : root + "\\" + path;
}

HKEY Registry::NewHandle(Handle handle) {
  // Ids come from a running counter and are never reused while the registry lives.
  const HKEY id = nextHandle_++;
  handles_.emplace(id, std::move(handle));
  return id;
}

void Registry::Changed(const Handle& via) {
  Hive& hive = hives_[via.hive];
  Changed(hive);
  // A predefined root is never closed, so a change through it is saved at once.
  if (via.predefined) SaveUnlessHeld(hive);
}

void Registry::Changed(Hive& hive) {
  // A new change clears saveFailed, so the next save tries again after an earlier failure.
  hive.dirty = true;
  hive.saveFailed = false;
}

void Registry::SaveUnlessHeld(Hive& hive) {
  // Saves wait while saveOnlyAtFlush_ is set or any Batch is open; the outermost Batch flushes
  // when it ends.
  if (!saveOnlyAtFlush_ && openBatches_ == 0) Save(hive);
}

template <class Body>
long Registry::Run(Call call, HKEY key, std::string detail, Body&& body) {
  if (beforeCall) beforeCall(call);
  // The key is described before the body runs, so a DeleteKey record still shows the path the key
  // had.
  std::string where = Describe(key);
  // Only the first fault entry for this call is looked at. With skip 1 and times 2, the next call
  // runs normally, the two after it fail, and then the entry is gone.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->first != call) continue;
    Fault& f = it->second;
    if (f.skip > 0) {
      --f.skip;
      break;
    }
    const Fault fault = f;
    if (--f.times <= 0) faults_.erase(it);
    // A fault that throws is recorded under its error number, and one that returns under its
    // result code. Either way the body does not run.
    calls_.Add(CallRecord{call, std::move(where), std::move(detail), fault.number != 0 ? fault.number : fault.result});
    if (fault.number != 0) throw runtime::Error(fault.number, fault.description);
    return fault.result;
  }
  const long result = body();
  calls_.Add(CallRecord{call, std::move(where), std::move(detail), result});
  return result;
}

long Registry::OpenKey(HKEY key, std::string_view subKey, long options, long samDesired, HKEY* result) {
  return Run(Call::OpenKey, key, std::string(subKey), [&]() -> long {
    // *result is zeroed as soon as it is known to be writable, so a failed open leaves no stale
    // handle in it.
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = 0;
    Resolved r = Resolve(key, subKey);
    if (r.code != ERROR_SUCCESS) return r.code;
    std::shared_ptr<KeyNode> node = FindKey(r);
    if (!node) return ERROR_FILE_NOT_FOUND;
    // The new handle keeps samDesired as its access, which later calls test with Allowed.
    if ((samDesired & kWriteRights) != 0 && hives_[r.base.hive].writeProtected) return ERROR_ACCESS_DENIED;
    *result = NewHandle(Handle{node, r.base.hive, samDesired, false});
    return ERROR_SUCCESS;
  });
}

long Registry::CreateKey(HKEY key, std::string_view subKey, std::string_view className, long options, long samDesired,
                         const SecurityAttributes* security, HKEY* result, long* disposition) {
  return Run(Call::CreateKey, key, std::string(subKey), [&]() -> long {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = 0;
    Resolved r = Resolve(key, subKey);
    if (r.code != ERROR_SUCCESS) return r.code;
    const Hive& hive = hives_[r.base.hive];
    std::shared_ptr<KeyNode> node = r.base.key;
    std::size_t level = 0;
    // level ends at the first missing part. With only A existing, "A\B\C" stops at level 1, and
    // two keys will be made.
    for (; level < r.parts.size(); ++level) {
      auto next = node->FindSubkey(r.parts[level]);
      if (!next) break;
      node = std::move(next);
    }
    const bool creating = level < r.parts.size();
    // A protected hive refuses making keys, and also refuses opening an existing key for writing.
    if (hive.writeProtected && (creating || (samDesired & kWriteRights) != 0)) return ERROR_ACCESS_DENIED;
    if (creating && !Allowed(r.base, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Deeper keys could not be read back from the hive file.
    if (creating && node->Depth() + (r.parts.size() - level) > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    // Keys are added only after every check has passed, so a refused call creates nothing.
    for (; level < r.parts.size(); ++level) node = node->AddSubkey(r.parts[level]);
    Handle opened{node, r.base.hive, samDesired, false};
    *result = NewHandle(opened);
    // When disposition is null, the caller simply does not learn whether the key was new.
    if (disposition != nullptr) *disposition = creating ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    // The new handle is not predefined, so Changed marks the hive dirty without saving.
    if (creating) Changed(opened);  // saved when the new handle is closed
    return ERROR_SUCCESS;
  });
}

long Registry::CloseKey(HKEY key) {
  return Run(Call::CloseKey, key, {}, [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    // Closing a root succeeds and changes nothing, since roots stay valid for the registry's whole
    // life.
    if (h.predefined) return ERROR_SUCCESS;
    handles_.erase(key);
    // Closing any opened handle saves its hive if the hive is dirty, even when the change came
    // through another handle.
    SaveUnlessHeld(hives_[h.hive]);
    return ERROR_SUCCESS;
  });
}

long Registry::DeleteKey(HKEY key, std::string_view subKey) {
  return Run(Call::DeleteKey, key, std::string(subKey), [&]() -> long {
    Resolved r = Resolve(key, subKey);
    if (r.code != ERROR_SUCCESS) return r.code;
    std::shared_ptr<KeyNode> node = FindKey(r);
    if (!node) return ERROR_FILE_NOT_FOUND;
    KeyNode* parent = node->parent;
    // A node with no parent is the top of a hive.
    if (parent == nullptr) return ERROR_ACCESS_DENIED;  // a root itself
    if (hives_[r.base.hive].writeProtected) return ERROR_ACCESS_DENIED;
    // Only a key without subkeys can be deleted, so a tree is removed leaf by leaf.
    if (!node->subkeys.empty()) return ERROR_ACCESS_DENIED;
    std::erase(parent->subkeys, node);
    // Handles still open on the key now get ERROR_KEY_DELETED, and Describe shows it under
    // <deleted>.
    node->MarkDeleted();
    Hive& hive = hives_[r.base.hive];
    Changed(hive);
    SaveUnlessHeld(hive);  // no handle of this call is closed later
    return ERROR_SUCCESS;
  });
}

long Registry::DeleteValue(HKEY key, std::string_view valueName) {
  return Run(Call::DeleteValue, key, std::string(valueName), [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    if (h.key->deleted) return ERROR_KEY_DELETED;
    if (!Allowed(h, KEY_SET_VALUE) || hives_[h.hive].writeProtected) return ERROR_ACCESS_DENIED;
    // The name is cut at its first NUL, as a C string would end there.
    if (!h.key->RemoveValue(CutAtNul(valueName))) return ERROR_FILE_NOT_FOUND;
    Changed(h);
    return ERROR_SUCCESS;
  });
}

long Registry::EnumKey(HKEY key, long index, char* name, long* nameChars, char* className, long* classChars) {
  return Run(Call::EnumKey, key, std::to_string(index), [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    if (h.key->deleted) return ERROR_KEY_DELETED;
    if (!Allowed(h, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (name == nullptr || nameChars == nullptr) return ERROR_INVALID_PARAMETER;
    // Subkeys are numbered by their place in the list, which is name order after a file is read.
    if (index < 0 || static_cast<std::size_t>(index) >= h.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = h.key->subkeys[static_cast<std::size_t>(index)]->name;
    const long needed = static_cast<long>(found.size()) + 1;
    // *nameChars goes in as a capacity that counts the NUL and comes back as a length without it.
    // For "Settings", 8 on entry gives ERROR_MORE_DATA with 9; 9 or more copies 9 bytes and
    // returns 8.
    if (*nameChars < needed) {
      *nameChars = needed;
      return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameChars = needed - 1;
    // Keys carry no class, so the class name is always returned empty.
    if (classChars != nullptr) {
      if (className != nullptr && *classChars > 0) className[0] = '\0';
      *classChars = 0;
    }
    return ERROR_SUCCESS;
  });
}

long Registry::EnumValue(HKEY key, long index, char* name, long* nameChars, long* type, std::uint8_t* data,
                         long* dataBytes) {
  return Run(Call::EnumValue, key, std::to_string(index), [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    if (h.key->deleted) return ERROR_KEY_DELETED;
    if (!Allowed(h, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // data may be null to learn only the name, the type and the size; dataBytes may be null only
    // then.
    if (name == nullptr || nameChars == nullptr || (data != nullptr && dataBytes == nullptr))
      return ERROR_INVALID_PARAMETER;
    if (index < 0 || static_cast<std::size_t>(index) >= h.key->values.size()) return ERROR_NO_MORE_ITEMS;
    const ValueEntry& v = h.key->values[static_cast<std::size_t>(index)];
    const long nameNeeded = static_cast<long>(v.name.size()) + 1;
    const long dataNeeded = static_cast<long>(v.data.size());
    // The type is written even when the buffers turn out too small.
    if (type != nullptr) *type = v.type;
    // Either buffer being too small fails the call and reports both needed sizes, so one retry can
    // size both.
    if (*nameChars < nameNeeded || (data != nullptr && *dataBytes < dataNeeded)) {
      *nameChars = nameNeeded;
      if (dataBytes != nullptr) *dataBytes = dataNeeded;
      return ERROR_MORE_DATA;
    }
    std::memcpy(name, v.name.c_str(), v.name.size() + 1);
    *nameChars = nameNeeded - 1;
    if (data != nullptr && !v.data.empty()) std::memcpy(data, v.data.data(), v.data.size());
    if (dataBytes != nullptr) *dataBytes = dataNeeded;
    return ERROR_SUCCESS;
  });
}

long Registry::QueryValue(HKEY key, std::string_view valueName, long* type, std::uint8_t* data, long* dataBytes) {
  return Run(Call::QueryValue, key, std::string(valueName), [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    if (h.key->deleted) return ERROR_KEY_DELETED;
    if (!Allowed(h, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // A null data with a non-null dataBytes asks only for the size and always succeeds for an
    // existing value.
    if (data != nullptr && dataBytes == nullptr) return ERROR_INVALID_PARAMETER;
    const ValueEntry* v = h.key->FindValue(CutAtNul(valueName));
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    const long needed = static_cast<long>(v->data.size());
    if (type != nullptr) *type = v->type;
    if (data != nullptr && *dataBytes < needed) {
      *dataBytes = needed;
      return ERROR_MORE_DATA;
    }
    if (data != nullptr && !v->data.empty()) std::memcpy(data, v->data.data(), v->data.size());
    if (dataBytes != nullptr) *dataBytes = needed;
    return ERROR_SUCCESS;
  });
}

long Registry::SetValue(HKEY key, std::string_view valueName, long type, const std::uint8_t* data, long dataBytes) {
  return Run(Call::SetValue, key, std::string(valueName), [&]() -> long {
    Handle h;
    const long code = LookupHandle(key, h);
    if (code != ERROR_SUCCESS) return code;
    if (h.key->deleted) return ERROR_KEY_DELETED;
    if (!Allowed(h, KEY_SET_VALUE) || hives_[h.hive].writeProtected) return ERROR_ACCESS_DENIED;
    const std::string_view name = CutAtNul(valueName);
    // The type must fit in an unsigned 32-bit number, the widest that hex(<type>) in the hive file
    // reads back.
    if (dataBytes < 0 || (dataBytes > 0 && data == nullptr) || type < 0 || type > 0xFFFFFFFFL || HasLineBreak(name))
      return ERROR_INVALID_PARAMETER;
    ByteArray bytes(data, data + dataBytes);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      // One NUL is added only when the data lacks one: "ab" becomes 61 62 00, and 61 62 00 is kept
      // as it is.
      if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
    } else if (type == REG_MULTI_SZ) {
      while (bytes.size() < 2 || bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0) bytes.push_back(0);
    }
    // The hive is marked changed only when KeyNode::SetValue returns true.
    if (h.key->SetValue(name, type, std::move(bytes))) Changed(h);
    return ERROR_SUCCESS;
  });
}

// ---- seam ----

void Registry::SeedKey(HKEY root, std::string_view path) {
  // Seeding skips protection, faults and call records. It creates every missing key on the path
  // and marks the hive dirty without saving it.
  Hive& hive = HiveOf(root);
  Resolved r = Resolve(root, path);
  if (r.code != ERROR_SUCCESS) throw runtime::Error(runtime::err::kInvalidProcedureCall, "bad registry path");
  std::shared_ptr<KeyNode> node = hive.top;
  for (const auto& part : r.parts) node = node->AddSubkey(part);
  hive.dirty = true;
}

void Registry::Seed(HKEY root, std::string_view path, std::string_view valueName, long type, ByteArray data) {
  SeedKey(root, path);
  // SeedKey has just made the path, so Walk finds the key.
  Walk(root, path)->SetValue(valueName, type, std::move(data));
}

bool Registry::HasKey(HKEY root, std::string_view path) const { return Walk(root, path) != nullptr; }

// The value is returned as a copy that later changes to the hive do not touch.
std::optional<ValueEntry> Registry::Peek(HKEY root, std::string_view path, std::string_view valueName) const {
  const KeyNode* key = Walk(root, path);
  const ValueEntry* v = key == nullptr ? nullptr : key->FindValue(valueName);
  if (v == nullptr) return std::nullopt;
  return *v;
}

std::vector<std::string> Registry::SubkeyNames(HKEY root, std::string_view path) const {
  std::vector<std::string> out;
  if (const KeyNode* key = Walk(root, path))
    for (const auto& sub : key->subkeys) out.push_back(sub->name);
  return out;
}

std::vector<std::string> Registry::ValueNames(HKEY root, std::string_view path) const {
  std::vector<std::string> out;
  if (const KeyNode* key = Walk(root, path))
    for (const auto& v : key->values) out.push_back(v.name);
  return out;
}

void Registry::Protect(HKEY root, bool on) { HiveOf(root).writeProtected = on; }

// Entries are appended, so for each call the oldest fault is met first.
void Registry::InjectFault(Call call, Fault fault) { faults_.emplace_back(call, std::move(fault)); }

void Registry::ClearFaults() { faults_.clear(); }

// ---- persistence ----

void Registry::Report(const std::string& message) const {
  reports_.push_back(message);
  if (diagnostics) diagnostics(message);
}

void Registry::AttachDirectory(const std::filesystem::path& directory) {
  // Reloading replaces each hive's tree, so changes not yet saved are dropped.
  directory_ = directory;
  for (Hive& hive : hives_) LoadHive(hive);
}

void Registry::LoadHive(Hive& hive) {
  // Handles into the replaced tree now get ERROR_KEY_DELETED.
  hive.top->MarkDeleted();  // handles into what was there before see it gone
  hive.top = std::make_shared<KeyNode>();
  hive.top->name = hive.name;
  hive.dirty = false;
  hive.saveBlocked = false;
  hive.saveFailed = false;
  // With no fingerprint, the first save after this always writes.
  hive.onDisk.reset();

  const std::filesystem::path file = *directory_ / FileName(hive.root);
  // A file that is there but cannot be read: its root starts empty and is
  // never saved over it.
  const auto keepAway = [&](const std::string& problem) {
    Report("lumivane: " + problem + "; " + hive.name + " starts empty and will not be saved over it.");
    hive.saveBlocked = true;
  };
  // One descriptor for every look at the file, so what is checked is what
  // is read; a pipe of that name does not hold the start up.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    // A missing file, or a missing folder on its path, only means an empty hive that may be saved.
    // Any other failure blocks saving.
    if (errno != ENOENT && errno != ENOTDIR)
      keepAway("cannot read the registry file " + file.string() + ": " + ErrnoText(errno));
    return;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    keepAway("cannot look at the registry file " + file.string() + ": " + ErrnoText(errno));
    return;
  }
  // A folder (or a pipe) of that name is no file to read, and not one to
  // save over either.
  if (!S_ISREG(st.st_mode)) {
    keepAway("the registry file " + file.string() + " is " +
             (S_ISDIR(st.st_mode) ? "a directory" : "not a plain file"));
    return;
  }
  const auto tooLarge = [&](std::uint64_t bytes) {
    char size[32];
    // For example, 9437184 bytes is shown as "9.0 MB".
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return std::string("it holds ") + size + ", more than the " + std::to_string(kMaxHiveFileBytes >> 20) +
           " MB a registry file may hold";
  };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxHiveFileBytes) {
    // Too large to read: the file is set aside unread, and the hive starts empty.
    SetAside(hive, file, tooLarge(static_cast<std::uint64_t>(st.st_size)), false);
    return;
  }

  // One buffer of the file's size and a byte more, to see it end; a file
  // that grows meanwhile is read no further than past the limit.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (true) {
    // A full buffer means the file grew after fstat. The buffer doubles up to the limit plus one
    // byte, and reading stops once that much has been read.
    if (got == text.size()) {
      if (text.size() > kMaxHiveFileBytes) break;
      text.resize(std::min(text.size() * 2, kMaxHiveFileBytes + 1));
    }
    const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
    // A read cut short by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      keepAway("cannot read the registry file " + file.string() + ": " + ErrnoText(errno));
      return;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  fd.Reset();
  // A file that grew past the limit while being read is treated like one that was too large from
  // the start.
  if (text.size() > kMaxHiveFileBytes) {
    SetAside(hive, file, tooLarge(text.size()), false);
    return;
  }

  // Parsing into a separate tree keeps the empty top when the file turns out to be no hive at all.
  auto parsed = std::make_shared<KeyNode>();
  parsed->name = hive.name;
  const auto error = ReadHiveText(text, hive.name, *parsed);
  if (!error) {
    hive.top = std::move(parsed);
    // Saving the same text again later then writes nothing.
    hive.onDisk = Fingerprint(text);
    return;
  }
  // What could be read is kept; the file itself is set aside, and the root
  // is saved anew.
  if (!error->wholeFile) {
    // The readable part replaces the empty top. It is marked dirty so the next save writes it to a
    // file of its own once the damaged one is renamed away.
    hive.top->MarkDeleted();
    hive.top = std::move(parsed);
    hive.dirty = true;
  }
  SetAside(hive, file, DescribeHiveFileError(*error), !error->wholeFile);
}

void Registry::SetAside(Hive& hive, const std::filesystem::path& file, const std::string& why, bool kept) {
  // The file is kept aside under the first name of its kind that nothing
  // has: nothing is renamed over.
  std::filesystem::path aside;
  // This text is reported if every numbered name is already taken.
  std::string refused = "no free name";
  try {
    const platform::Folder folder = platform::Folder::Open(*directory_, platform::Folder::Named::FolderOrLink);
    for (int n = 1; n < 10000 && aside.empty(); ++n) {
      const std::string name = FileName(hive.root) + ".broken-" + std::to_string(n);
      try {
        folder.Rename(FileName(hive.root), name);
        aside = *directory_ / name;
      } catch (const platform::WriteError& e) {
        // A taken name moves on to the next number. Any other error ends the search, and its errno
        // text is reported.
        if (e.Errno() != EEXIST) throw;
      }
    }
  } catch (const platform::WriteError& e) {
    refused = std::strerror(e.Errno());
  }
  if (aside.empty()) {
    Report("lumivane: the registry file " + file.string() + " cannot be read (" + why +
           ") and could not be renamed aside (" + refused + "). " + hive.name +
           (kept ? " keeps what could be read from it" : " starts empty") +
           ", and nothing will be saved over the file until it is repaired or removed.");
    // Without a free name the damaged file stays in place, so saving is blocked rather than
    // writing over it.
    hive.saveBlocked = true;
    return;
  }
  if (kept) {
    Report("lumivane: the registry file " + file.string() + " is damaged (" + why + "). It was renamed to " +
           aside.string() + "; " + hive.name +
           " keeps what could be read from it, and the rest of its settings are new.");
    return;
  }
  Report("lumivane: the registry file " + file.string() + " cannot be read (" + why + "). It was renamed to " +
         aside.string() + " and " + hive.name + " starts empty.");
}

void Registry::Save(Hive& hive) {
  // Nothing is saved while the registry has no directory, while the hive is blocked, or after a
  // failure until a new change clears saveFailed.
  if (!hive.dirty || !directory_ || hive.saveBlocked || hive.saveFailed) return;
  const std::string text = WriteHiveText(*hive.top, hive.name);
  const auto fingerprint = Fingerprint(text);
  // Changed back, or rewritten as it was (a key deleted and made again):
  // the file holds it already.
  if (hive.onDisk == fingerprint) {
    hive.dirty = false;
    return;
  }
  const auto fail = [&](const std::string& why) {
    Report("lumivane: the changes to " + hive.name + " were not saved: " + why);
    // saveFailed stops further attempts, so one failure is reported once rather than on every
    // close.
    hive.saveFailed = true;
  };
  // Never a file that the next start would refuse to read.
  if (text.size() > kMaxHiveFileBytes) {
    // The size is shown in whole MB, rounded down.
    fail("its file would hold " + std::to_string(text.size() >> 20) + " MB, more than the " +
         std::to_string(kMaxHiveFileBytes >> 20) + " MB a registry file may hold");
    return;
  }
  // The whole hive goes to a new file that takes the old one's place once
  // it is complete on disk: a crash leaves the old hive or the new one.
  try {
    platform::WriteOptions options;
    options.mode = platform::NewFileMode::Private;
    platform::WriteFile(platform::Folder::Make(*directory_, platform::Folder::Named::FolderOrLink), FileName(hive.root),
                        text, options);
  } catch (const platform::WriteError& e) {
    fail(e.what());
    return;
  }
  // The hive is clean and the fingerprint updated only after the write has succeeded.
  hive.dirty = false;
  hive.onDisk = fingerprint;
  // writes counts the files actually written, not the calls to Save.
  ++hive.writes;
}

void Registry::Flush() {
  for (Hive& hive : hives_) Save(hive);
}

long Registry::HiveWrites(HKEY root) const {
  Handle h;
  // 0 for anything but a predefined root.
  if (LookupHandle(root, h) != ERROR_SUCCESS || !h.predefined) return 0;
  return hives_[h.hive].writes;
}

long Registry::HiveWrites() const {
  long total = 0;
  for (const Hive& hive : hives_) total += hive.writes;
  return total;
}

// The batch keeps the registry it started with, so flushing still reaches it even if SetCurrent
// changes the current registry meanwhile.
Batch::Batch() : registry_(Current()) { ++registry_->openBatches_; }

Batch::~Batch() {
  // Only the outermost batch of a nested group flushes when it ends.
  if (--registry_->openBatches_ > 0) return;
  try {
    registry_->Flush();
  } catch (...) {
    // A destructor must not throw; what could not be saved was reported.
  }
}

// ---- the current registry and the free calls ----

namespace {
std::shared_ptr<Registry>& CurrentSlot() {
  // A function-local static is created on first use, whatever order static objects are built in.
  static std::shared_ptr<Registry> current;
  return current;
}
}  // namespace

std::shared_ptr<Registry> Current() {
  auto& slot = CurrentSlot();
  // A registry made here has no directory, so Save keeps everything in memory only.
  if (!slot) slot = std::make_shared<Registry>();
  return slot;
}

// Passing null makes the next Current() create a fresh registry.
void SetCurrent(std::shared_ptr<Registry> registry) { CurrentSlot() = std::move(registry); }

std::shared_ptr<Registry> UseDirectory(const std::filesystem::path& directory) {
  auto registry = std::make_shared<Registry>();
  // The hives are loaded before the registry becomes current, so no call reaches a half-loaded
  // registry.
  registry->AttachDirectory(directory);
  SetCurrent(registry);
  return registry;
}

std::filesystem::path HiveDirectory(std::string_view lumivaneHome, std::string_view xdgConfigHome,
                                    std::string_view home) {
  // The first variable wins even if it is relative. Otherwise XDG_CONFIG_HOME "/cfg" gives
  // /cfg/lumivane, and failing that HOME "/h" gives /h/.config/lumivane.
  if (!lumivaneHome.empty()) return std::filesystem::path(lumivaneHome);
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  if (!xdgConfigHome.empty() && std::filesystem::path(xdgConfigHome).is_absolute())
    return std::filesystem::path(xdgConfigHome) / "lumivane";
  return std::filesystem::path(home) / ".config" / "lumivane";
}

long RegOpenKeyEx(HKEY key, std::string_view subKey, long options, long samDesired, HKEY* result) {
  // Each free call looks up the current registry afresh, so a SetCurrent between calls takes
  // effect at once.
  return Current()->OpenKey(key, subKey, options, samDesired, result);
}
long RegCreateKeyEx(HKEY key, std::string_view subKey, std::string_view className, long options, long samDesired,
                    const SecurityAttributes* security, HKEY* result, long* disposition) {
  return Current()->CreateKey(key, subKey, className, options, samDesired, security, result, disposition);
}
long RegCloseKey(HKEY key) { return Current()->CloseKey(key); }
long RegDeleteKey(HKEY key, std::string_view subKey) { return Current()->DeleteKey(key, subKey); }
long RegDeleteValue(HKEY key, std::string_view valueName) { return Current()->DeleteValue(key, valueName); }
long RegEnumKeyEx(HKEY key, long index, char* name, long* nameChars, char* className, long* classChars) {
  return Current()->EnumKey(key, index, name, nameChars, className, classChars);
}
long RegEnumValue(HKEY key, long index, char* name, long* nameChars, long* type, std::uint8_t* data, long* dataBytes) {
  return Current()->EnumValue(key, index, name, nameChars, type, data, dataBytes);
}
long RegQueryValueEx(HKEY key, std::string_view valueName, long* type, std::uint8_t* data, long* dataBytes) {
  return Current()->QueryValue(key, valueName, type, data, dataBytes);
}
long RegSetValueEx(HKEY key, std::string_view valueName, long type, const std::uint8_t* data, long dataBytes) {
  return Current()->SetValue(key, valueName, type, data, dataBytes);
}

}  // namespace platform::registry
