// The two windows driven as a person drives them, over the real widgetset of this build: every
// action goes through the native path (driver.h), and the checks read settings, labels, pixels
// and what the window shows.
#include "driver.h"
#include "program_fixture.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "geometry/geometry.h"
#include "vcl/application.h"
#include "vcl/fp_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

using namespace vcl;
using behaviour::Key;
using behaviour::ScrollAction;

namespace {

// Neither colour occurs in the default scene, so a pixel that has it can only come from an
// accepted dialog.
constexpr TColor kGreen{0, 255, 0};
constexpr TColor kYellow{255, 255, 0};

class Forms : public ProgramFixture {
protected:
    void showMask() { driver->click(*Frmmain->Button1); }
    // Counts the change events of a control and remembers the position at each.
    template <class C>
    std::vector<int>* record(C& control, std::function<int()> value)
    {
        // A list never moves its elements, so the pointer held by the handler and by the test
        // stays valid when further controls are recorded.
        auto* seen = &records_.emplace_back();
        auto inner = control.OnChange;
        // The program's own handler runs first, and the value is read after it. A recorder on the
        // radius box therefore sees the new Rayon() and not the one before the pick.
        control.OnChange = [seen, value, inner](TObject* sender) {
            if (inner) inner(sender);
            seen->push_back(value());
        };
        return seen;
    }

private:
    std::list<std::vector<int>> records_;
};

// Every platform computes the scene in the same x87 environment, set before any window.
TEST(StartUp, TheFloatingPointEnvironmentIsSet)
{
#if !defined(__i386__) && !defined(__x86_64__)
    GTEST_SKIP() << "no x87 unit on this processor (arm64 has no control word to load)";
#endif
    EXPECT_EQ(vcl::FpuControlWord() & ~0x40, vcl::kFpuControlWord) << "bit 6 always reads as one";
}

TEST_F(Forms, ShowMaskWindowDrawsTheDefaultScene)
{
    EXPECT_FALSE(FrmView->Visible());
    EXPECT_FALSE(Frmmain->ScrollBar1->Enabled());
    EXPECT_FALSE(FrmView->Image1->HasPicture());

    showMask();

    EXPECT_TRUE(FrmView->Visible());
    EXPECT_EQ(Frmmain->Rayon(), 300);
    EXPECT_EQ(Frmmain->ComboBoxRadius->Text(), "300");
    EXPECT_EQ(Frmmain->ComboBoxTickness->Text(), "1");
    // Positions are tenths of a degree: 450 is the 45.0 in the label below.
    EXPECT_EQ(Frmmain->ScrollBar1->Position(), 450);
    EXPECT_EQ(Frmmain->ScrollBar2->Position(), 0);
    EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{152, 123}));
    EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 45.0\u00b0");
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 0.0\u00b0");
    for (TControl* c : std::initializer_list<TControl*>{Frmmain->ScrollBar1, Frmmain->ScrollBar2, Frmmain->ComboBoxRadius,
                                                        Frmmain->ComboBoxTickness, Frmmain->PanelColorLine1,
                                                        Frmmain->PanelMiddleLine, Frmmain->ButtonUp})
        EXPECT_TRUE(c->Enabled()) << c->Name;

    // Before any resize the bitmap has the image's size.
    EXPECT_EQ(FrmView->Image1->Picture().Width(), 305);
    EXPECT_EQ(FrmView->Image1->Picture().Height(), 246);

    EXPECT_EQ(at(152, 123), clBlue) << "all strokes start at the centre; the last ones are blue";
    // Rows grow downwards, so 45 degrees points down and to the right: 48 columns and 48 rows from
    // the centre (152, 123) is (200, 171). The opposite half is checked 52 pixels the other way,
    // at (100, 71).
    EXPECT_EQ(at(200, 171), clRed) << "line 1 at 45 degrees";
    EXPECT_EQ(at(100, 71), clRed) << "line 1, opposite half";
    EXPECT_EQ(at(300, 123), clRed) << "line 2 at 0 degrees";
    EXPECT_EQ(at(10, 123), clRed);
    // This point and the next lie off both lines and off the two blue strokes, so they must still
    // have the background colour.
    EXPECT_EQ(at(10, 200), clGray);
    EXPECT_EQ(at(300, 20), clGray);

    // Grey is see-through and click-through; drawn pixels are shown.
    EXPECT_FALSE(driver->shownAt(*FrmView, 10, 200));
    EXPECT_FALSE(driver->shownAt(*FrmView, 300, 20));
    EXPECT_TRUE(driver->shownAt(*FrmView, 200, 171));
    EXPECT_TRUE(driver->shownAt(*FrmView, 152, 123));
}

