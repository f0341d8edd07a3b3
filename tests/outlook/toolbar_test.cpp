// The Explorer toolbar "Lumivane" and the Tools-menu entry as the host shows
// them: controls, placement, tags and bindings; what OnUpdate keeps; and the
// clicks that reach the wrapper's handlers.

#include <algorithm>
#include <filesystem>
#include <functional>

#include "outlook/addin_fixture.h"
#include "settings/helpers.h"

namespace outlook_test {
namespace {

using lumivane::g_objSettings;
namespace mo = lumivane::modOutlExpl;

// The OnAction text every bound control carries. The Attachments Manager popup is not bound, so
// its row shows an empty action and an empty tag.
const std::string kAction = "!<Lumivane.Connect>";
// The toolbar's Settings button and the Tools-menu entry both use this tip, so their rows must
// match on it.
const std::string kSettingsTip = "View and change settings for the Wizard add-in.";

// What a control shows, pictures by the file they came from.
struct Shown {
  std::string caption;
  // For a button this is the button style; for a popup it is the popup's own Style. Show reads the
  // two through different types, so the number means different things in the two kinds of row.
  long style;
  std::string tooltip;
  bool beginGroup;
  std::string tag;
  std::string onAction;
  // Face and mask hold only the file name of the picture's source. They are empty for a popup and
  // for a button without a picture.
  std::string face;
  std::string mask;
  // Defaulted equality lets EXPECT_EQ compare whole rows and whole vectors of rows.
  bool operator==(const Shown&) const = default;
};

// Found by argument-dependent lookup in this namespace. gtest then prints a failing Shown field by
// field instead of as raw bytes.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{" << s.caption << " | " << s.style << " | " << s.tooltip << " | " << s.beginGroup << " | " << s.tag << " | "
      << s.onAction << " | " << s.face << " | " << s.mask << "}";
}

// Keeps what follows the last '/'. A source ending in "/res/101.bmp" gives "101.bmp". With no '/'
// at all, rfind gives npos, npos + 1 wraps to 0, and the whole path is returned.
std::string FileOf(const std::shared_ptr<const host::Picture>& p) {
  // A missing picture becomes an empty text, which is how the expected rows write a control with
  // no face.
  if (!p) return "";
  const std::string& path = p->Source();
  return path.substr(path.rfind('/') + 1);
}

// Caption, tip, group, tag and action come through the base control. Style, face and mask depend
// on the concrete type.
Shown Show(const std::shared_ptr<host::CommandBarControl>& c) {
  Shown s{c->Caption(), 0, c->TooltipText(), c->BeginGroup(), c->Tag(), c->OnAction(), "", ""};
  // Anything that is not a button is read as a popup, and its face and mask stay empty.
  if (auto b = std::dynamic_pointer_cast<host::CommandBarButton>(c)) {
    s.style = b->Style();
    s.face = FileOf(b->Picture());
    s.mask = FileOf(b->Mask());
  } else {
    s.style = host::As<host::CommandBarPopup>(c)->Style();
  }
  return s;
}

// Keeps the bar's control order, so comparing against the expected rows also checks where each
// control was placed.
std::vector<Shown> ShowAll(const std::shared_ptr<host::CommandBar>& bar) {
  std::vector<Shown> out;
  for (const auto& c : bar->ControlList()) out.push_back(Show(c));
  return out;
}

// n is the wrapper number appended to each tag: "ExplWizard" + "1" gives "ExplWizard1". The third
// row is the Attachments Manager popup, which has no tag, action or pictures.
std::vector<Shown> ToolbarRows(const std::string& n) {
  return {
      {"&Lumivane...", 3, "Launches wizard form.", false, "ExplWizard" + n, kAction, "101.bmp", "102.bmp"},
      {"Start S&lide Show", 3, "Start a slide show using the picture attachments in the selected message", false,
       "ExplSlideShow" + n, kAction, "109.bmp", "110.bmp"},
      {"Attachments &Manager", 3, "Advanced options for saving, exporting and deleting attachments from messages.",
       false, "", "", "", ""},
      {"&Settings...", 3, kSettingsTip, false, "ExplBarSettings" + n, kAction, "107.bmp", "108.bmp"},
  };
}

// The popup's six buttons. The second tag has a blank before the number, so with n = "1" it reads
// "ExplQuickSaveAllAtts 1". Only the Export and Delete rows begin a group.
std::vector<Shown> PopupRows(const std::string& n) {
  return {
      {kQuickPictures, 3,
       "Saves just image files to a predefined directory. This location can be changed on the Settings screen.", false,
       "ExplQuickSavePicAtts" + n, kAction, "103.bmp", "104.bmp"},
      {kQuickAll, 3,
       "Saves any type of attachment files to a predefined directory. This location can be changed on the Settings "
       "screen.",
       false, "ExplQuickSaveAllAtts " + n, kAction, "103.bmp", "104.bmp"},
      {kSavePicturesTo, 3, "Saves just image files to the chosen directory.", false, "ExplSavePicsTo" + n, kAction,
       "115.bmp", "104.bmp"},
      {kSaveAllTo, 3, "Saves all attachment file types to the chosen directory.", false, "ExplSaveAttsTo" + n, kAction,
       "115.bmp", "104.bmp"},
      {kExport, 3, "Advanced options for exporting attachments from messages.", true, "ExplExportAtts" + n, kAction,
       "126.bmp", "127.bmp"},
      {kDelete, 3, "Permanently removes attachments from messages.", true, "ExplDeleteAtts" + n, kAction, "124.bmp",
       "125.bmp"},
  };
}

// The Tools-menu entry uses the wizard button's pictures and the settings tip under its own tag.
Shown MenuRow(const std::string& n) {
  return {"&Lumivane Settings...", 3, kSettingsTip, false, "ExplMenuSettings" + n, kAction, "101.bmp", "102.bmp"};
}

// Counts the handlers bound to the button's Click event. Each wrapper that binds the same button
// adds one, so the count tells how many wrappers share it.
long ClickSinks(const std::shared_ptr<host::CommandBarButton>& b) { return static_cast<long>(b->Click.SinkCount()); }

TEST_F(AddInTest, TheFirstToolbarDocksAtTheTopAndItsPlaceIsStoredAtOnce) {
  host->Start();
  auto e = FirstExplorer();
  auto bar = Toolbar(e);
  // The bar is temporary and, below, so is every control on it.
  EXPECT_TRUE(bar->Temporary());
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(ShowAll(bar), ToolbarRows("1"));
  EXPECT_EQ(ShowAll(PopupBar(e)), PopupRows("1"));
  for (const auto& c : bar->ControlList()) EXPECT_TRUE(c->Temporary());
  // Shows the slide-show picture was loaded at its full height of 18.
  EXPECT_EQ(ButtonOf(bar, "Start S&lide Show")->Picture()->Height(), 18);

  auto entry = MenuEntry(e);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Show(entry), MenuRow("1"));
  // An index equal to the Tools menu's control count means the entry is the menu's last item.
  EXPECT_EQ(entry->Index(), ToolsMenu(e)->Controls()->Count());  // appended to the Tools menu

