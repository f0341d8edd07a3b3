// The wrapper of one Inspector of a mail or post item: its toolbar and
// settings, the Send button and the commands on its own item.
#include "outlook/insp_wrap.h"

#include "attachments/attachments.h"
#include "host/office.h"
#include "host/outlook.h"
#include "host/timer.h"
#include "outlook/command_steps.h"
#include "outlook/mod_outl_expl.h"
#include "outlook/out_addin.h"
#include "runtime/convert.h"
#include "runtime/handlers.h"
#include "runtime/ref.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane {

using runtime::Ref;

namespace mpa = modPictureAttachments;

// Teardown in field order. Each event member gets Release, which drops both its object and its
// subscriptions. The bar and popup pointers are only reset, so the wrapper stops referring to the
// bar without deleting it.
InspWrap::~InspWrap() {
  // The toolbar stays: it is temporary and goes with its window.
  m_colCommandBars.Release();
  m_ShowWizardFormTimer.Release();
  m_objLVWInspBar.reset();
  m_objLVWInspBarLumivaneButton.Release();
  m_objLVWInspBarSSButton.Release();
  m_objLVWInspBarSettingsButton.Release();
  m_objLVWInspBarPopup.reset();
  m_objLVWInspBarQuickSavePictures.Release();
  m_objLVWInspBarQuickSaveAttachments.Release();
  m_objLVWInspBarSavePicturesTo.Release();
  m_objLVWInspBarSaveAttachmentsTo.Release();
  m_objLVWInspBarExportAttachments.Release();
  m_objLVWInspBarDeleteAtts.Release();
  m_objSendButton.Release();
  m_objMail.Release();
  m_objPost.Release();
  m_objCurrentItem.reset();
  m_objInsp.Release();
}

// ------------------------------------------------------------ attaching

void InspWrap::Inspector(const std::shared_ptr<host::Inspector>& objInsp) {
  // Each step runs under ResumeNext, so a failing step does not stop the next one. The window and
  // its bars are bound before the item is read, so their events reach this wrapper even when the
  // item cannot be taken.
  runtime::ResumeNext rn;
  rn([&] { BindInspector(objInsp); });
  rn([&] { BindCommandBars(Ref(objInsp).CommandBars()); });
  std::shared_ptr<host::Item> item;
  long itemClass = 0;
  // If the item or its class cannot be read, nothing is taken and the window stays bound without
  // an item.
  if (!rn([&] {
        item = Ref(m_objInsp.object).CurrentItem();
        itemClass = Ref(item).Class();
      })) {
    return;
  }
  // A wrapper that holds its item already keeps it.
  if (itemClass == host::olMail && !m_objMail.object) TakeItem(item, true);
  if (itemClass == host::olPost && !m_objPost.object) TakeItem(item, false);
}

// Picks the member and the matching Init by the mail flag. An unsent item is either taken quietly
// or left alone. A sent or received one is taken, checked for download and pictures, and given its
// toolbar.
void InspWrap::TakeItem(const std::shared_ptr<host::Item>& item, bool mail) {
  runtime::ResumeNext rn;
  WithEvents<host::Item>& member = mail ? m_objMail : m_objPost;
  auto init = [&] { mail ? InitMailItem() : InitPostItem(); };
  bool sent = false;
  if (!rn([&] { sent = Ref(item).Sent(); })) return;
  if (!sent) {
    // Being composed: only a never-saved item is taken; its Open builds the toolbar.
    std::string entryId;
    // A failed EntryID read makes rn false, so the item is not taken. A saved draft has a
    // non-empty EntryID and is also left unbound.
    if (rn([&] { entryId = item->EntryID(); }) && entryId.empty()) {
      rn([&] { BindItem(member, item, mail); });
      rn(init);
    }
    return;
  }
  // A preview of another message stays; the display of this one's pictures
  // takes the window when it comes.
  rn([&] { commands::UnloadPreviewWindowOf(item); });
  rn([&] { BindItem(member, item, mail); });
  rn(init);
  bool downloaded = true;
  // known is false when the download state cannot be read. In that case neither the notice nor the
  // automatic display runs, but the toolbar is still built.
  const bool known = rn([&] { downloaded = mpa::IsMessageDownloaded(member.object); });
  if (known && !downloaded) {
    commands::ShowNotDownloaded(rn);
  } else if (known) {
    bool pictures = false;
    if (rn([&] { pictures = mpa::DoesMessageHaveAtLeastOnePictureAttachment(member.object); }) && pictures)
      ActivateWizards();
  }
  // Built after Init has set m_objCurrentItem, because InitInspectorToolbar reads that item to
  // decide whether the bar hides.
  InitInspectorToolbar();
}

// Makes the mail member's item the one every command and toolbar check reads.
void InspWrap::InitMailItem() {
  runtime::ResumeNext rn;
  rn([&] { CurrentOLItemObject(m_objMail.object); });
}