TEST_F(Forms, ScrollBarActionsReportOnlyRealChanges)
{
    showMask();
    TScrollBar& bar = *Frmmain->ScrollBar2;
    auto* seen = record(bar, [&] { return bar.Position(); });
    struct Step {
        ScrollAction action;
        int position;
        bool change;
    };
    // Each step starts where the one before it ended, so the order of the rows matters. The range
    // is 0 to 3600 and a page is one position, as small as an arrow step. The rows without a
    // change are those that push against an end: the low arrow at 0, and the End key and high
    // arrow at 3600.
    const Step steps[] = {
        {ScrollAction::ArrowLow, 0, false},    {ScrollAction::ArrowHigh, 1, true},
        {ScrollAction::KeyRight, 2, true},     {ScrollAction::KeyDown, 3, true},
        {ScrollAction::KeyLeft, 2, true},      {ScrollAction::KeyUp, 1, true},
        {ScrollAction::KeyPageDown, 2, true},  {ScrollAction::KeyPageUp, 1, true},
        {ScrollAction::KeyEnd, 3600, true},    {ScrollAction::KeyEnd, 3600, false},
        {ScrollAction::ArrowHigh, 3600, false}, {ScrollAction::TrackLow, 3599, true},
        {ScrollAction::KeyHome, 0, true},      {ScrollAction::TrackHigh, 1, true},
        {ScrollAction::ArrowLow, 0, true},
    };
    int i = 0;
    for (const Step& step : steps) {
        // Comparing counts and not just positions also catches an action that reports the same
        // change twice.
        const std::size_t before = seen->size();
        driver->scroll(bar, step.action);
        EXPECT_EQ(bar.Position(), step.position) << "step " << i;
        EXPECT_EQ(seen->size(), before + (step.change ? 1 : 0)) << "step " << i;
        // The label is compared after every step, including those without a change, when it must
        // still show the old angle.
        EXPECT_EQ(Frmmain->LabelLine2->Caption(), geometry::angleLabel("Line 2 : ", step.position, U'.'))
            << "step " << i;
        ++i;
    }
}

TEST_F(Forms, DraggingTheThumbRedrawsAtEveryNewPositionAndReachesBothEnds)
{
    showMask();
    TScrollBar& bar = *Frmmain->ScrollBar1;
    auto* seen = record(bar, [&] { return bar.Position(); });

    driver->dragThumb(bar, 3600);
    EXPECT_EQ(bar.Position(), 3600);
    // The drag moves one screen pixel at a time, so many events must arrive on the way. A bar that
    // reported only on release would give a single one.
    ASSERT_GT(seen->size(), 10u);
    // Strictly rising values show that no position is reported twice and that the thumb never
    // jumps back during the drag.
    for (std::size_t k = 1; k < seen->size(); ++k) EXPECT_GT((*seen)[k], (*seen)[k - 1]) << "event " << k;
    EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 360.0\u00b0");
    // 360 and 0: the middle angle is 180, so the middle line covers both lines and the
    // perpendicular line is the vertical.
    EXPECT_EQ(at(300, 123), clBlue);
    // The perpendicular of a middle line at 180 degrees runs straight up and down through column
    // 152.
    EXPECT_EQ(at(152, 50), clBlue);
    EXPECT_EQ(at(200, 171), clGray);

    // Emptying the vector keeps the object itself, so the handler goes on writing to it and the
    // way back is recorded alone.
    seen->clear();
    driver->dragThumb(bar, 0);
    EXPECT_EQ(bar.Position(), 0);
    for (std::size_t k = 1; k < seen->size(); ++k) EXPECT_LT((*seen)[k], (*seen)[k - 1]) << "event " << k;
}