  // Docked in the first free row under the menu bar and the standard bar.
  EXPECT_EQ(bar->Position(), host::msoBarTop);
  EXPECT_EQ(bar->RowIndex(), 3);
  EXPECT_EQ(bar->Top(), 48);
  // Written before any control was added.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"ExplBarPosition", "1"},
                                                                                    {"ExplBarRowIndex", "3"},
                                                                                    {"ExplBarLeft", "0"},
                                                                                    {"ExplBarTop", "48"},
                                                                                    {"ExplBarHeight", "26"},
                                                                                    {"ExplBarWidth", "4"}}) {
    SCOPED_TRACE(name);
    // ExplBarWidth is stored as "4" because it was written while the bar was still empty. The
    // checks below show the bar then grew.
    EXPECT_EQ(Stored(name), value);
  }
  // The flag is false once a place has been stored. Later windows then take the stored place
  // instead of looking for a free row.
  EXPECT_FALSE(lumivane::modPictureAttachments::g_blnExplBarPositionUnset);
  // OnUpdate has followed the bar as it filled; the registry has not.
  EXPECT_EQ(g_objSettings->ExplBarWidth(), bar->Width());
  EXPECT_GT(bar->Width(), 4);
}

TEST_F(AddInTest, ASecondExplorerTakesTheStoredPlaceAndBindsTheActiveWindowsMenuEntry) {
  host->Start();
  auto first = FirstExplorer();
  auto second = App()->OpenExplorer();
  auto bar = Toolbar(second);
  // The second bar copies the first one's position, row and width instead of searching for a free
  // row.
  EXPECT_EQ(bar->Position(), Toolbar(first)->Position());
  EXPECT_EQ(bar->RowIndex(), Toolbar(first)->RowIndex());
  EXPECT_EQ(bar->Width(), Toolbar(first)->Width());
  // Built before the wrapper joined the registry: one wrapper counted.
  EXPECT_EQ(ShowAll(bar), ToolbarRows("1"));
  EXPECT_EQ(ShowAll(PopupBar(second)), PopupRows("1"));
  // The menu bar used was the active window's: the first window's entry now
  // has both wrappers bound, and the new window has none.
  EXPECT_EQ(MenuEntry(second), nullptr);
  // Two handlers: the second wrapper bound itself to the entry on the active window's Tools menu,
  // which is the first window's, and made none of its own.
  EXPECT_EQ(ClickSinks(MenuEntry(first)), 2);
  EXPECT_EQ(ClickSinks(ButtonOf(bar, "&Lumivane...")), 1);
}

