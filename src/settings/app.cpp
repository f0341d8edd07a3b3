// The add-in's version information and its common error box.
#include "settings/app.h"

#include "platform/forms/msgbox.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace {
// A function-local static starts from the build's revision on its first call and keeps whatever
// value SetRevision gives it for the rest of the run.
int& RevisionStore() {
  static int revision = LUMIVANE_VERSION_REVISION;
  return revision;
}
std::string& PathStore() {
  static std::string path = LUMIVANE_RESOURCES;
  return path;
}
}  // namespace

int App::Revision() { return RevisionStore(); }
void App::SetRevision(int revision) { RevisionStore() = revision; }
const std::string& App::Path() { return PathStore(); }
void App::SetPath(std::string path) { PathStore() = std::move(path); }

void ShowErrorBox(const runtime::Error& e, const runtime::ErrorSite& site, std::string_view suffix) {
  platform::forms::ShowCommonErrorBox(App::ProductName, e, site, suffix);
}

runtime::OnError ErrorBox(std::string procedure, runtime::ModuleKind kind, std::string object) {
  runtime::ErrorSite site{std::move(procedure), kind, std::move(object)};
  // site is captured by value, so the handler keeps the names after ErrorBox returns; the box it
  // shows has no suffix.
  return runtime::OnError([site](const runtime::Error& e) { ShowErrorBox(e, site); });
}

}  // namespace lumivane