TEST_F(Forms, ListPicksReportWhileProgramSelectionsDoNot)
{
    // Rayon() is recorded in place of the item index, which also proves that the program's handler
    // has already taken over the new radius when the event is seen.
    auto* radiusChanges = record(*Frmmain->ComboBoxRadius, [] { return Frmmain->Rayon(); });
    driver->pick(*Frmmain->ComboBoxRadius, 7);  // disabled before "Show mask window"
    EXPECT_EQ(Frmmain->ComboBoxRadius->ItemIndex(), -1);
    EXPECT_TRUE(radiusChanges->empty());

    showMask();
    EXPECT_TRUE(radiusChanges->empty()) << "selecting by program fires nothing";

    driver->pick(*Frmmain->ComboBoxRadius, 7);
    EXPECT_EQ(Frmmain->Rayon(), 700);
    // One pick gives exactly one event, and with the new value: item 7 stands for radius 700.
    EXPECT_EQ(*radiusChanges, std::vector<int>{700});
    // Radius 700 on a small image: the lines reach the corners' neighbourhood and are cut.
    EXPECT_EQ(at(0, 123), clRed);
    EXPECT_EQ(at(304, 123), clRed);

    driver->pick(*Frmmain->ComboBoxTickness, 4);
    EXPECT_EQ(FrmView->Image1->Canvas().Pen.Width, 5);
    // The pen is centred on row 123, so a width of 5 covers rows 121 to 125, and 125 is the
    // outermost one.
    EXPECT_EQ(at(300, 125), clRed) << "a five-pixel line 2 covers two rows beside its axis";

    // Pressing the button again returns radius and thickness to their defaults. Those are
    // selections by program, so the count of radius events stays at the one made by the pick.
    showMask();
    EXPECT_EQ(Frmmain->Rayon(), 300);
    EXPECT_EQ(FrmView->Image1->Canvas().Pen.Width, 1);
    EXPECT_EQ(radiusChanges->size(), 1u);
}

TEST_F(Forms, ColourDialogsStartAtTheirOwnLastAcceptedColour)
{
    showMask();
    // The answer has to be prepared before the click, because the click itself opens the dialog.
    driver->answerNextColorDialog(true, kGreen);
    driver->click(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->lastColorDialogStart(), clBlack) << "first opening starts at black, not the panel's red";
    EXPECT_EQ(Frmmain->PanelColorLine1->Color(), kGreen);
    EXPECT_EQ(at(300, 123), kGreen);

    driver->answerNextColorDialog(false, kYellow);
    driver->click(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->lastColorDialogStart(), kGreen);
    EXPECT_EQ(Frmmain->PanelColorLine1->Color(), kGreen) << "cancel keeps the colour";
    EXPECT_EQ(at(300, 123), kGreen);

    driver->answerNextColorDialog(true, kYellow);
    driver->click(*Frmmain->PanelMiddleLine);
    EXPECT_EQ(driver->lastColorDialogStart(), clBlack) << "each panel has a dialog of its own";
    EXPECT_EQ(at(152, 123), kYellow);

    // The other panel's dialog has accepted yellow in between. Starting at green again shows that
    // this did not leak into the dialog of the lines.
    driver->answerNextColorDialog(false, kYellow);
    driver->click(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->lastColorDialogStart(), kGreen);
}