TEST_F(AddInTest, AViewSwitchRebuildsOnlyBeforeTheFirstSelectionChange) {
  host->Start();
  auto first = FirstExplorer();
  // The new window switches view before its first selection change, so the wrapper rebuilds its
  // controls after it has joined the registry.
  auto second = App()->OpenExplorer({.viewSwitch = true});
  // Found and re-tagged, nothing duplicated; the entry now in its own menu.
  EXPECT_EQ(ShowAll(Toolbar(second)), ToolbarRows("2"));
  EXPECT_EQ(ShowAll(PopupBar(second)), PopupRows("2"));
  ASSERT_NE(MenuEntry(second), nullptr);
  EXPECT_EQ(Show(MenuEntry(second)), MenuRow("2"));
  EXPECT_EQ(ClickSinks(MenuEntry(second)), 1);
  // The first entry is back to a single handler, unlike the case without a view switch. The second
  // wrapper is bound to its own window's entry instead.
  EXPECT_EQ(ClickSinks(MenuEntry(first)), 1);
  EXPECT_EQ(ClickSinks(ButtonOf(Toolbar(second), "&Lumivane...")), 1);
  // The flag is false after the selection change, and from then on a view switch does not rebuild.
  EXPECT_FALSE(mo::g_blnNewExplorer);

  // After the selection change a view switch leaves the window alone.
  Toolbar(second)->Delete();
  // Deleting the bar first makes any rebuild visible: had the switch rebuilt, HasToolbar would be
  // true.
  second->SwitchView();
  EXPECT_FALSE(HasToolbar(second));
}

