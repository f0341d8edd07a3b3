// The wrapper registry: one wrapper per Explorer and per mail Inspector, kept
// under keys from counters that are never reused.
#include "outlook/mod_outl_expl.h"

#include "outlook/expl_wrap.h"
#include "outlook/insp_wrap.h"
#include "runtime/convert.h"
#include "runtime/handlers.h"
#include "runtime/ref.h"

#include "platform/system_guard.h"

namespace lumivane::modOutlExpl {

using runtime::Ref;

// Made on first use by ExplWraps(), so code that reaches the registry only through that function
// never sees it null.
std::shared_ptr<ExplWrapCollection> g_colExplWraps;
std::shared_ptr<InspWrapCollection> g_colInspWraps;
bool g_blnNewExplorer = false;
bool g_InspectorActivatedOnce = false;
// Each Add step reads the counter for both the wrapper's Key and its collection key and only then
// advances it; the first Explorer gets key 0 under "0", and the counter moves to 1.
std::int16_t g_intExplKey = 0;
std::int16_t g_intInspKey = 0;

ExplWrapCollection& ExplWraps() {
  if (!g_colExplWraps) g_colExplWraps = std::make_shared<ExplWrapCollection>();
  return *g_colExplWraps;
}

InspWrapCollection& InspWraps() {
  if (!g_colInspWraps) g_colInspWraps = std::make_shared<InspWrapCollection>();
  return *g_colInspWraps;
}

namespace {

// Add and Remove both build the key text here, so they agree: key 12 is stored and looked up as
// "12".
std::string KeyText(std::int16_t key) { return runtime::CStr(static_cast<long>(key)); }

// Removes the entry under the key when it holds this very object.
template <class Wrappers, class Wrapper>
void RemoveIfSame(Wrappers& wrappers, std::int16_t key, const std::shared_ptr<Wrapper>& wrapper) {
  runtime::ResumeNext rn;
  std::shared_ptr<Wrapper> found;
  // When the lookup fails, nothing is removed.
  if (!rn([&] { found = wrappers.Item(KeyText(key)); })) return;
  // Once the counter stays at its top value, several wrappers carry the same key but only the
  // first is in the collection; comparing pointers keeps a later one from removing that entry.
  if (found && found == wrapper) rn([&] { wrappers.Remove(KeyText(key)); });
}

}  // namespace

void AddExplorerWrapper(const std::shared_ptr<host::Explorer>& objExpl) {
  runtime::ResumeNext rn;
  std::shared_ptr<ExplWrap> wrapper;
  // Each step runs in its own rn call, so the steps after a failing one still run: a wrapper whose
  // Explorer could not be attached is still keyed and added.
  rn([&] { wrapper = std::make_shared<ExplWrap>(); });
  // Attaching builds the window's toolbar before the wrapper is registered.
  rn([&] { Ref(wrapper).Explorer(objExpl); });
  rn([&] { Ref(wrapper).Key(g_intExplKey); });
  rn([&] { ExplWraps().Add(wrapper, KeyText(g_intExplKey)); });
  // The counter advances even when Add failed, so a key that failed once is not handed out again.
  rn([&] { g_intExplKey = runtime::Add16(g_intExplKey, 1); });
}

void RemoveExplorerWrapper(std::int16_t intKey, const std::shared_ptr<ExplWrap>& objExplWrap) {
  runtime::ResumeNext rn;
  rn([&] { RemoveIfSame(ExplWraps(), intKey, objExplWrap); });
}

std::string AddInspectorWrapper(const std::shared_ptr<host::Inspector>& objInsp) {
  runtime::ResumeNext rn;
  std::string key;
  std::shared_ptr<InspWrap> wrapper;
  rn([&] { wrapper = std::make_shared<InspWrap>(); });
  rn([&] { Ref(wrapper).Inspector(objInsp); });
  rn([&] { Ref(wrapper).Key(g_intInspKey); });
  rn([&] {
    // The key text is set in the same step as Add, so a failing Add skips it and the caller gets
    // the empty string.
    InspWraps().Add(wrapper, KeyText(g_intInspKey));
    key = KeyText(g_intInspKey);
  });
  rn([&] { g_intInspKey = runtime::Add16(g_intInspKey, 1); });
  return key;
}

void RemoveInspectorWrapper(std::int16_t intKey, const std::shared_ptr<InspWrap>& objInspWrap) {
  runtime::ResumeNext rn;
  rn([&] { RemoveIfSame(InspWraps(), intKey, objInspWrap); });
}

}  // namespace lumivane::modOutlExpl
