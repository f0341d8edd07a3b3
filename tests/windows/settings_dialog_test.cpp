// The settings dialog and the about box, opened from the Explorer's toolbar
// and Tools menu of a running host and used as a person would: what they
// show, what Apply, OK and Cancel leave in the registry, and what they do at
// once to the toolbars and to a loaded preview window.

#include <functional>

#include "outlook/addin_fixture.h"
#include "platform/shell/cursors.h"
#include "windows/frm_about.h"
#include "windows/frm_settings.h"

namespace windows_test {
namespace {

using namespace outlook_test;
using lumivane::frmAbout;
using lumivane::frmSettings;
using lumivane::g_objSettings;
using Strings = std::vector<std::string>;
namespace user = forms::user;

// Fixture for the settings-dialog tests. The test bodies also call helpers that this class does
// not define, such as ClickToolbar, MenuEntry, Stored, Boxes and Toolbar.
class SettingsTest : public CommandsTest {
 public:
  // The preview toolbar-style hook is cleared before the base teardown. A lambda installed by a
  // test captures that test's locals by reference, so it must not stay installed after they are
  // gone.
  void TearDown() override {
    lumivane::PreviewToolbarStyleHook() = nullptr;
    CommandsTest::TearDown();
  }

  // The dialog as the toolbar button opens it.
  std::shared_ptr<frmSettings> Open() {
    // Opens the dialog through the same toolbar button a person uses. The EXPECTs check that a
    // default frmSettings instance now exists and is visible, without stopping the test when
    // either fails.
    ClickToolbar("&Settings...");
    EXPECT_TRUE(forms::DefaultInstanceExists<frmSettings>());
    auto dialog = forms::Default<frmSettings>();
    EXPECT_TRUE(dialog->Visible());
    return dialog;
  }
  // Settings stored now, and the dialog opened over them.
  std::shared_ptr<frmSettings> OpenOver(const std::function<void(lumivane::RegSettings&)>& change) {
    // The change goes to the global settings object, and Update runs before the dialog opens, so
    // the dialog loads the changed values.
    change(*g_objSettings);
    g_objSettings->Update();
    return Open();
  }
  // Typing is done as one paste of the whole text into the box.
  static void Type(forms::TextBox& box, const std::string& text) { user::Paste(box, text); }
  // Returns the logged Shell calls of the shell seam in order; the about-box test compares them
  // with the browser starts it expects.
  Strings Starts() const { return platform::shell::Current().seam.log.CallsOf("Shell"); }
};

TEST_F(SettingsTest, OpenedFromTheToolbarAndTheToolsMenuItShowsTheSettingsAsTheyStand) {
  // Traced through the checks below: AutoDisplayOptions 1 shows as "Slideshow", orientation 2 as
  // "Tile Vertically", SlideShowInterval 12 as "12", and ExplBarHide 1 checks chkExplorerToolbar,
  // whose Value then reads -1.
  auto d = OpenOver([](lumivane::RegSettings& s) {
    s.AutoDisplayOptions(1);
    s.AutoDisplayOrientationOptions(2);
    s.SlideShowInterval(12);
    s.ExplBarHide(1);
  });
  EXPECT_EQ(d->Caption(), "Settings - Lumivane");
  // Load then Show, with no ShowModal, means the dialog is opened modeless.
  EXPECT_EQ(ui->NoticesOf("frmSettings"), (Strings{"Load", "Show"}));  // modeless
  // Nothing has changed yet, so Apply starts disabled. OK takes Enter as the default button and
  // Cancel takes Escape.
  EXPECT_FALSE(d->cmdApply->Enabled());
  EXPECT_TRUE(d->cmdOK->Default());
  EXPECT_TRUE(d->cmdCancel->Cancel());
  EXPECT_EQ(d->cboAutoDisplayOptions->Text(), "Slideshow");
  EXPECT_TRUE(d->cboFormOrientation->Enabled());  // as designed until a person picks
  EXPECT_EQ(d->cboFormOrientation->Text(), "Tile Vertically");
  EXPECT_EQ(d->cboAutoDisplayCriteria->Text(), "If one or more attachments are pictures");
  EXPECT_EQ(d->cboToolbarStyle->Text(), "Money");
  EXPECT_EQ(d->txtSlideShowDelay->Text(), "12");
  EXPECT_EQ(d->txtDelay->Text(), "1000");
  EXPECT_EQ(d->chkExplorerToolbar->Value(), -1);
  EXPECT_EQ(d->txtSavePath->Text(), pictures);
  EXPECT_EQ(d->cboAutoDisplayOptions->ToolTipText(),
            "Choose whether to show the Wizard or Slideshow screens when a message with image attachments is opened.");
  EXPECT_EQ(d->lblLabels(0).Caption(), "Change Your Settings:");
  // UpDown2 steps txtDelay and UpDown1 steps the slideshow delay, as the stored values in the next
  // test show. Their maxima match the clamps in the range test.
  EXPECT_EQ(d->UpDown2->Max(), 9999);
  EXPECT_EQ(d->UpDown1->Max(), 60);

  // The Tools-menu entry finds the one dialog there is.
  MenuEntry(explorer)->UserClick();
  // The menu entry returns the very instance the toolbar opened. After a person closes it, the
  // menu entry shows a visible default instance again.
  EXPECT_EQ(forms::Default<frmSettings>(), d);
  user::Close(*d);
  MenuEntry(explorer)->UserClick();
  EXPECT_TRUE(forms::Default<frmSettings>()->Visible());
  // The host going away takes the dialog with it.
  EndHost();
  // Ending the host unloads the dialog.
  EXPECT_FALSE(forms::Default<frmSettings>()->IsLoaded());
}

TEST_F(SettingsTest, EveryControlLoadsItsSettingAndOkStoresWhatAPersonChanged) {
  using Box = forms::FormControl<forms::msforms::CheckBox> frmSettings::*;
  struct Row {
    Box box;
    const char* setting;
  };
  const Row boxes[] = {
      {&frmSettings::chkSlideShowText, "HideSlideShowText"},
      {&frmSettings::chkTBFull, "ShowTaskPaneInFullWizard"},
      {&frmSettings::chkTPHorizontal, "ShowTaskPaneInHorizontalWizard"},
      {&frmSettings::chkTPVertical, "ShowTaskPaneInVerticalWizard"},
      {&frmSettings::chkExplorerToolbar, "ExplBarHide"},
      {&frmSettings::chkInspectorToolbar, "InspectorBarHide"},
      {&frmSettings::chkEnableNewEmailAttPreviews, "EnableAttPreviews"},
      {&frmSettings::chkHTMLImages, "CaptureInlineHTMLImages"},
      {&frmSettings::chkPromptBeforeQuickSave, "DoNotPromptBeforeQuickSave"},
  };
  // Holds each box's starting Value negated. A checked box reads -1, so its entry is 1 and matches
  // the stored string "1"; an unchecked box gives 0 and "0".
  std::vector<long> before;
  auto d = Open();
  for (const Row& row : boxes) {
    before.push_back(-((d.get()->*row.box)->Value()));
    EXPECT_EQ(Stored(row.setting), std::to_string(before.back())) << row.setting;
    // Each click toggles its box, so OK is expected to store the opposite of the value kept in
    // before.
    user::Click(*(d.get()->*row.box));
  }
  EXPECT_TRUE(d->cmdApply->Enabled());
  // Traced through the Stored checks below: index 0 stores criteria 0, "Wizard" stores 2, "Tile
  // Horizontally" stores 1 and "System" stores 3.
  user::Choose(*d->cboAutoDisplayCriteria, 0);
  user::Choose(*d->cboAutoDisplayOptions, "Wizard");
  user::Choose(*d->cboFormOrientation, "Tile Horizontally");
  user::Choose(*d->cboToolbarStyle, "System");
  // One step up takes txtDelay from 1000 to 1100, a step of 100. One step down takes the slideshow
  // delay from 5 to 4.
  user::ClickUp(*d->UpDown2);
  user::ClickDown(*d->UpDown1);
  Type(*d->txtSavePath, tmp / "saved");
  user::Click(*d->cmdOK);

  EXPECT_FALSE(d->IsLoaded());
  for (std::size_t i = 0; i < std::size(boxes); ++i)
    EXPECT_EQ(Stored(boxes[i].setting), before[i] == 0 ? "1" : "0") << boxes[i].setting;
  EXPECT_EQ(Stored("AutoDisplayCriteria"), "0");
  EXPECT_EQ(Stored("AutoDisplayOptions"), "2");
  EXPECT_EQ(Stored("AutoDisplayOrientationOptions"), "1");
  EXPECT_EQ(Stored("ToolbarStyle"), "3");
  EXPECT_EQ(Stored("AutoDisplayInterval"), "1100");
  EXPECT_EQ(Stored("SlideShowInterval"), "4");
  EXPECT_EQ(Stored("PictureDumpDirectory"), tmp / "saved");
  // OK also updates the in-memory global, not just the registry. ExplBarHide started at 0 and
  // became 1 through the click.
  EXPECT_EQ(g_objSettings->ExplBarHide(), 1);
  // No message box was raised along the way.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsTest, OkWithoutChangesKeepsEverythingAndCancelWritesNothing) {
  auto d = Open();
  // OK with nothing changed still closes the dialog and leaves the defaults: slideshow 5 and the
  // Explorer toolbar shown.
  user::Click(*d->cmdOK);
  EXPECT_FALSE(d->IsLoaded());
  EXPECT_EQ(Stored("SlideShowInterval"), "5");
  EXPECT_EQ(Stored("ExplBarHide"), "0");
  EXPECT_TRUE(Toolbar(explorer)->Visible());

  d = Open();
  user::Click(*d->chkExplorerToolbar);
  user::ClickUp(*d->UpDown1);
  // Neither the registry nor the global keeps the step to 6 or the toolbar change.
  user::PressKey(*d, forms::vbKeyEscape);  // the cancel button
  EXPECT_FALSE(d->IsLoaded());
  EXPECT_EQ(Stored("SlideShowInterval"), "5");
  EXPECT_EQ(Stored("ExplBarHide"), "0");
  EXPECT_EQ(g_objSettings->SlideShowInterval(), 5);
  EXPECT_TRUE(Toolbar(explorer)->Visible());
}

TEST_F(SettingsTest, ApplyWritesAndHidesTheExplorerToolbarAtOnceAndACancelLaterKeepsIt) {
  auto d = Open();
  user::Click(*d->chkExplorerToolbar);
  // Checking the box alone leaves the toolbar visible. Only Apply hides it and writes 1.
  EXPECT_TRUE(Toolbar(explorer)->Visible());
  user::Click(*d->cmdApply);
  EXPECT_FALSE(Toolbar(explorer)->Visible());
  EXPECT_EQ(Stored("ExplBarHide"), "1");
  // After Apply the button disables again and the dialog stays open. The later Cancel does not
  // undo what Apply wrote.
  EXPECT_FALSE(d->cmdApply->Enabled());
  EXPECT_TRUE(d->IsLoaded());
  user::Click(*d->cmdCancel);
  EXPECT_EQ(Stored("ExplBarHide"), "1");

  // Cleared again and confirmed with Enter: the toolbar is back.
  MenuEntry(explorer)->UserClick();
  d = forms::Default<frmSettings>();
  user::Click(*d->chkExplorerToolbar);
  // Enter acts as OK. Clearing the box and confirming unloads the dialog, shows the toolbar and
  // stores 0.
  user::PressKey(*d, forms::vbKeyReturn);
  EXPECT_FALSE(d->IsLoaded());
  EXPECT_TRUE(Toolbar(explorer)->Visible());
  EXPECT_EQ(Stored("ExplBarHide"), "0");
}

using SettingsRegressions = SettingsTest;

// A toolbar that cannot be reached is reported at the Apply that changed it,
// not again at every later Apply and OK.
TEST_F(SettingsRegressions, AnUnreachableExplorerToolbarIsReportedOnce) {
  auto d = Open();
  // With ActiveExplorer returning nothing, the toolbar cannot be reached. Each resulting box names
  // SaveSettings, yet the setting is still written and Apply disables.
  App()->Faults().ReturnNothing("ActiveExplorer");
  user::Click(*d->chkExplorerToolbar);
  user::Click(*d->cmdApply);
  ASSERT_FALSE(Boxes().empty());
  for (const Box& b : Boxes()) EXPECT_NE(b.prompt.find("SaveSettings"), std::string::npos) << b.prompt;
  EXPECT_EQ(Stored("ExplBarHide"), "1");
  EXPECT_FALSE(d->cmdApply->Enabled());

  // The count is kept so the later Apply and OK can be shown to add no further box.
  const std::size_t reported = Boxes().size();
  user::ClickUp(*d->UpDown1);
  user::Click(*d->cmdApply);
  user::Click(*d->cmdOK);
  EXPECT_EQ(Boxes().size(), reported);
  EXPECT_FALSE(d->IsLoaded());
  // 6 is the default 5 plus one UpDown1 step, written by the later Apply or OK while the fault is
  // still set.
  EXPECT_EQ(Stored("SlideShowInterval"), "6");
}

TEST_F(SettingsTest, TheOrientationComboFollowsWizardAndShowsItsPicture) {
  auto d = Open();
  // Concatenates the names of the visible pictures. A whole-string match therefore also proves
  // that the other two pictures are hidden.
  auto shown = [&] {
    std::string out;
    for (auto* img : {&*d->imgOnTop, &*d->imgHorizontal, &*d->imgVertical})
      if (img->Visible()) out += img->Name();
    return out;
  };
  // Before any choice, the imgOnTop picture is the one shown.
  EXPECT_EQ(shown(), "imgOnTop");
  user::Choose(*d->cboFormOrientation, "Tile Vertically");
  EXPECT_EQ(shown(), "imgVertical");
  user::Choose(*d->cboFormOrientation, "Tile Horizontally");
  EXPECT_EQ(shown(), "imgHorizontal");
  // "Never" and "Slideshow" both disable the orientation combo; "Wizard" enables it again.
  for (const char* option : {"Never", "Slideshow"}) {
    user::Choose(*d->cboAutoDisplayOptions, option);
    EXPECT_FALSE(d->cboFormOrientation->Enabled()) << option;
  }
  user::Choose(*d->cboAutoDisplayOptions, "Wizard");
  EXPECT_TRUE(d->cboFormOrientation->Enabled());
}

TEST_F(SettingsTest, ANewToolbarStyleReachesALoadedPreviewWindowOnce) {
  std::vector<long> applied;
  bool previewLoaded = false;
  // The hook records a style only while previewLoaded is true. Its return tells the dialog whether
  // a preview window took the style.
  lumivane::PreviewToolbarStyleHook() = [&](long style) {
    if (previewLoaded) applied.push_back(style);
    return previewLoaded;
  };
  auto d = Open();
  const auto apply = [&](const char* style) {
    user::Choose(*d->cboToolbarStyle, style);
    user::Click(*d->cmdApply);
  };
  apply("Office XP");  // no preview window: the setting alone
  EXPECT_EQ(Stored("ToolbarStyle"), "0");
  previewLoaded = true;
  // The first Apply with a window loaded pushes 0, since the window still has the style it loaded
  // with. The repeat pushes nothing, and OK with "Office 2003" pushes 1, giving {0, 1}.
  apply("Office XP");  // the window still has the style it was loaded with
  apply("Office XP");  // applied already
  user::Choose(*d->cboToolbarStyle, "Office 2003");
  user::Click(*d->cmdOK);
  EXPECT_EQ(applied, (std::vector<long>{0, 1}));
  EXPECT_EQ(Stored("ToolbarStyle"), "1");
}

TEST_F(SettingsTest, BrowseReplacesTheSaveFolderOnlyWhenOneIsChosen) {
  auto d = Open();
  // Hovering the browse label recolours it and sets the hand cursor; moving over the form restores
  // the colour.
  user::MouseMove(*d->lblBrowse);
  EXPECT_EQ(d->lblBrowse->ForeColor(), 0xFF);
  EXPECT_EQ(platform::shell::Current().cursors.CurrentCursor(),
            platform::shell::Current().cursors.HandleOf(platform::shell::IDC_HAND));
  user::MouseMove(*d);
  EXPECT_EQ(d->lblBrowse->ForeColor(), 0xFF0000);
  // A cancelled folder dialog leaves the path and the disabled Apply as they were. A chosen folder
  // replaces the path and enables Apply.
  ui->CancelFolder();
  user::Click(*d->lblBrowse);
  EXPECT_EQ(d->txtSavePath->Text(), pictures);
  EXPECT_FALSE(d->cmdApply->Enabled());
  ui->AnswerFolder(tmp / "chosen");
  user::Click(*d->lblBrowse);
  EXPECT_EQ(d->txtSavePath->Text(), tmp / "chosen");
  EXPECT_TRUE(d->cmdApply->Enabled());
  // Each browse click raised one request, titled as below and owned by the dialog's window.
  ASSERT_EQ(ui->FolderRequests().size(), 2u);
  EXPECT_EQ(ui->FolderRequests()[0].title, "Choose a default folder for saving attachments...");
  EXPECT_EQ(ui->FolderRequests()[0].owner, d->hWnd());
}

TEST_F(SettingsTest, DelaysAreKeptInRangeAndATextThatIsNoNumberKeepsOnlyItsOldValue) {
  struct Row {
    const char* wizard;
    const char* slideshow;
    bool apply;  // Apply, else OK
    std::string storedWizard, storedSlideshow;
    // Apply: what the boxes show afterwards; OK: the dialog closed.
    std::string shownWizard, shownSlideshow;
    bool errorBox = false;
  };
  // Traced: the wizard delay is clamped to 100..9999 and the slideshow delay to 1..60. Fractions
  // round half to even, so 1500.5 gives 1500 and 7.5 gives 8. Huge or exponent texts clamp to the
  // maxima.
  const Row rows[] = {
      {"2500", "12", false, "2500", "12", "", ""},
      {"0", "0", false, "100", "1", "", ""},
      {"-50", "-5", false, "100", "1", "", ""},
      {"99999", "61", false, "9999", "60", "", ""},
      {"99999999999", "1e3", false, "9999", "60", "", ""},
      {"1500.5", "7.5", false, "1500", "8", "", ""},  // rounded half to even
      // The box shows what was stored, not what was typed.
      {"50", "500", true, "100", "60", "100", "60"},
      // No number: the common error box; that setting keeps its value, the
      // others are written, and OK still closes the dialog.
      {"soon", "12", false, "1000", "12", "", "", true},
      {"2000", "", false, "2000", "5", "", "", true},
      {"soon", "7", true, "1000", "7", "soon", "7", true},
  };
  // Zero set while running shows the default, and OK stores that.
  g_objSettings->SlideShowInterval(0);
  // Zero values make the dialog show the defaults 5 and 1000, and OK then stores those defaults.
  g_objSettings->AutoDisplayInterval(0);
  auto first = Open();
  EXPECT_EQ(first->txtSlideShowDelay->Text(), "5");
  EXPECT_EQ(first->txtDelay->Text(), "1000");
  user::Click(*first->cmdOK);
  EXPECT_EQ(Stored("SlideShowInterval"), "5");
  EXPECT_EQ(Stored("AutoDisplayInterval"), "1000");

  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.wizard) + " / " + row.slideshow + (row.apply ? " Apply" : " OK"));
    // Each row resets both delays, empties the save path and clears the box log, so no row depends
    // on the one before.
    g_objSettings->AutoDisplayInterval(1000);
    g_objSettings->SlideShowInterval(5);
    g_objSettings->PictureDumpDirectory("");
    g_objSettings->Update();
    boxes->ClearLog();
    auto d = Open();
    Type(*d->txtDelay, row.wizard);
    Type(*d->txtSlideShowDelay, row.slideshow);
    // The save path is typed in every row, to show it is still written when a delay text fails.
    Type(*d->txtSavePath, "/written");
    user::Click(row.apply ? *d->cmdApply : *d->cmdOK);
    EXPECT_EQ(Stored("AutoDisplayInterval"), row.storedWizard);
    EXPECT_EQ(Stored("SlideShowInterval"), row.storedSlideshow);
    EXPECT_EQ(Stored("PictureDumpDirectory"), "/written");
    if (row.errorBox) {
      ASSERT_EQ(Boxes().size(), 1u);
      // rfind with position 0 tests that the prompt starts with the expected text; the rest of the
      // prompt is left free.
      EXPECT_EQ(Boxes()[0].prompt.rfind("Error 13 (Type mismatch) in procedure SaveSettings of Form frmSettings", 0),
                0u)
          << Boxes()[0].prompt;
      EXPECT_EQ(Boxes()[0].title, "Lumivane 1.1 Error");
    } else {
      EXPECT_TRUE(Boxes().empty());
    }
    // Apply leaves the dialog loaded; OK closes it, even after an error box.
    EXPECT_EQ(d->IsLoaded(), row.apply);
    if (!row.apply) continue;
    // After Apply the boxes show the stored, clamped values. A text that is no number ("soon")
    // stays as typed.
    EXPECT_EQ(d->txtDelay->Text(), row.shownWizard);
    EXPECT_EQ(d->txtSlideShowDelay->Text(), row.shownSlideshow);
    EXPECT_FALSE(d->cmdApply->Enabled());
    user::Click(*d->cmdCancel);
  }
}

