// Message boxes, routed through a responder: a person at the terminal or a
// test's script answers them, and each is logged.
#include "platform/forms/msgbox.h"

namespace platform::forms {

namespace {
// The one responder for the whole process. It starts as a scripted responder, so with nothing
// queued, a box with only an OK button answers OK and any other box throws. SetMessageBoxResponder
// replaces it.
std::shared_ptr<MessageBoxResponder>& Responder() {
  static std::shared_ptr<MessageBoxResponder> responder = std::make_shared<ScriptedMessageBoxes>();
  return responder;
}
// The title MsgBox uses when its caller passes an empty one; SetDefaultTitle changes it.
std::string& TitleStore() {
  static std::string title = "Lumivane";
  return title;
}
}  // namespace

void ScriptedMessageBoxes::Queue(long answer, int times) {
  for (int i = 0; i < times; ++i) answers_.push_back(answer);
}

// Queued answers are used in the order queued. With none queued, a box whose button bits are
// vbOKOnly gets vbOK. Any other box is logged with its answer still as given, then throws. So
// every box is logged exactly once, even the one that fails.
long ScriptedMessageBoxes::Answer(const MessageBoxRecord& box) {
  MessageBoxRecord record = box;
  if (!answers_.empty()) {
    record.answer = answers_.front();
    answers_.pop_front();
  } else if ((box.style & 7) == vbOKOnly) {
    record.answer = vbOK;
  } else {
    log_.Add(record);
    throw runtime::Error(runtime::err::kInternalError,
                         "no answer queued for the message box \"" + box.title + "\": " + box.prompt);
  }
  log_.Add(record);
  return record.answer;
}

void SetMessageBoxResponder(std::shared_ptr<MessageBoxResponder> responder) { Responder() = std::move(responder); }
MessageBoxResponder* CurrentMessageBoxResponder() { return Responder().get(); }

void SetDefaultTitle(std::string title) { TitleStore() = std::move(title); }
const std::string& DefaultTitle() { return TitleStore(); }

// Only the low three bits choose the buttons, so icon bits do not matter: vbYesNo | vbQuestion
// masks to vbYesNo and gives "Yes/No".
std::string_view ButtonsName(long style) {
  switch (style & 7) {
    case vbOKCancel: return "OK/Cancel";
    case vbAbortRetryIgnore: return "Abort/Retry/Ignore";
    case vbYesNoCancel: return "Yes/No/Cancel";
    case vbYesNo: return "Yes/No";
    case vbRetryCancel: return "Retry/Cancel";
    default: return "OK";
  }
}

// The icon bits are masked with 0x70; a style with no icon gives an empty name.
std::string_view IconName(long style) {
  switch (style & 0x70) {
    case vbCritical: return "critical";
    case vbQuestion: return "question";
    case vbExclamation: return "exclamation";
    case vbInformation: return "information";
    default: return "";
  }
}

// A value that is not one of the seven button results reads "?".
std::string_view ResultName(long result) {
  switch (result) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "Abort";
    case vbRetry: return "Retry";
    case vbIgnore: return "Ignore";
    case vbYes: return "Yes";
    case vbNo: return "No";
    default: return "?";
  }
}

// The record's answer starts at 0 for the responder to fill. With no responder, the box is neither
// logged nor shown, and returns vbOK.
long MsgBox(std::string_view prompt, long buttons, std::string_view title) {
  MessageBoxRecord box{std::string(prompt), buttons, title.empty() ? DefaultTitle() : std::string(title), 0};
  MessageBoxResponder* r = CurrentMessageBoxResponder();
  if (r == nullptr) return vbOK;
  return r->Answer(box);
}

// The box has only an OK button and an exclamation icon, so a scripted responder answers it even
// with nothing queued. Its result is ignored.
void ShowCommonErrorBox(std::string_view product, const runtime::Error& e, const runtime::ErrorSite& site,
                        std::string_view suffix) {
  std::string text = runtime::CommonErrorText(e, site);
  text += suffix;
  MsgBox(text, vbExclamation, std::string(product) + " Error");
}

}  // namespace platform::forms
