// Forms drawn with Qt: a person's clicks, keys and window actions reach the
// model through the same paths as scripts, and the drawing follows the model.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "attachments/frm_save_attachments.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/qt/folder_picker.h"
#include "platform/qt/screen_ui.h"
#include "platform/shell/browse_folder.h"
#include "platform/shell/shell.h"
#include "runtime/error.h"
#include "support/temp_dir.h"

namespace {

namespace forms = platform::forms;
namespace pq = platform::qt;

// A form whose event handlers only count or record what reaches them, so each test can check which
// clicks, keys, changes, resizes and title-bar closes got through to the model.
class frmProbe : public forms::Form {
 public:
  frmProbe() : Form("frmProbe") {}
  forms::FormControl<forms::CommandButton> cmdOK{this, "cmdOK"};
  forms::FormControl<forms::CommandButton> cmdClose{this, "cmdClose"};
  forms::FormControl<forms::TextBox> txtName{this, "txtName"};
  forms::FormControl<forms::CheckBox> chkKeep{this, "chkKeep"};
  forms::FormControl<forms::Label> lblInfo{this, "lblInfo"};
  // Each counter starts at zero on a new probe, so a test that shows a second probe counts that
  // form's events apart from the first's.
  int clicks = 0;
  int resizes = 0;
  int queryUnloads = 0;
  std::string keys;
  int changes = 0;