TEST_F(AddInTest, ABarFoundInTheWindowKeepsWhatItHas) {
  auto window = App()->OpenExplorer();
  // A bar of the same name made before the add-in connects. It holds a caption-only wizard button
  // and a Manager popup, neither with a tag.
  auto left = window->Bars()->Add({.Name = "Lumivane", .Temporary = true});
  auto old = host::As<host::CommandBarButton>(left->Controls()->Add({.Type = host::msoControlButton}));
  old->Caption("&Lumivane...");
  old->Style(host::msoButtonCaption);
  auto popup = left->Controls()->Add({.Type = host::msoControlPopup});
  popup->Caption("Attachments &Manager");
  // Connecting without a new window means the already open window is the one wrapped, and its bar
  // is found instead of added.
  host->Start({.explorer = false});

  auto bar = Toolbar(window);
  ASSERT_EQ(bar->Controls()->Count(), 4);
  // The found button keeps its caption and style 2 and still has no tip or pictures. It only gains
  // its tag and action.
  EXPECT_EQ(Show(old), (Shown{"&Lumivane...", 2, "", false, "ExplWizard1", kAction, "", ""}));
  // Item 3, because the found button and popup keep places 1 and 2.
  EXPECT_EQ(bar->Controls()->Item(3)->Caption(), "Start S&lide Show");  // the missing ones are appended
  // The found popup is filled with all six buttons, tagged and bound like new ones.
  EXPECT_EQ(ShowAll(host::As<host::CommandBarPopup>(popup)->CommandBar()), PopupRows("1"));

  // A popup this wrapper did not create is not followed by OnUpdate.
  popup->Caption("&Attachments");
  // The settings keep the default text because the found popup is not followed.
  EXPECT_EQ(g_objSettings->ExpBarBut3Text(), "Attachments &Manager");
  old->Caption("&Pictures");
  // The found button is followed, so its new caption reaches the settings object at once.
  EXPECT_EQ(g_objSettings->ExpBarBut1Text(), "&Pictures");
}

TEST_F(AddInTest, ACustomisedCaptionAndPlaceSurviveARestart) {
  host->Start();
  auto bar = Toolbar(FirstExplorer());
  auto button = ButtonOf(bar, "&Lumivane...");
  button->Caption("&Preview...");
  button->Style(host::msoButtonCaption);
  bar->Position(host::msoBarBottom);
  EXPECT_EQ(g_objSettings->ExpBarBut1Text(), "&Preview...");
  EXPECT_EQ(g_objSettings->ExplBarPosition(), host::msoBarBottom);
  EXPECT_EQ(Stored("ExpBarBut1Text"), "&Lumivane...");  // OnUpdate writes nothing

  // Closing the only window ends the run.
  App()->CloseExplorer(FirstExplorer());  // writes the settings
  EXPECT_EQ(Stored("ExpBarBut1Text"), "&Preview...");
  // 2 is the value of msoButtonCaption as set above. The Position check at 401 together with the
  // stored "3" show msoBarBottom is stored as 3.
  EXPECT_EQ(Stored("ExpBarBut1Style"), "2");
  EXPECT_EQ(Stored("ExplBarPosition"), "3");

  Restart();
  host->Start();
  bar = Toolbar(FirstExplorer());
  EXPECT_EQ(bar->Position(), host::msoBarBottom);
  EXPECT_EQ(bar->Controls()->Count(), 4);
  // After the restart the stored caption and style are applied. The tip and pictures still come
  // from the defaults.
  EXPECT_EQ(Show(bar->Controls()->Item(1)),
            (Shown{"&Preview...", 2, "Launches wizard form.", false, "ExplWizard1", kAction, "101.bmp", "102.bmp"}));
}

TEST_F(AddInTest, AHiddenToolbarIsStillBuiltAndBound) {
  // Seeds ExplBarHide = 1 in the settings key before the start.
  registry->Seed(reg::HKEY_CURRENT_USER, kSettingsKey, "ExplBarHide", reg::REG_DWORD, reg::DwordData(1));
  host->Start();
  auto bar = Toolbar(FirstExplorer());
  // Hiding changes only Visible: the controls, their bindings and the menu entry are all still
  // made.
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(ShowAll(bar), ToolbarRows("1"));
  EXPECT_EQ(ClickSinks(ButtonOf(bar, "&Lumivane...")), 1);
  EXPECT_NE(MenuEntry(FirstExplorer()), nullptr);
}

