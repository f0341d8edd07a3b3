// The tree of one registry root: case-blind keys, values in write order and
// subkeys in case-blind order.
#include "platform/registry/hive.h"

#include <algorithm>

namespace platform::registry {

namespace {
// Only ASCII letters are folded; bytes above 127, such as UTF-8 sequences, are compared unchanged.
unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}
}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// Names are compared after folding to upper case, so "a" sorts before "B". The underscore (0x5F)
// folds above 'Z', so "A_" sorts after "AB".
bool NameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

std::shared_ptr<KeyNode> KeyNode::FindSubkey(std::string_view subName) const {
  // Subkeys are kept sorted by NameLess, so a binary search finds the first name not less than the
  // one sought, and any case-blind match is there.
  auto it =
      std::lower_bound(subkeys.begin(), subkeys.end(), subName,
                       [](const std::shared_ptr<KeyNode>& k, std::string_view n) { return NameLess(k->name, n); });
  return (it != subkeys.end() && NamesEqual((*it)->name, subName)) ? *it : nullptr;
}

std::shared_ptr<KeyNode> KeyNode::AddSubkey(std::string_view subName) {
  auto it =
      std::lower_bound(subkeys.begin(), subkeys.end(), subName,
                       [](const std::shared_ptr<KeyNode>& k, std::string_view n) { return NameLess(k->name, n); });
  // Adding a name that exists in any case returns the existing node, which keeps its original
  // spelling.
  if (it != subkeys.end() && NamesEqual((*it)->name, subName)) return *it;
  auto node = std::make_shared<KeyNode>();
  node->name = std::string(subName);
  // The parent pointer does not own; the node itself is owned by its parent's subkeys.
  node->parent = this;
  return *subkeys.insert(it, std::move(node));
}

const ValueEntry* KeyNode::FindValue(std::string_view valueName) const {
  auto it =
      std::find_if(values.begin(), values.end(), [&](const ValueEntry& v) { return NamesEqual(v.name, valueName); });
  return it == values.end() ? nullptr : &*it;
}

bool KeyNode::SetValue(std::string_view valueName, long type, ByteArray data) {
  auto it =
      std::find_if(values.begin(), values.end(), [&](const ValueEntry& v) { return NamesEqual(v.name, valueName); });
  if (it == values.end()) {
    values.push_back(ValueEntry{std::string(valueName), type, std::move(data)});
    return true;
  }
  // The call answers false when the type and the bytes are both unchanged. A rewritten value keeps
  // its place in the list.
  if (it->type == type && it->data == data) return false;
  it->type = type;
  it->data = std::move(data);
  return true;
}

bool KeyNode::RemoveValue(std::string_view valueName) {
  // Every value matching the name is removed, and the call answers true if any was.
  return std::erase_if(values, [&](const ValueEntry& v) { return NamesEqual(v.name, valueName); }) > 0;
}

KeyNode::~KeyNode() {
  // The tree is torn down with an explicit stack rather than recursion, so a deep chain of keys
  // cannot overflow the call stack.
  std::vector<std::shared_ptr<KeyNode>> pending = std::move(subkeys);
  while (!pending.empty()) {
    std::shared_ptr<KeyNode> node = std::move(pending.back());
    pending.pop_back();
    // Its last owner: its subkeys are taken out before it goes, so no
    // destructor runs inside another.
    if (node.use_count() == 1) {
      for (auto& sub : node->subkeys) pending.push_back(std::move(sub));
      node->subkeys.clear();
    }
  }
}

void KeyNode::MarkDeleted() {
  std::vector<KeyNode*> pending{this};
  while (!pending.empty()) {
    KeyNode* key = pending.back();
    pending.pop_back();
    key->deleted = true;
    // Every key in the subtree is flagged and cut from its parent, so a deleted key has Depth 0
    // and an empty Path. The subkeys themselves are still held.
    key->parent = nullptr;
    for (auto& sub : key->subkeys) pending.push_back(sub.get());
  }
}

std::size_t KeyNode::Depth() const {
  std::size_t depth = 0;
  // The root has no parent and so has depth 0; each key below it adds one.
  for (const KeyNode* k = this; k->parent != nullptr; k = k->parent) ++depth;
  return depth;
}

std::string KeyNode::Path() const {
  std::vector<const KeyNode*> chain;
  // The root's own name is left out of the path; for example, a key App under Software under the
  // root gives "Software\App".
  for (const KeyNode* k = this; k != nullptr && k->parent != nullptr; k = k->parent) chain.push_back(k);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '\\';
    out += (*it)->name;
  }
  return out;
}

}  // namespace platform::registry