// Cancel keeps the panel's colour, at the first opening (the dialog then holds black) and at a
// later one (it then holds the last accepted colour).
TEST_F(Forms, CancelKeepsEachPanelsColour)
{
    showMask();
    struct Case {
        const char* name;
        TPanel* panel;
        TColor initial;
        TPoint pixel;  // a pixel drawn in the panel's colour
    };
    for (const Case& c : {Case{"line colour", Frmmain->PanelColorLine1, clRed, {300, 123}},
                          Case{"middle line colour", Frmmain->PanelMiddleLine, clBlue, {152, 123}}}) {
        driver->answerNextColorDialog(false, kYellow);
        driver->click(*c.panel);
        EXPECT_EQ(c.panel->Color(), c.initial) << c.name << ", first opening";
        EXPECT_EQ(at(c.pixel.X, c.pixel.Y), c.initial) << c.name << ", first opening";

        driver->answerNextColorDialog(true, kGreen);
        driver->click(*c.panel);
        ASSERT_EQ(c.panel->Color(), kGreen) << c.name;
        driver->answerNextColorDialog(false, kYellow);
        driver->click(*c.panel);
        EXPECT_EQ(c.panel->Color(), kGreen) << c.name << ", later opening";
        EXPECT_EQ(at(c.pixel.X, c.pixel.Y), kGreen) << c.name << ", later opening";
    }
}

TEST_F(Forms, LinesInTheKeyColourVanish)
{
    showMask();
    driver->answerNextColorDialog(true, clGray);
    driver->click(*Frmmain->PanelColorLine1);
    driver->answerNextColorDialog(true, clGray);
    // The middle line and its perpendicular need the key colour as well, or the blue strokes would
    // still be visible.
    driver->click(*Frmmain->PanelMiddleLine);
    // An all-key picture still hides the whole client area (an empty shape is no "no shape").
    for (auto [x, y] : {std::pair{152, 123}, {200, 171}, {300, 123}, {0, 0}, {304, 245}})
        EXPECT_FALSE(driver->shownAt(*FrmView, x, y)) << x << "," << y;
}

TEST_F(Forms, AOnePixelLineLeavesItsEndPointUnpainted)
{
    showMask();
    // The first item is radius 50, short enough for both ends of every stroke to lie inside the
    // 305 x 246 image.
    driver->pick(*Frmmain->ComboBoxRadius, 0);
    ASSERT_EQ(Frmmain->Rayon(), 50);
    // Line 2 at 0 degrees and line 1 at 45 degrees, both halves: the last pixel of each stroke
    // is drawn, its end point is not.
    struct Case {
        TPoint last, end;
    };
    for (const Case& c : {Case{{201, 123}, {202, 123}}, Case{{103, 123}, {102, 123}}, Case{{186, 157}, {187, 158}},
                          Case{{118, 89}, {117, 88}}}) {
        EXPECT_EQ(at(c.last.X, c.last.Y), clRed) << c.last.X << "," << c.last.Y;
        EXPECT_EQ(at(c.end.X, c.end.Y), clGray) << c.end.X << "," << c.end.Y;
    }
}