TEST_F(AddInTest, OnTheOldestHostOnlyTheFirstToolbarTriesPictures) {
  // The version given to Restart makes the add-in set g_blnOutlook2000, as checked just below.
  Restart("9.0.0.2711");
  host->Start();
  EXPECT_TRUE(lumivane::g_blnOutlook2000);
  auto second = App()->OpenExplorer();
  ButtonOf(Toolbar(second), "&Lumivane...")->Style(host::msoButtonCaption);
  // On this host the style change is not followed into the settings, which keep 3.
  EXPECT_EQ(g_objSettings->ExpBarBut1Style(), 3);  // no styles are kept on that host

  App()->Version("11.0.0.8217");  // to read what the old object library hides
  auto first = FirstExplorer();
  for (const auto& row : ShowAll(PopupBar(first))) {
    SCOPED_TRACE(row.caption);
    // The first window's popup buttons keep style 3 but have no face.
    EXPECT_EQ(row.style, 3);
    EXPECT_EQ(row.face, "");
  }
  for (const auto& row : ShowAll(PopupBar(second))) {
    SCOPED_TRACE(row.caption);
    // The second window's popup buttons get style 2 and no face, so only the first toolbar tried
    // to show pictures.
    EXPECT_EQ(row.style, 2);
    EXPECT_EQ(row.face, "");
  }
  // The Manager popup on the first bar reads style 0.
  EXPECT_EQ(host::As<host::CommandBarPopup>(Toolbar(first)->Controls()->Item(3))->Style(), 0);
  EXPECT_EQ(Show(MenuEntry(first)).face, "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddInTest, AToolbarThatCannotBeAddedLeavesTheWindowBare) {
  auto window = App()->OpenExplorer();
  // Only the next Add on this window's bars fails.
  window->Bars()->Faults().FailNext("Add", host::err::kFail);
  host->Start({.explorer = false});
  EXPECT_FALSE(HasToolbar(window));
  // The failed Add leaves no menu entry either, yet the window is still wrapped.
  EXPECT_EQ(MenuEntry(window), nullptr);
  EXPECT_EQ(mo::ExplWraps().Count(), 1);
  // The first placement is still to come.
  auto second = App()->OpenExplorer();
  // Because the first placement never happened, the second window is placed as a first one: docked
  // at the top, with row 3 stored.
  EXPECT_EQ(Toolbar(second)->Position(), host::msoBarTop);
  EXPECT_EQ(Stored("ExplBarRowIndex"), "3");
}

// Each control shows by what its handler does with one selected message
// holding a picture and a text: the host records the click, and the forms
// opened, the boxes and folder pickers asked and the files saved tell the
// handlers apart.
TEST_F(CommandsTest, EveryControlReachesItsOwnHandler) {
  // Opened with a view switch so this window gets its own menu entry and its own bound controls,
  // as shown by the earlier test.
  auto second = App()->OpenExplorer({.viewSwitch = true});
  // One picture and one text file. Picture-only commands save a.jpg, and all-attachment commands
  // save both files.
  auto photo = Message("Photo", {Att("a.jpg"), Att("b.txt")});
  const std::string chosen = tmp.MakeDir("chosen");
  // The export form unloads itself as soon as it is shown, so its modal show returns.
  ui->Drive("frmExport", [](forms::Form& f) { forms::Unload(f); });
  using Control = std::function<std::shared_ptr<host::CommandBarButton>(const std::shared_ptr<host::Explorer>&)>;
  // Controls are looked up per window when the row runs, because each window has its own bar and
  // popup.
  auto onToolbar = [](std::string caption) -> Control {
    return [caption](const std::shared_ptr<host::Explorer>& e) { return ButtonOf(Toolbar(e), caption); };
  };
  auto onPopup = [](std::string caption) -> Control {
    return [caption](const std::shared_ptr<host::Explorer>& e) { return ButtonOf(PopupBar(e), caption); };
  };
  struct Row {
    Control control;
    std::function<void()> arrange;
    std::vector<std::string> want;
  };
  const std::vector<Row> rows = {
      {MenuEntry, [] {}, {"shows frmSettings"}},
      {onToolbar("&Lumivane..."), [] {}, {"shows frmMain"}},
      {onToolbar("Start S&lide Show"), [] {}, {"shows frmSlideshow"}},
      {onToolbar("&Settings..."), [] {}, {"shows frmSettings"}},
      {onPopup(kQuickPictures),
       [&] { boxes->Queue(forms::vbYes); },
       {"asks Save Pictures?", "asks SAVE COMPLETE", "saves Pictures/a.jpg"}},
      {onPopup(kQuickAll),
       [&] { boxes->Queue(forms::vbYes); },
       {"asks Save Pictures?", "asks SAVE COMPLETE", "saves Pictures/a.jpg", "saves Pictures/b.txt"}},
      {onPopup(kSavePicturesTo),
       [&] { ui->AnswerFolder(chosen); },
       {"asks SAVE COMPLETE", "picks Save attachments to...", "saves chosen/a.jpg"}},
      {onPopup(kSaveAllTo),
       [&] { ui->AnswerFolder(chosen); },
       {"asks SAVE COMPLETE", "picks Save attachments to...", "saves chosen/a.jpg", "saves chosen/b.txt"}},
      {onPopup(kExport), [] {}, {"shows frmExport modal"}},
      {onPopup(kDelete), [&] { boxes->Queue(forms::vbNo); }, {"asks Delete All Attachments?"}},
  };
  // Both windows show the message: a command works on the active one's selection.
  explorer->Select({photo});
  second->Select({photo});
  // Every row runs once in each window, so both wrappers' bindings are exercised.
  for (const auto& e : {explorer, second}) {
    for (const auto& row : rows) {
      const auto control = row.control(e);
      ASSERT_NE(control, nullptr);
      SCOPED_TRACE(control->Caption());
      ui->ClearLog();
      boxes->ClearLog();
      // The context's calls are cleared so Clicked reports only this click.
      App()->Context()->ClearCalls();
      row.arrange();
      control->UserClick();
      // Outcomes are collected in a fixed order: forms, then box titles, then folder picks, then
      // saved files. This is why the rows list SAVE COMPLETE before the folder pick.
      std::vector<std::string> done;
      for (const auto& form : FormsShown()) done.push_back("shows " + form);
      for (const auto& box : Boxes()) done.push_back("asks " + box.title);
      for (const auto& pick : ui->FolderRequests()) done.push_back("picks " + pick.title.value_or(""));
      // Saved files are listed folder by folder, the pictures folder before chosen, each sorted by
      // name.
      for (const std::string& folder : {pictures, chosen}) {
        std::vector<std::string> saved;
        for (const auto& file : std::filesystem::directory_iterator(folder))
          saved.push_back("saves " + std::filesystem::path(folder).filename().string() + "/" +
                          file.path().filename().string());
        std::sort(saved.begin(), saved.end());
        done.insert(done.end(), saved.begin(), saved.end());
      }
      EXPECT_EQ(Clicked(), std::vector<std::string>{control->Caption()});
      EXPECT_EQ(done, row.want);
      // An unused queued answer would mean the command asked fewer questions than expected.
      EXPECT_EQ(boxes->Pending(), 0u);
      EXPECT_EQ(ui->PendingFolderAnswers(), 0u);
      // Forms are unloaded and both folders are emptied and recreated, so the next row starts with
      // no windows or files left from this one.
      for (const auto& form : forms::Forms()) forms::Unload(*form);
      for (const std::string& folder : {pictures, chosen}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
      }
    }
  }
  // Any error that escaped a handler during the clicks would be recorded by the host.
  EXPECT_TRUE(host->EscapedErrors().empty());
}

}  // namespace
}  // namespace outlook_test
