// Where windows go: a form's Left, Top, Width and Height are its outer
// frame, and what Qt places is the inside, with the frame the window manager
// draws once it is known and the classic one before (and offscreen).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/qt/form_views.h"
#include "platform/qt/screen_ui.h"
#include "platform/qt/window_frame.h"

namespace {

namespace forms = platform::forms;
namespace pq = platform::qt;
using Margins = forms::FrameMargins;

// A window manager draws a sizable window with a grip below it that a
// window of one size lacks; each kind is learned once, and a kind not seen
// yet takes the nearest one seen.
TEST(WindowFrame, EachKindOfFrameIsLearnedOnceAndTheOthersTakeTheNearest) {
  const Margins sizable{1, 20, 1, 5}, fixed{1, 20, 1, 1}, tool{1, 16, 1, 1};
  struct Case {
    int style;
    Margins classic, seenSizable, seenFixed, seenTool;
  } const cases[] = {
      {forms::vbBSNone, {}, {}, {}, {}},
      {forms::vbFixedSingle, {3, 22, 3, 3}, sizable, fixed, fixed},
      {forms::vbSizable, {4, 23, 4, 4}, sizable, sizable, sizable},
      {forms::vbFixedDialog, {3, 22, 3, 3}, sizable, fixed, fixed},
      {forms::vbFixedToolWindow, {3, 18, 3, 3}, sizable, fixed, tool},
      {forms::vbSizableToolWindow, {4, 19, 4, 4}, sizable, sizable, tool},
  };
  forms::ScreenObject screen;
  for (const Case& c : cases) EXPECT_EQ(screen.FrameOf(c.style), c.classic) << c.style;
  EXPECT_TRUE(screen.LearnFrame(forms::FrameKind::Sizable, sizable));
  for (const Case& c : cases) EXPECT_EQ(screen.FrameOf(c.style), c.seenSizable) << c.style;
  EXPECT_TRUE(screen.LearnFrame(forms::FrameKind::Fixed, fixed));
  // The main window and a dialog over it tell their frames again at every
  // placing: that settles, nothing is news, so no window is told again.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(screen.LearnFrame(forms::FrameKind::Sizable, sizable));
    EXPECT_FALSE(screen.LearnFrame(forms::FrameKind::Fixed, fixed));
    EXPECT_FALSE(screen.LearnFrame(forms::FrameKind::Sizable, fixed));
  }
  for (const Case& c : cases) EXPECT_EQ(screen.FrameOf(c.style), c.seenFixed) << c.style;
  EXPECT_TRUE(screen.LearnFrame(forms::FrameKind::FixedTool, tool));
  for (const Case& c : cases) EXPECT_EQ(screen.FrameOf(c.style), c.seenTool) << c.style;

  // The inside and the outer frame turn into each other.
  const QRect outer(960, 0, 960, 1040);
  EXPECT_EQ(pq::InsideOf(outer, sizable), QRect(961, 20, 958, 1015));
  EXPECT_EQ(pq::FrameOf(pq::InsideOf(outer, sizable), sizable), outer);
}

class frmTiled : public forms::Form {
 public:
  frmTiled() : Form("frmTiled") {}
  int resizes = 0;

 protected:
  void Design() override {
    Caption("Tiled");
    Width(4800);
    Height(3600);
  }
  void Form_Resize() override { ++resizes; }
};

class WindowFrameOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::SetUserInterface(
        std::make_shared<pq::DrawnUserInterface>(std::make_shared<forms::ScriptedUserInterface>(), views_));
    forms::Screen().Reset();
  }
  void TearDown() override {
    forms::DiscardAllForms();
    forms::SetUserInterface(nullptr);
    forms::Screen().Reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  pq::FormViews views_;
};

// A form tiled into the right half of a 1920 x 1040 work area lies in it
// whole, frame and title bar included; a person's move and size come back
// as the outer frame; a frame learned later changes the inside, not the
// place, and the form lays out again.
TEST_F(WindowFrameOnScreen, AFormsTwipsAreItsOuterFrame) {
  auto form = forms::Default<frmTiled>();
  form->Left(960 * 15);
  form->Top(0);
  form->Width(960 * 15);
  form->Height(1040 * 15);
  form->Show();
  pq::FormWindow* window = views_.WindowOf(*form);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(pq::DrawnFrame(*window).has_value());  // offscreen: the classic frame
  EXPECT_EQ(window->geometry(), QRect(964, 23, 952, 1013));
  EXPECT_EQ(pq::OuterFrame(*window, forms::vbSizable), QRect(960, 0, 960, 1040));
  EXPECT_EQ(form->ScaleHeight(), 1013 * 15);

  window->setGeometry(104, 123, 500, 400);
  EXPECT_EQ(form->Left(), 100 * 15);
  EXPECT_EQ(form->Top(), 100 * 15);
  EXPECT_EQ(form->Width(), 508 * 15);
  EXPECT_EQ(form->Height(), 427 * 15);

  const int resizes = form->resizes;
  ASSERT_TRUE(forms::Screen().LearnFrame(forms::FrameKind::Sizable, {1, 24, 1, 2}));
  QEvent learned(pq::FrameLearned());  // what LearnFrame sends every window
  QApplication::sendEvent(window, &learned);
  EXPECT_EQ(window->geometry(), QRect(101, 124, 506, 401));
  EXPECT_EQ(form->Left(), 100 * 15);
  EXPECT_EQ(form->Height(), 427 * 15);
  EXPECT_EQ(form->ScaleHeight(), 401 * 15);
  EXPECT_EQ(form->resizes, resizes + 1);
}

// Twips become the nearest pixel on either side of the origin: a control
// placed left of or above its container keeps its distance (the truncating
// rounding put -22 twips at pixel 0 and -37 at -1).
TEST_F(WindowFrameOnScreen, TwipsRoundToTheNearestPixelOnBothSides) {
  struct Case {
    float twips;
    int pixels;
  } const cases[] = {{0, 0}, {7, 0}, {8, 1}, {22, 1}, {23, 2}, {-7, 0}, {-8, -1}, {-22, -1}, {-23, -2}, {-37, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(pq::PixelsX(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(pq::PixelsY(c.twips), c.pixels) << c.twips;
  }
}

}  // namespace