TEST_F(Forms, ResizingReCentresAndGivesTheBitmapTheOuterSize)
{
    showMask();
    // Sizing stops at the smallest outer size (3 x 1 lies below it): the client area keeps what
    // that size leaves inside the frame.
    const vcl::TSize least = driver->smallestOuterSize(*FrmView);
    const vcl::TSize frame{FrmView->Width() - FrmView->ClientWidth(), FrmView->Height() - FrmView->ClientHeight()};
    // The system's limit is an outer size, so the frame is taken off, and the result never falls
    // below the 3 x 1 asked for. For instance, a least width of 136 with 16 of frame leaves 120,
    // while a least height equal to the frame leaves 0 and becomes 1.
    const vcl::TSize smallest{std::max(3, least.Width - frame.Width), std::max(1, least.Height - frame.Height)};
    struct Case {
        vcl::TSize asked, got;
        TPoint centre;
    };
    // Odd sizes fix how halves are rounded, namely to the even neighbour: 307 / 2 = 153.5 gives
    // 154 but 305 / 2 = 152.5 gives 152, and likewise 247 gives 124 and 245 gives 122. The
    // starting size 305 x 246 comes third so that it is reached by a real resize.
    for (const Case& c : {Case{{307, 247}, {307, 247}, {154, 124}}, Case{{306, 245}, {306, 245}, {153, 122}},
                          Case{{305, 246}, {305, 246}, {152, 123}},
                          Case{{3, 1}, smallest, geometry::imageCenter(smallest.Width, smallest.Height)},
                          Case{{400, 300}, {400, 300}, {200, 150}}}) {
        driver->resizeClient(*FrmView, c.asked.Width, c.asked.Height);
        const int w = FrmView->ClientWidth(), h = FrmView->ClientHeight();
        // The checks below depend on this size, so a case that missed it stops the test here.
        ASSERT_EQ((vcl::TSize{w, h}), c.got) << "asked " << c.asked.Width << "x" << c.asked.Height;
        EXPECT_EQ(FrmView->Image1->Width(), w);
        EXPECT_EQ(Frmmain->CenterPoint(), c.centre) << w << "x" << h;
        // The image fills the client area, but its bitmap is as large as the whole window, frame
        // included. Both are checked so that neither size is taken for the other.
        EXPECT_EQ(FrmView->Image1->Picture().Width(), FrmView->Width());
        EXPECT_EQ(FrmView->Image1->Picture().Height(), FrmView->Height());
        EXPECT_EQ(at(c.centre.X, c.centre.Y), clBlue);
    }
}

TEST_F(Forms, AnErrorInAHandlerIsReportedAndTheProgramGoesOn)
{
    showMask();
    // The failure and the answer to the box are both set up first: the box appears during the
    // resize, and the test could not dismiss it afterwards.
    driver->failNextBitmapAllocation();
    driver->answerNextErrorBox();
    driver->resizeClient(*FrmView, 400, 300);
    EXPECT_EQ(driver->lastErrorBoxCaption(), Application->Title());
    EXPECT_FALSE(driver->lastErrorBoxText().empty());
    EXPECT_FALSE(Application->Terminated());
    // The failed step kept the old bitmap; the next size step works again.
    EXPECT_GE(FrmView->Image1->Picture().Width(), 305);
    driver->resizeClient(*FrmView, 320, 200);
    EXPECT_EQ(FrmView->Image1->Picture().Width(), FrmView->Width());
    EXPECT_EQ(FrmView->Image1->Picture().Height(), FrmView->Height());
    EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{160, 100}));
    EXPECT_EQ(at(160, 100), clBlue);
}

TEST_F(Forms, NudgesMoveTheOverlayByOnePixelAlsoWhileHidden)
{
    showMask();
    // The second round starts from where the first one left the window, so the reference position
    // is read anew in each.
    for (bool hidden : {false, true}) {
        if (hidden) driver->closeBox(*FrmView);
        ASSERT_EQ(FrmView->Visible(), !hidden);
        const int left = FrmView->Left(), top = FrmView->Top();
        const TPoint centre = Frmmain->CenterPoint();
        driver->click(*Frmmain->ButtonUp);
        EXPECT_EQ(FrmView->Top(), top - 1);
        driver->click(*Frmmain->ButtonDown);
        // Two steps down after one up end one pixel below the start, which tests both directions
        // against the same reference.
        driver->click(*Frmmain->ButtonDown);
        EXPECT_EQ(FrmView->Top(), top + 1);
        driver->click(*Frmmain->ButtonLeft);
        EXPECT_EQ(FrmView->Left(), left - 1);
        driver->click(*Frmmain->ButtonRight);
        driver->click(*Frmmain->ButtonRight);
        EXPECT_EQ(FrmView->Left(), left + 1);
        // A move must not be taken for a resize: the centre of the drawing stays where it was.
        EXPECT_EQ(Frmmain->CenterPoint(), centre);
    }
    // Shown again at the moved place, not centred anew.
    const int left = FrmView->Left(), top = FrmView->Top();
    showMask();
    EXPECT_TRUE(FrmView->Visible());
    EXPECT_EQ(FrmView->Left(), left);
    EXPECT_EQ(FrmView->Top(), top);
}

