// The wrapper of one Explorer window: its toolbar and Tools-menu entry, their
// settings, and the window events and commands it handles.
#include "outlook/expl_wrap.h"

#include "host/office.h"
#include "host/outlook.h"
#include "outlook/mod_outl_expl.h"
#include "outlook/out_addin.h"
#include "runtime/handlers.h"
#include "runtime/ref.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane {

using runtime::Ref;

ExplWrap::ExplWrap() { m_objExpl.object = nullptr; }

ExplWrap::~ExplWrap() {
  // The toolbar stays: it is temporary and goes with its window.
  m_colCommandBars.Release();
  m_objLVWExplBar.reset();
  m_objExpl.Release();
  m_objApp.reset();
  m_objLVWExplMenuSettings.Release();
  m_objLVWExplBarLumivaneButton.Release();
  m_objLVWExplBarSSButton.Release();
  m_objLVWExplBarSettingsButton.Release();
  m_objLVWExplBarPopup.reset();
  m_objLVWExplBarQuickSavePicturesInSelectedMessages.Release();
  m_objLVWExplBarQuickSaveAttachmentsInSelectedMessages.Release();
  m_objLVWExplBarSavePicturesTo.Release();
  m_objLVWExplBarSaveAttachmentsTo.Release();
  m_objLVWExplBarExportAttachments.Release();
  m_objLVWExplBarDeleteAtts.Release();
}

// Binding runs in a fixed order: the window's events, then its command bars' update event, then
// the Application read from the window that BindExplorer stored. The toolbar is built only when
// rn.Err() reports no error after these steps.
void ExplWrap::Explorer(const std::shared_ptr<host::Explorer>& objExpl) {
  runtime::ResumeNext rn;
  rn([&] { BindExplorer(objExpl); });
  rn([&] { BindCommandBars(Ref(objExpl).CommandBars()); });
  rn([&] { m_objApp = Ref(m_objExpl.object).Application(); });
  if (!rn.Err()) InitToolbar();
}

// Earlier subscriptions are dropped first, so rebinding to another window leaves no handler on the
// old one, and a null window leaves the wrapper unbound. The wrapper must already be owned by a
// std::shared_ptr, or shared_from_this throws std::bad_weak_ptr.
void ExplWrap::BindExplorer(const std::shared_ptr<host::Explorer>& objExpl) {
  m_objExpl.Release();
  m_objExpl.object = objExpl;
  if (!objExpl) return;
  // The window holds its wrapper until the wrapper lets go of it in Close.
  auto self = shared_from_this();
  m_objExpl.events.push_back(objExpl->SelectionChange.Subscribe([self] { self->m_objExpl_SelectionChange(); }));
  m_objExpl.events.push_back(objExpl->ViewSwitch.Subscribe([self] { self->m_objExpl_ViewSwitch(); }));
  m_objExpl.events.push_back(objExpl->Close.Subscribe([self] { self->m_objExpl_Close(); }));
}

void ExplWrap::BindCommandBars(const std::shared_ptr<host::CommandBars>& bars) {
  m_colCommandBars.Release();
  m_colCommandBars.object = bars;
  if (!bars) return;
  // Passing weak_from_this lets the command bars hold the wrapper only while OnUpdate runs, not
  // between updates.
  m_colCommandBars.events.push_back(
      bars->OnUpdate.Subscribe([this] { m_colCommandBars_OnUpdate(); }, weak_from_this()));
}

void ExplWrap::BindButton(WithEvents<host::CommandBarButton>& member,
                          const std::shared_ptr<host::CommandBarControl>& control, Click handler) {
  // Forwards to BindClick with this wrapper, so the handler runs as a member function of this
  // object.
  BindClick(*this, member, control, handler);
}

// ------------------------------------------------------------ window events

void ExplWrap::m_objExpl_SelectionChange() {
  // The first selection change ends the new-window state that ViewSwitch checks; every wrapper
  // reads and clears this same global flag.
  if (modOutlExpl::g_blnNewExplorer) modOutlExpl::g_blnNewExplorer = false;
}

void ExplWrap::m_objExpl_ViewSwitch() {
  // Only a new window, before its first selection change: its menu bar may
  // not have been the active one when its toolbar was built.
  if (modOutlExpl::g_blnNewExplorer) InitToolbar();
}

void ExplWrap::m_objExpl_Close() {
  // self keeps the wrapper alive for the rest of this handler, because removing it from the
  // registry and releasing the window drop its other owners.
  auto self = shared_from_this();
  runtime::ResumeNext rn;
  // The settings are updated first, while the wrapper still holds its window.
  rn([&] { Ref(g_objSettings).Update(); });
  rn([&] { modOutlExpl::RemoveExplorerWrapper(m_intKey, self); });
  rn([&] { m_objExpl.Release(); });
  rn([&] {
    // When this was the last Explorer, the add-in's shutdown runs; if the count cannot be read,
    // the shutdown is skipped.
    if (Ref(Ref(g_objOutlook).Explorers()).Count() == 0) {
      auto addIn = g_objOutAddIn;
      Ref(addIn).ShutdownHandler();
    }
  });
}

// ------------------------------------------------------------ Click handlers

void ExplWrap::m_objLVWExplMenuSettings_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  // The menu entry and the toolbar's settings button run the same command.
  ExplorerSettingsButton();
}

void ExplWrap::m_objLVWExplBarLumivaneButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerWizardButton();
}

void ExplWrap::m_objLVWExplBarSSButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerSlideShowButton();
}

void ExplWrap::m_objLVWExplBarSettingsButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerSettingsButton();
}

void ExplWrap::m_objLVWExplBarQuickSavePicturesInSelectedMessages_Click(const std::shared_ptr<host::CommandBarButton>&,
                                                                        bool&) {
  // true limits the quick save to picture attachments; the next handler passes false to save all
  // of them.
  ExplorerQuickSave(true);
}

void ExplWrap::m_objLVWExplBarQuickSaveAttachmentsInSelectedMessages_Click(
    const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerQuickSave(false);
}

void ExplWrap::m_objLVWExplBarSavePicturesTo_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerSaveToButton(true);
}

void ExplWrap::m_objLVWExplBarSaveAttachmentsTo_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerSaveToButton(false);
}

void ExplWrap::m_objLVWExplBarExportAttachments_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerExportAttachments();
}

void ExplWrap::m_objLVWExplBarDeleteAtts_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  ExplorerDeleteAttachments();
}

}  // namespace lumivane