 protected:
  // Default(true) on cmdOK lets Return in txtName click it. The drawn button keeps the ampersand
  // in its text, as the first test expects "&OK".
  void Design() override {
    Caption("Probe");
    Width(4800);
    Height(3600);
    cmdOK->Move(120, 120, 1200, 375);
    cmdOK->Caption("&OK");
    cmdOK->Default(true);
    cmdClose->Move(1440, 120, 1200, 375);
    cmdClose->Caption("Close");
    txtName->Move(120, 600, 3000, 315);
    chkKeep->Move(120, 1000, 3000, 300);
    chkKeep->Caption("&Keep");
    lblInfo->Move(120, 1400, 3000, 300);
    lblInfo->Caption("Info");
    cmdOK->Click = [this] { ++clicks; };
    cmdClose->Click = [this] { forms::Unload(*this); };
    // KeyPress takes the key by reference, and zero cancels it. Typing "ab!c" leaves the text
    // "abc" but records the keys "ab", '\0', "c", because the zeroed key is still appended.
    txtName->KeyPress = [this](int& k) {
      if (k == '!') k = 0;  // discarded
      keys += static_cast<char>(k);
    };
    txtName->Change = [this] { ++changes; };
  }
  void Form_Resize() override { ++resizes; }
  // Counts only closes that come from the control menu. Cancel is never set, so the unload goes
  // on.
  void Form_QueryUnload(int& Cancel, int mode) override { queryUnloads += mode == forms::vbFormControlMenu; }
};

class FormsOnScreen : public ::testing::Test {
 protected:
  // The drawn interface wraps the scripted one, so DriveOnce callbacks still run when a named form
  // is shown modally, while views_ maps each form to its Qt window. Screen is reset so metrics do
  // not carry over between tests.
  void SetUp() override {
    scripted_ = std::make_shared<forms::ScriptedUserInterface>();
    forms::SetUserInterface(std::make_shared<pq::DrawnUserInterface>(scripted_, views_));
    boxes_ = std::make_shared<forms::ScriptedMessageBoxes>();
    forms::SetMessageBoxResponder(boxes_);
    forms::Screen().Reset();
  }
  // The failure reporter is cleared first because a test's reporter captures that test's locals by
  // reference. Flushing deferred deletes at the end destroys windows scheduled for deletion before
  // the fixture goes away.
  void TearDown() override {
    pq::SetActionFailureReporter(nullptr);
    forms::DiscardAllForms();
    forms::SetUserInterface(nullptr);
    forms::SetMessageBoxResponder(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns null for a form with no window, for example after it was unloaded. Widgets are found
  // by object name, which matches the control's name.
  template <class W>
  W* Find(const forms::Form& form, const char* name) {
    pq::FormWindow* window = views_.WindowOf(form);
    return window == nullptr ? nullptr : window->findChild<W*>(name);
  }

  pq::FormViews views_;
  std::shared_ptr<forms::ScriptedUserInterface> scripted_;
  std::shared_ptr<forms::ScriptedMessageBoxes> boxes_;
};

TEST_F(FormsOnScreen, ClickReachesTheModelAndIsRefusedWhenDisabledOrBelowAModalForm) {
  auto probe = std::make_shared<frmProbe>();
  probe->Show();
  auto* ok = Find<QPushButton>(*probe, "cmdOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "&OK");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(probe->clicks, 1);

  // The widget follows the model at once, so Qt drops the second click and clicks stays 1.
  probe->cmdOK->Enabled(false);  // the drawing follows at once
  EXPECT_FALSE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(probe->clicks, 1);
  probe->cmdOK->Enabled(true);

  // While another form is shown modally, the probe does not answer.
  auto modal = std::make_shared<frmProbe>();
  // The callback runs while the modal probe is showing, and shown is that modal form. The click on
  // the first probe and its window close are both refused. Clicking the modal form's cmdClose
  // unloads it, which ends Show.
  scripted_->DriveOnce("frmProbe", [&](forms::Form& shown) {
    QTest::mouseClick(ok, Qt::LeftButton);
    views_.WindowOf(*probe)->close();  // the window manager's close is refused too
    EXPECT_TRUE(probe->IsLoaded());
    QTest::mouseClick(Find<QPushButton>(shown, "cmdClose"), Qt::LeftButton);
  });
  modal->Show(forms::vbModal);
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_FALSE(modal->IsLoaded());
  QTest::mouseClick(ok, Qt::LeftButton);
  // With the modal form gone, the same button answers again.
  EXPECT_EQ(probe->clicks, 2);
}

TEST_F(FormsOnScreen, AFailingClickIsReportedARefusedOneIsNot) {
  std::vector<std::pair<long, std::string>> reported;
  // Gets each runtime::Error a click handler raised and keeps its number and description.
  pq::SetActionFailureReporter([&](const runtime::Error& e) { reported.emplace_back(e.Number(), e.Description()); });
  auto probe = std::make_shared<frmProbe>();
  probe->Show();
  // Replaces the counting handler with one that raises error 53.
  probe->cmdOK->Click = [] { runtime::Raise(53, "File not found"); };
  QTest::mouseClick(Find<QPushButton>(*probe, "cmdOK"), Qt::LeftButton);
  const std::vector<std::pair<long, std::string>> failed{{53, "File not found"}};
  EXPECT_EQ(reported, failed);

  // Below a modal form the click is refused: nothing ran, nothing to report.
  scripted_->DriveOnce("frmProbe", [&](forms::Form& shown) {
    QTest::mouseClick(Find<QPushButton>(*probe, "cmdOK"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(shown, "cmdClose"), Qt::LeftButton);
  });
  // Only the failure from the first click is listed, so the refused click below the modal form ran
  // no handler.
  std::make_shared<frmProbe>()->Show(forms::vbModal);
  EXPECT_EQ(reported, failed);
}

TEST_F(FormsOnScreen, TypingRaisesKeyPressAndChangeAndEnterClicksTheDefaultButton) {
  auto probe = std::make_shared<frmProbe>();
  probe->Show();
  auto* line = Find<QLineEdit>(*probe, "txtName");
  ASSERT_NE(line, nullptr);
  line->setFocus();
  // Four keys give only three Change events, because the discarded '!' changes nothing.
  QTest::keyClicks(line, "ab!c");
  EXPECT_EQ(probe->txtName->Text(), "abc");
  EXPECT_EQ(line->text(), "abc");
  EXPECT_EQ(probe->keys, std::string("ab") + '\0' + "c");
  EXPECT_EQ(probe->changes, 3);
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(probe->txtName->Text(), "ab");
  // Return in the line edit clicks the default button cmdOK, so clicks becomes 1.
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(probe->clicks, 1);

  // A check box toggles only through the model.
  auto* keep = Find<QCheckBox>(*probe, "chkKeep");
  // The click sets the model's Value, and the widget's checked state follows from it.
  QTest::mouseClick(keep, Qt::LeftButton);
  EXPECT_EQ(probe->chkKeep->Value(), forms::vbChecked);
  EXPECT_TRUE(keep->isChecked());
  probe->lblInfo->Caption("Changed");
  EXPECT_EQ(Find<QLabel>(*probe, "lblInfo")->text(), "Changed");
}

TEST_F(FormsOnScreen, AFormThatUnloadsItselfInItsOwnClickAndWindowActions) {
  auto probe = std::make_shared<frmProbe>();
  probe->Show();
  // cmdClose unloads the form from inside its own Click. The window leaves views_ at once, and
  // deferred deletes are flushed before the form is shown again.
  QTest::mouseClick(Find<QPushButton>(*probe, "cmdClose"), Qt::LeftButton);
  EXPECT_FALSE(probe->IsLoaded());
  EXPECT_EQ(views_.WindowOf(*probe), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A person's resize writes the size back and raises Resize once; the
  // title-bar close asks QueryUnload.
  probe->Show();
  pq::FormWindow* window = views_.WindowOf(*probe);
  const int before = probe->resizes;
  // A resize of 400 pixels is written back in model units, 400 times TwipsPerPixelX, and raises
  // Resize exactly once.
  window->resize(400, 300);
  EXPECT_EQ(probe->resizes, before + 1);
  EXPECT_EQ(probe->ScaleWidth(), 400 * forms::Screen().TwipsPerPixelX());
  // Closing through the window manager raises QueryUnload with vbFormControlMenu. The probe leaves
  // Cancel alone, so the form unloads.
  window->close();
  EXPECT_EQ(probe->queryUnloads, 1);
  EXPECT_FALSE(probe->IsLoaded());
}

TEST_F(FormsOnScreen, MessageBoxShowsTheCallersTextsAndReturnsTheAnswer) {
  struct Row {
    long style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    long answer;
  };
  // Each row gives a style's expected Qt icon and buttons, the button to press, and the answer
  // Answer must return. The third row presses Cancel.
  const Row rows[] = {
      {forms::vbYesNo | forms::vbQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
       forms::vbNo},
      {forms::vbOKOnly | forms::vbExclamation, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, forms::vbOK},
      {forms::vbOKCancel | forms::vbInformation | forms::vbDefaultButton2, QMessageBox::Information,
       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, forms::vbCancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    // The text uses CRLF, and the box must show a plain LF.
    forms::MessageBoxRecord record{"First line\r\nSecond line", row.style, "Title", 0};
    auto box = pq::MakeMessageBox(record, nullptr);
    EXPECT_EQ(box->windowTitle(), "Title");
    EXPECT_EQ(box->text(), "First line\nSecond line");
    EXPECT_EQ(box->icon(), row.icon);
    EXPECT_EQ(box->standardButtons(), row.buttons);
    // A zero timer fires inside the modal loop that Answer runs, then presses the row's button on
    // the box that is showing.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* shown = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(shown, nullptr);
      shown->button(row.press)->click();
    });
    EXPECT_EQ(pq::ScreenMessageBoxes().Answer(record), row.answer);
  }
}

// The folder dialog opened in the home folder; it opens at the Desktop
// folder, as the shell's dialog opens at the desktop.
TEST_F(FormsOnScreen, RegressionTheFolderDialogOpensAtTheDesktopFolder) {
  // A temporary profile with a Desktop folder, defined as the shell's CSIDL_DESKTOP. The person
  // interface then opens the real folder dialog.
  testsupport::TempDir profile;
  const std::string desktop = profile.MakeDir("Desktop");
  platform::shell::Reset();
  platform::shell::Current().folders.Define(platform::shell::CSIDL_DESKTOP, desktop);
  forms::SetUserInterface(std::make_shared<pq::PersonUserInterface>(views_));
  QString opened;
  QTimer::singleShot(0, [&] {
    // If no FolderPicker is modal, opened stays empty and the check below fails.
    if (auto* dialog = dynamic_cast<pq::FolderPicker*>(QApplication::activeModalWidget())) {
      opened = dialog->PathBox().text();
      dialog->reject();
    }
  });
  // Rejecting the dialog counts as cancelling, so the browse call returns null.
  EXPECT_EQ(platform::shell::SHBrowseForFolder({}), nullptr);  // cancelled
  EXPECT_EQ(opened.toStdString(), desktop);
  // Resets the shell so the folder defined here does not reach other tests.
  platform::shell::Reset();
}

// Qt's file dialog preferred a folder its list still held to the path typed,
// and picked the folder above .../chosen now and then. The folder typed is
// the one picked, whatever was clicked in the list before; a click alone
// picks the folder clicked.
TEST_F(FormsOnScreen, RegressionTheFolderTypedIsPickedNotOneTheListHolds) {
  testsupport::TempDir profile;
  const std::string desktop = profile.MakeDir("Desktop");
  const std::string above = profile.MakeDir("Desktop/sub");
  const std::string chosen = profile.MakeDir("Desktop/sub/chosen");
  platform::shell::Reset();
  platform::shell::Current().folders.Define(platform::shell::CSIDL_DESKTOP, desktop);
  forms::SetUserInterface(std::make_shared<pq::PersonUserInterface>(views_));
  // Schedules the person's actions to run inside the dialog's modal loop, then returns the path of
  // whatever the dialog picked. SHBrowseForFolder blocks until then, so the reference to person is
  // still valid when the timer fires.
  const auto pick = [](const std::function<void(pq::FolderPicker&)>& person) {
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<pq::FolderPicker*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      person(*dialog);
    });
    std::string path;
    EXPECT_TRUE(platform::shell::SHGetPathFromIDList(platform::shell::SHBrowseForFolder({}), path));
    return path;
  };
  // Makes the folder current in the dialog's "folders" tree through its file-system model, as a
  // click in the list would.
  const auto click = [](pq::FolderPicker& dialog, const std::string& folder) {
    auto* tree = dialog.findChild<QTreeView*>("folders");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    tree->setCurrentIndex(model->index(QString::fromStdString(folder)));
  };
  // Clicks above, then types chosen over the whole path box and presses Return after the list has
  // had time to load. The typed folder must win.
  EXPECT_EQ(pick([&](pq::FolderPicker& dialog) {
              click(dialog, above);
              dialog.PathBox().selectAll();
              QTest::keyClicks(&dialog.PathBox(), QString::fromStdString(chosen));
              QTest::qWait(50);  // the list loads its folders meanwhile
              QTest::keyClick(&dialog.PathBox(), Qt::Key_Return);
            }),
            chosen);
  // A click alone followed by Return picks the folder that was clicked.
  EXPECT_EQ(pick([&](pq::FolderPicker& dialog) {
              click(dialog, above);
              QTest::keyClick(&dialog.PathBox(), Qt::Key_Return);
            }),
            above);
  platform::shell::Reset();
}

TEST_F(FormsOnScreen, SnapshotOfTheNameConflictDialog) {
  auto dialog = std::make_shared<lumivane::frmSaveAttachments>();
  const auto file = std::filesystem::temp_directory_path() / "lumivane-qt-test" / "name-conflict.png";
  // While the dialog is modal, it is saved as a picture; an empty string from SaveSnapshot is
  // expected. It is then closed as a person would close it.
  scripted_->DriveOnce("frmSaveAttachments", [&](forms::Form& shown) {
    EXPECT_EQ(pq::SaveSnapshot(*views_.WindowOf(shown), file.string()), "");
    forms::user::Close(shown);
  });
  // A runtime::Error raised by Show after that close is ignored, because only the saved picture is
  // checked.
  try {
    dialog->Show(forms::vbModal);
  } catch (const runtime::Error&) {
  }
  const QImage picture(QString::fromStdString(file.string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 528);
  EXPECT_EQ(picture.height(), 222);
  // Not blank: the text and buttons make many dark pixels.
  int dark = 0;
  // Counts the pixels darker than grey 100. More than 1000 of them shows that text and buttons
  // were drawn.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(dark, 1000);
  // Removes the whole test folder, not just the picture.
  std::filesystem::remove_all(file.parent_path());
}

}  // namespace