TEST_F(Forms, CloseBoxOnlyHidesTheOverlay)
{
    showMask();
    driver->closeBox(*FrmView);
    EXPECT_FALSE(FrmView->Visible());
    EXPECT_FALSE(Application->Terminated());
    // While hidden the drawing still follows the settings.
    driver->scroll(*Frmmain->ScrollBar2, ScrollAction::KeyEnd);
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 360.0\u00b0");

    // The main window's close box ends the program, unlike the overlay's, so it has to come last.
    driver->closeBox(*Frmmain);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Forms, StayOnTopAppliesToBothWindowsAlsoBeforeTheFirstShowing)
{
    driver->click(*Frmmain->CheckBox1);
    EXPECT_TRUE(Frmmain->CheckBox1->Checked());
    EXPECT_TRUE(driver->stayingOnTop(*Frmmain));
    EXPECT_TRUE(driver->stayingOnTop(*FrmView));
    // Setting the topmost state of a window that was never shown must not make it appear.
    EXPECT_FALSE(FrmView->Visible());

    showMask();
    EXPECT_TRUE(driver->stayingOnTop(*FrmView));
    // Position and contents are compared after the box is cleared, because leaving the topmost
    // band must neither move the window nor empty it.
    const int left = FrmView->Left(), top = FrmView->Top();

    driver->click(*Frmmain->CheckBox1);
    EXPECT_FALSE(driver->stayingOnTop(*Frmmain));
    EXPECT_FALSE(driver->stayingOnTop(*FrmView));
    EXPECT_TRUE(FrmView->Visible());
    EXPECT_EQ(FrmView->Left(), left);
    EXPECT_EQ(FrmView->Top(), top);
    EXPECT_EQ(at(152, 123), clBlue) << "the overlay keeps its contents";
}

TEST_F(Forms, TheOverlayKeepsItsScreenWindowAndPointerThroughStateChanges)
{
    // The identity is taken before the first showing, so that a window created anew by any later
    // step is noticed, even if it looks the same.
    const std::uintptr_t window = driver->nativeWindowId(*FrmView);
    ASSERT_NE(window, 0u);
    driver->click(*Frmmain->CheckBox1);  // stay on top before the first showing
    showMask();
    driver->click(*Frmmain->CheckBox1);
    driver->click(*Frmmain->CheckBox1);
    driver->closeBox(*FrmView);
    showMask();
    driver->minimize(*Frmmain);
    driver->restore(*Frmmain);
    // This is the fourth click on the box, so the test ends with stay on top off again, after
    // changes made while the overlay was hidden and while it was shown.
    driver->click(*Frmmain->CheckBox1);
    EXPECT_EQ(driver->nativeWindowId(*FrmView), window);
    EXPECT_EQ(driver->formCursor(*FrmView), TCursor::crHandPoint);
    EXPECT_TRUE(FrmView->Visible());
}