void InspWrap::InitPostItem() {
  runtime::ResumeNext rn;
  rn([&] { CurrentOLItemObject(m_objPost.object); });
}

// The item is stored before the count is read, so it is kept even when Attachments fails; the
// count then keeps its old value. Three attachments give 3 through the double and CInt conversion.
void InspWrap::CurrentOLItemObject(const std::shared_ptr<host::Item>& item) {
  runtime::ResumeNext rn;
  m_objCurrentItem = item;
  rn([&] { m_intAttachmentsCountOnLoad = runtime::CInt(static_cast<double>(Ref(Ref(item).Attachments()).Count())); });
}

// ------------------------------------------------------------ bindings

void InspWrap::BindInspector(const std::shared_ptr<host::Inspector>& objInsp) {
  // Releasing first drops any earlier window's subscription before rebinding. A null window leaves
  // the member empty and unsubscribed.
  m_objInsp.Release();
  m_objInsp.object = objInsp;
  if (!objInsp) return;
  m_objInsp.events.push_back(objInsp->Activate.Subscribe([this] { m_objInsp_Activate(); }, weak_from_this()));
}

void InspWrap::BindCommandBars(const std::shared_ptr<host::CommandBars>& bars) {
  m_colCommandBars.Release();
  m_colCommandBars.object = bars;
  if (!bars) return;
  // Subscribed with a weak reference, so the bars never keep the wrapper alive.
  m_colCommandBars.events.push_back(
      bars->OnUpdate.Subscribe([this] { m_colCommandBars_OnUpdate(); }, weak_from_this()));
}

// One lambda per event dispatches on the captured mail flag, so mail and post items share this
// binding code.
void InspWrap::BindItem(WithEvents<host::Item>& member, const std::shared_ptr<host::Item>& item, bool mail) {
  member.Release();
  member.object = item;
  if (!item) return;
  // The item holds its wrapper until the wrapper lets go of it in Close.
  auto self = shared_from_this();
  member.events.push_back(item->Open.Subscribe(
      [self, mail](bool& cancel) { mail ? self->m_objMail_Open(cancel) : self->m_objPost_Open(cancel); }));
  member.events.push_back(item->Close.Subscribe(
      [self, mail](bool& cancel) { mail ? self->m_objMail_Close(cancel) : self->m_objPost_Close(cancel); }));
  member.events.push_back(item->AttachmentAdd.Subscribe([self, mail](std::shared_ptr<host::Attachment> attachment) {
    mail ? self->m_objMail_AttachmentAdd(attachment) : self->m_objPost_AttachmentAdd(attachment);
  }));
}

// The toolbar buttons and the Send button bind the same way, through BindClick with a
// member-function handler.
void InspWrap::BindButton(WithEvents<host::CommandBarButton>& member,
                          const std::shared_ptr<host::CommandBarControl>& control, Click handler) {
  BindClick(*this, member, control, handler);
}

// self keeps the wrapper alive while the item members are released, since their subscriptions may
// hold the last strong references. m_objCurrentItem and the bar pointers are left as they are.
void InspWrap::Unbind() {
  auto self = weak_from_this().lock();
  m_ShowWizardFormTimer.Release();
  m_colCommandBars.Release();
  m_objInsp.Release();
  m_objMail.Release();
  m_objPost.Release();
  for (auto* button : {&m_objLVWInspBarLumivaneButton, &m_objLVWInspBarSSButton, &m_objLVWInspBarSettingsButton,
                       &m_objLVWInspBarQuickSavePictures, &m_objLVWInspBarQuickSaveAttachments,
                       &m_objLVWInspBarSavePicturesTo, &m_objLVWInspBarSaveAttachmentsTo,
                       &m_objLVWInspBarExportAttachments, &m_objLVWInspBarDeleteAtts, &m_objSendButton})
    button->Release();
}

// ------------------------------------------------------------ window and item events

void InspWrap::m_objInsp_Activate() {
  runtime::ResumeNext rn;
  bool loaded = false;
  rn([&] { loaded = commands::PreviewWindowLoaded(); });
  // Only acts while the preview window is loaded, and only once until CloseInspector clears the
  // flag.
  if (!loaded || modOutlExpl::g_InspectorActivatedOnce) return;
  host::OlWindowState state = host::OlWindowState::olNormalWindow;
  if (!rn([&] { state = Ref(m_objInsp.object).WindowState(); })) return;
  // A window already in its normal state returns without setting the flag, so a later activation
  // checks again.
  if (state == host::OlWindowState::olNormalWindow) return;
  // Restored once, unless this wrapper armed a delayed display of the
  // preview window (a fired timer still counts).
  if (!m_ShowWizardFormTimer.object) rn([&] { m_objInsp.object->WindowState(host::OlWindowState::olNormalWindow); });
  // Set even when the timer prevented the restore, so later activations do nothing.
  modOutlExpl::g_InspectorActivatedOnce = true;
}