TEST_F(SettingsTest, TheAboutBoxOpensFromTheDialogAndItsLinksStartTheBrowser) {
  auto d = Open();
  user::MouseMove(*d->imgHelp);
  // The help picture starts the browser at the settings help page, which is the first Starts
  // entry.
  user::Click(*d->imgHelp);
  Strings captions;
  // Registers actions to run when frmAbout next opens. They must be set up before cmdAbout is
  // clicked, because the about box is shown modally.
  ui->DriveOnce<frmAbout>("frmAbout", [&](frmAbout& a) {
    captions = {a.Caption(),
                a.lblVersion->Caption(),
                a.lblQuenstor->Caption(),
                a.lblQuenstor->ToolTipText(),
                a.lblThankYou->Caption(),
                a.lblOutlookMPVs->Caption(),
                a.lblOutlookMPVs->ToolTipText()};
    for (forms::Control* link :
         std::initializer_list<forms::Control*>{&*a.lblQuenstor, &*a.Picture1, &*a.lblThankYou, &*a.lblOutlookMPVs}) {
      // The cursor is reset before each hover, so the hand cursor must come from that link. Each
      // click adds one browser start.
      platform::shell::Current().cursors.SetCursor(0);
      user::MouseMove(*link);
      EXPECT_EQ(platform::shell::Current().cursors.CurrentCursor(),
                platform::shell::Current().cursors.HandleOf(platform::shell::IDC_HAND))
          << link->Name();
      user::Click(*link);
    }
    EXPECT_EQ(a.lblQuenstor->FontName(), "Arial");
    user::Click(*a.cmdOK);
  });
  user::Click(*d->cmdAbout);
  // Load, ShowModal and Unload confirm that the about box ran modally and closed.
  EXPECT_EQ(ui->NoticesOf("frmAbout"), (Strings{"Load", "ShowModal", "Unload"}));
  EXPECT_EQ(captions, (Strings{"About Lumivane", "Version Info", "http://www.quenstor.com",
                               "Click to visit http://www.quenstor.com", "Tessaleaf Controls", "Outlook MVPs.",
                               "http://www.quenstor.com/outlookmvps.htm"}));
  EXPECT_EQ(Starts(), (Strings{"Shell(\"explorer.exe http://www.quenstor.com/lumivane/help/settings.htm\", 1)",
                               "Shell(\"explorer.exe http://www.quenstor.com\", 1)",
                               "Shell(\"explorer.exe http://www.quenstor.com/\", 1)",
                               "Shell(\"explorer.exe http://www.tessaleaf.com\", 1)",
                               "Shell(\"explorer.exe http://www.quenstor.com/outlookmvps.htm\", 1)"}));
  // Closing the about box leaves the settings dialog visible.
  EXPECT_TRUE(d->Visible());

  // A browser that cannot be started shows nothing.
  platform::shell::Current().seam.faults.Arm("Shell", 53);
  // With Shell made to fail, clicking a link and pressing Escape closes the about box without any
  // message box.
  ui->DriveOnce<frmAbout>("frmAbout", [](frmAbout& a) {
    user::Click(*a.lblThankYou);
    user::PressKey(a, forms::vbKeyEscape);
  });
  user::Click(*d->cmdAbout);
  EXPECT_FALSE(forms::Default<frmAbout>()->IsLoaded());
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace windows_test