TEST_F(Forms, DisabledControlsIgnoreInputUntilShowMaskWindow)
{
    int panelClicks = 0;
    // Replacing the handler counts the clicks and keeps the colour dialog from opening, for which
    // no answer has been prepared.
    Frmmain->PanelColorLine1->OnClick = [&](TObject*) { ++panelClicks; };
    driver->click(*Frmmain->PanelColorLine1);
    driver->hover(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->formCursor(*Frmmain), TCursor::crDefault);
    // The pointer leaves again, so that the hover after showMask() is a new entry into a control
    // that is enabled by then.
    driver->unhover(*Frmmain->PanelColorLine1);
    driver->scroll(*Frmmain->ScrollBar1, ScrollAction::ArrowHigh);
    const int top = FrmView->Top();
    driver->click(*Frmmain->ButtonUp);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_EQ(Frmmain->ScrollBar1->Position(), 0);
    EXPECT_EQ(FrmView->Top(), top);
    EXPECT_FALSE(FrmView->Image1->HasPicture()) << "nothing is drawn before the first showing";

    showMask();
    driver->hover(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->formCursor(*Frmmain), TCursor::crHandPoint);
    driver->unhover(*Frmmain->PanelColorLine1);
    EXPECT_EQ(driver->formCursor(*Frmmain), TCursor::crDefault);
}

// Each drawing control, and what a person does to it: before the first "Show mask window" it is
// disabled and the action changes nothing.
TEST_F(Forms, EveryDrawingControlIsDisabledBeforeTheFirstShowing)
{
    struct Case {
        TControl* control;
        std::function<void()> act;
    };
    const Case cases[] = {
        {Frmmain->ScrollBar1, [&] { driver->scroll(*Frmmain->ScrollBar1, ScrollAction::ArrowHigh); }},
        {Frmmain->ScrollBar2, [&] { driver->scroll(*Frmmain->ScrollBar2, ScrollAction::ArrowHigh); }},
        {Frmmain->ComboBoxRadius, [&] { driver->pick(*Frmmain->ComboBoxRadius, 7); }},
        {Frmmain->ComboBoxTickness, [&] { driver->pick(*Frmmain->ComboBoxTickness, 4); }},
        {Frmmain->PanelColorLine1, [&] { driver->click(*Frmmain->PanelColorLine1); }},
        {Frmmain->PanelMiddleLine, [&] { driver->click(*Frmmain->PanelMiddleLine); }},
        {Frmmain->ButtonUp, [&] { driver->click(*Frmmain->ButtonUp); }},
        {Frmmain->ButtonDown, [&] { driver->click(*Frmmain->ButtonDown); }},
        {Frmmain->ButtonLeft, [&] { driver->click(*Frmmain->ButtonLeft); }},
        {Frmmain->ButtonRight, [&] { driver->click(*Frmmain->ButtonRight); }},
    };
    const int left = FrmView->Left(), top = FrmView->Top();
    for (const Case& c : cases) {
        EXPECT_FALSE(c.control->Enabled()) << c.control->Name;
        // Were a colour dialog to open, it would be answered with a colour of its own.
        driver->answerNextColorDialog(true, kGreen);
        c.act();
        EXPECT_FALSE(FrmView->Image1->HasPicture()) << c.control->Name << ": nothing is drawn";
        EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 :") << c.control->Name;
        EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 :") << c.control->Name;
        EXPECT_EQ(Frmmain->ScrollBar1->Position(), 0) << c.control->Name;
        EXPECT_EQ(Frmmain->ScrollBar2->Position(), 0) << c.control->Name;
        EXPECT_EQ(Frmmain->ComboBoxRadius->ItemIndex(), -1) << c.control->Name;
        EXPECT_EQ(Frmmain->ComboBoxTickness->ItemIndex(), -1) << c.control->Name;
        EXPECT_EQ(Frmmain->PanelColorLine1->Color(), clRed) << c.control->Name;
        EXPECT_EQ(Frmmain->PanelMiddleLine->Color(), clBlue) << c.control->Name;
        EXPECT_EQ((TPoint{FrmView->Left(), FrmView->Top()}), (TPoint{left, top})) << c.control->Name;
    }
    showMask();
    for (const Case& c : cases) EXPECT_TRUE(c.control->Enabled()) << c.control->Name;
}