void InspWrap::m_objMail_Open(bool&) {
  runtime::ResumeNext rn;
  long editor = 0;
  // If EditorType cannot be read, editor stays 0 and the toolbar is built.
  rn([&] { editor = Ref(m_objInsp.object).EditorType(); });
  // Word as the editor brings its own bars.
  if (editor != host::olEditorWord) InitInspectorToolbar();
}

void InspWrap::m_objPost_Open(bool&) { InitInspectorToolbar(); }

void InspWrap::m_objMail_AttachmentAdd(const std::shared_ptr<host::Attachment>& Attachment) {
  // Under Word as the editor, added attachments get no preview processing; post items always do.
  if (Ref(m_objInsp.object).EditorType() == host::olEditorWord) return;
  PreProcessAddedAttachment(Attachment);
}

void InspWrap::m_objPost_AttachmentAdd(const std::shared_ptr<host::Attachment>& Attachment) {
  PreProcessAddedAttachment(Attachment);
}

void InspWrap::m_objMail_Close(bool&) { CloseInspector(); }

void InspWrap::m_objPost_Close(bool&) { CloseInspector(); }

void InspWrap::m_objSendButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  // CancelDefault stays False: the host sends.
  m_blnSendClicked = true;
}

void InspWrap::CloseInspector() {
  // self keeps the wrapper alive through its removal from the registry and the release of its
  // item, either of which may drop the other references.
  auto self = shared_from_this();
  runtime::ResumeNext rn;
  // A preview still waiting for this window's delayed display would stay
  // loaded and hidden with nobody left to show it.
  rn([&] {
    // Unloads only when a timer is armed with a non-zero interval and the preview still holds what
    // this wrapper filled.
    if (m_ShowWizardFormTimer.object && m_ShowWizardFormTimer.object->Interval() != 0 && PreviewStillPending())
      commands::UnloadPreviewWindow();
  });
  // A copy is kept because m_objCurrentItem is reset below but is still needed for the last-window
  // unload.
  const std::shared_ptr<host::Item> item = m_objCurrentItem;
  rn([&] { modOutlExpl::RemoveInspectorWrapper(m_intKey, self); });
  rn([&] { m_objInsp.Release(); });
  rn([&] { m_objMail.Release(); });
  rn([&] { m_objPost.Release(); });
  rn([&] { m_objCurrentItem.reset(); });
  // A delayed display that has not fired yet does not happen.
  rn([&] { m_ShowWizardFormTimer.Release(); });
  // Cleared so that the next window's first activation can restore its state again.
  modOutlExpl::g_InspectorActivatedOnce = false;
  rn([&] { Ref(g_objSettings).Update(); });
  rn([&] {
    // Counted after this wrapper left the registry, so zero means it was the last Inspector
    // wrapper.
    if (modOutlExpl::InspWraps().Count() == 0) commands::UnloadPreviewWindowOf(item);
  });
  // The closing window is still counted.
  rn([&] {
    // For example, closing the only Inspector with no Explorer open gives Count 1, which is under
    // 2, so the add-in shuts down. With two windows open the count is 2 and nothing happens.
    if (Ref(Ref(g_objOutlook).Inspectors()).Count() < 2 && !g_objOutlook->ActiveExplorer()) {
      // The local copy keeps the add-in alive through ShutdownHandler even if that call resets the
      // global.
      auto addIn = g_objOutAddIn;
      Ref(addIn).ShutdownHandler();
    }
  });
}

// ------------------------------------------------------------ Click handlers

void InspWrap::m_objLVWInspBarLumivaneButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  // Each Click handler forwards to its command and ignores the control; CancelDefault is never
  // set.
  InspectorWizardButton();
}

void InspWrap::m_objLVWInspBarSSButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorSlideShowButton();
}

void InspWrap::m_objLVWInspBarSettingsButton_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorSettingsButton();
}

void InspWrap::m_objLVWInspBarQuickSavePictures_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  // true limits the command to picture attachments, and false saves all of them.
  InspectorQuickSave(true);
}

void InspWrap::m_objLVWInspBarQuickSaveAttachments_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorQuickSave(false);
}

void InspWrap::m_objLVWInspBarSavePicturesTo_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  // true is the pictures-only save with a folder picker, and false the save of all attachments.
  InspectorSaveToButton(true);
}

void InspWrap::m_objLVWInspBarSaveAttachmentsTo_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorSaveToButton(false);
}

void InspWrap::m_objLVWInspBarExportAttachments_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorExportButton();
}

void InspWrap::m_objLVWInspBarDeleteAtts_Click(const std::shared_ptr<host::CommandBarButton>&, bool&) {
  InspectorDeleteAttsButton();
}

}  // namespace lumivane