TEST_F(Forms, OnlyTheLeftButtonOnALineActs)
{
    showMask();
    const int left = FrmView->Left(), top = FrmView->Top();
    for (TMouseButton b : {TMouseButton::mbRight, TMouseButton::mbMiddle, TMouseButton::mbLeft}) {
        driver->press(*FrmView->Image1, b, 200, 171);
        EXPECT_EQ(FrmView->Left(), left);
        EXPECT_EQ(FrmView->Top(), top);
        EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{152, 123}));
        EXPECT_EQ(at(200, 171), clRed);
    }
}

TEST_F(Forms, DecimalSeparatorFollowsTheRegionalSettings)
{
    showMask();
    if (!driver->switchRegionalSettings("de_DE.UTF-8")) GTEST_SKIP() << "cannot switch regional settings here";
    EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 45.0\u00b0") << "labels change at their next update";
    driver->scroll(*Frmmain->ScrollBar2, ScrollAction::ArrowHigh);
    EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 45,0\u00b0");
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 0,1\u00b0");
    // Switches back to the point, and the step back to 0 then makes the labels follow.
    driver->switchRegionalSettings("C");
    driver->scroll(*Frmmain->ScrollBar2, ScrollAction::ArrowLow);
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 0.0\u00b0");
}

// Keys that end the program, each from a fresh start (focus on "Show mask window").
struct EndingKeys {
    const char* name;
    std::function<void(behaviour::Driver&)> press;
    bool ends;
};

class Keyboard : public Forms, public ::testing::WithParamInterface<EndingKeys> {};

TEST_P(Keyboard, EndsTheProgramOrNot)
{
    // A bare letter goes to the focused control, so the cases below rely on this starting point.
    EXPECT_EQ(driver->focused(*Frmmain), "Button1");
    GetParam().press(*driver);
    EXPECT_EQ(Application->Terminated(), GetParam().ends);
}

// The names become part of the test names, for which GoogleTest accepts only unique ones made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, Keyboard,
    ::testing::Values(
        EndingKeys{"TabToFermerThenEnter",
                   [](behaviour::Driver& d) {
                       d.key(*Frmmain, Key::Tab);
                       EXPECT_EQ(d.focused(*Frmmain), "Button2") << "the unseen button is in the order";
                       d.key(*Frmmain, Key::Enter);
                   },
                   true},
        EndingKeys{"AltE", [](behaviour::Driver& d) { d.letter(*Frmmain, 'e', true); }, true},
        EndingKeys{"AltF", [](behaviour::Driver& d) { d.letter(*Frmmain, 'f', true); }, true},
        EndingKeys{"BareEOnAButton", [](behaviour::Driver& d) { d.letter(*Frmmain, 'e', false); }, true},
        EndingKeys{"BareFOnTheCheckBox",
                   [](behaviour::Driver& d) {
                       // The limit of five keeps a broken tab order from looping forever. The
                       // check after the loop then reports where the focus stopped.
                       for (int i = 0; i < 5 && d.focused(*Frmmain) != "CheckBox1"; ++i) d.key(*Frmmain, Key::Tab);
                       EXPECT_EQ(d.focused(*Frmmain), "CheckBox1");
                       d.letter(*Frmmain, 'f', false);
                   },
                   true},
        EndingKeys{"BareXEndsNothing", [](behaviour::Driver& d) { d.letter(*Frmmain, 'x', false); }, false},
        EndingKeys{"ShiftTabGoesBackwards",
                   [](behaviour::Driver& d) {
                       d.key(*Frmmain, Key::Tab);
                       // Going back must undo the Tab exactly. The program goes on, because moving
                       // the focus presses nothing.
                       d.key(*Frmmain, Key::BackTab);
                       EXPECT_EQ(d.focused(*Frmmain), "Button1");
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    // GoogleTest's own main would not do, because the widgetset has to be started after the flags
    // are read and before the first test runs.
    return behaviour::runTests(argc, argv);
}
