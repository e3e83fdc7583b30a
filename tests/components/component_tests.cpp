// The component library and the forms over the null widgetset (no windows).
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"
#include "vcl/null/null_widgetset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace vcl;

namespace {

// The directory comes from a fresh NullWidgetset, so replacements that a test puts into the shared
// one's `layouts` have no effect here. A file that cannot be opened gives an empty string, not an
// error.
std::string readLayout(const std::string& formClass)
{
    std::ifstream in(null::NullWidgetset{}.layoutDir + "/" + formClass + ".json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's start-up without the message loop.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null widgetset is one shared instance. Assigning a fresh value clears the counters,
        // error boxes and replaced layouts that an earlier test left; without it the exact counts
        // below would depend on the order of the tests.
        ws = &null::instance();
        *ws = null::NullWidgetset{};
        Application = &application;
        Application->SetMainFormOnTaskBar(true);
    }
    void TearDown() override
    {
        // The forms go while Application still points at their owner. The global form pointers are
        // cleared afterwards, so the next test cannot reach forms of this one.
        application.DestroyForms();
        Application = nullptr;
        Frmmain = nullptr;
        FrmView = nullptr;
    }
    // Kept out of SetUp so that a test can first put its own text into `ws->layouts`, which has to
    // be there before CreateForm reads the layout.
    void createForms()
    {
        Application->CreateForm(Frmmain);
        Application->CreateForm(FrmView);
    }

    null::NullWidgetset* ws = nullptr;
    TApplication application;
};

TEST_F(Program, LayoutsBuildTheFormsInTheirWaitingState)
{
    createForms();
    EXPECT_EQ(Frmmain->Caption(), "Trevasc (v1.0)");
    EXPECT_EQ(FrmView->Caption(), "View");
    EXPECT_EQ(Frmmain->ScrollBar1->Max(), 3600);
    EXPECT_EQ(Frmmain->ComboBoxRadius->Items().size(), 8u);
    // -1 means that no item is chosen: the list is filled, but a radius is set only by "Show mask
    // window".
    EXPECT_EQ(Frmmain->ComboBoxRadius->ItemIndex(), -1);
    EXPECT_EQ(Frmmain->ComboBoxTickness->Items().back(), "10");
    EXPECT_EQ(Frmmain->PanelColorLine1->Color(), clRed);
    EXPECT_EQ(Frmmain->PanelMiddleLine->Color(), clBlue);
    EXPECT_EQ(Frmmain->ColorDialog3->Color, clBlack);
    // The casts give the braced list one element type, as these are pointers to different classes.
    // The three buttons below share a class and need none.
    for (TControl* c : {static_cast<TControl*>(Frmmain->ScrollBar1), static_cast<TControl*>(Frmmain->ComboBoxRadius),
                        static_cast<TControl*>(Frmmain->PanelMiddleLine), static_cast<TControl*>(Frmmain->ButtonLeft)})
        EXPECT_FALSE(c->Enabled()) << c->Name;
    for (TControl* c : {Frmmain->Button1, Frmmain->Button2, Frmmain->Button3})
        EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_EQ(FrmView->Image1->Align(), TAlign::alClient);
    EXPECT_FALSE(FrmView->Image1->HasPicture());
    EXPECT_FALSE(FrmView->OnResize);
    EXPECT_FALSE(FrmView->Visible());
    EXPECT_EQ(ws->fills, 0) << "reading a layout reaches no handler";
}

// A layout that cannot be applied must stop start-up with a message that says what is wrong.
TEST_F(Program, BrokenLayoutsAreStartUpErrors)
{
    const std::string good = readLayout("TFrmmain");
    // Each case spoils one place of a layout that otherwise works, so the message can only come
    // from that place. `from` is a regular expression, hence the escaped braces. The "event the
    // kind lacks" case also relies on the entry of Button1 following that of ScrollBar1 on the
    // next line.
    struct Case {
        const char* what;
        std::string from, to;  // regex replaced in the good layout
        const char* message;   // part of the error message
    } cases[] = {
        {"not JSON", R"(^\{)", "[", "cannot be read"},
        {"unknown handler", "\"Button1Click\"", "\"Button1Clik\"", "no handler \"Button1Clik\""},
        {"misspelt property", "\"caption\": \"&Exit\"", "\"captoin\": \"&Exit\"", "unknown property \"captoin\""},
        {"unknown kind", "\"TCheckBox\"", "\"TCheckbox\"", "unknown kind"},
        {"component without a field", "\"Label1\"", "\"Label9\"", "no field"},
        {"wrong kind for a field", R"("name": "Button3", "kind": "TButton")", R"("name": "Button3", "kind": "TCheckBox")", "no field"},
        {"event the kind lacks", "\"OnChange\": \"ScrollBar1Change\" \\} \\},\n    \\{ \"name\": \"Button1\"",
         "\"OnClick\": \"ScrollBar1Change\" } },\n    { \"name\": \"Button1\"", "unknown property \"OnClick\""},
        {"wrong class", "\"class\": \"TFrmmain\"", "\"class\": \"TFrmView\"", "describes class"},
        {"wrong type", "\"clientWidth\": 668", "\"clientWidth\": \"668\"", "wrong type"},
        {"unknown colour", "\"clRed\"", "\"clRouge\"", "unknown colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first match is replaced, so a text that occurs several times, such as
        // "TCheckBox" or "clRed", is spoilt once.
        const std::string broken = std::regex_replace(good, std::regex(c.from), c.to,
                                                      std::regex_constants::format_first_only);
        // Catches a pattern that no longer matches after the layout has been edited; the case
        // would otherwise load a good layout and fail with a misleading "no error".
        ASSERT_NE(broken, good);
        ws->layouts["TFrmmain"] = broken;
        try {
            // CreateForm has to throw, or the failure below it is recorded. An exception of
            // another type is not caught here and fails the test through GoogleTest.
            Application->CreateForm(Frmmain);
            ADD_FAILURE() << "no error";
        } catch (const ELayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(Program, MissingComponentIsAStartUpError)
{
    std::string layout = readLayout("TFrmView");
    // `[^]*` also matches line ends and is greedy, so the match runs to the last closing bracket
    // of the text and the whole list becomes empty. The form's fields then have no component to
    // refer to.
    ws->layouts["TFrmView"] = std::regex_replace(layout, std::regex(R"("components": \[[^]*\])"), "\"components\": []");
    EXPECT_THROW(Application->CreateForm(FrmView), ELayoutError);
}

TEST_F(Program, ShowMaskWindowSetsTheDefaultsAndRedrawsOnceMoreEachTime)
{
    createForms();
    null::nativeOf(*Frmmain->Button1).click();
    EXPECT_EQ(Frmmain->Rayon(), 300);
    // These are the halves of a 305 x 246 client area: 152.5 comes out as 152, and 123 is exact.
    EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{152, 123}));
    EXPECT_EQ(FrmView->Image1->Canvas().Pen.Width, 1);
    EXPECT_EQ(Frmmain->ComboBoxRadius->Text(), "300");
    EXPECT_EQ(Frmmain->ComboBoxTickness->Text(), "1");
    EXPECT_EQ(Frmmain->ScrollBar1->Position(), 450);
    EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 45.0\u00b0");
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 0.0\u00b0");
    EXPECT_TRUE(FrmView->Visible());
    EXPECT_TRUE(FrmView->OnResize);
    EXPECT_EQ(ws->fills, 2) << "line 1 moved from 0 to 450, then the final redraw";
    EXPECT_TRUE(Frmmain->ScrollBar2->Enabled());

    ws->fills = 0;
    null::nativeOf(*Frmmain->Button1).click();
    EXPECT_EQ(ws->fills, 1) << "line 1 already at 450: only the final redraw";
}

// The components push every property down to their natives, and a native action reaches the
// handlers through the components' entry points.
TEST_F(Program, NativesKeepWhatTheComponentsPushAndRaiseTheirEvents)
{
    createForms();
    // nativeOf gives the null widget behind a component. The checks first compare what was pushed
    // down, then act on natives and look for the result in the components.
    null::NullButton& show = null::nativeOf(*Frmmain->Button1);
    EXPECT_EQ(show.state.text, Frmmain->Button1->Caption());
    EXPECT_EQ(show.state.width, Frmmain->Button1->Width());
    EXPECT_FALSE(null::nativeOf(*Frmmain->ScrollBar2).state.enabled);
    EXPECT_EQ(null::nativeOf(*Frmmain->ComboBoxRadius).items, Frmmain->ComboBoxRadius->Items());
    EXPECT_EQ(null::nativeOf(*Frmmain->PanelColorLine1).color, clRed);

    show.click();
    EXPECT_TRUE(null::nativeOf(*FrmView).shown);
    EXPECT_EQ(null::nativeOf(*Frmmain->ScrollBar1).position, 450);
    EXPECT_EQ(null::nativeOf(*Frmmain->LabelLine1).state.text, "Line 1 : 45.0\u00b0");
    null::nativeOf(*Frmmain->ScrollBar2).scrollTo(100);
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 10.0\u00b0");
    null::nativeOf(*Frmmain->CheckBox1).click();
    EXPECT_TRUE(null::nativeOf(*FrmView).stayOnTop);
    null::nativeOf(*FrmView).closeBox();
    EXPECT_FALSE(FrmView->Visible());
}

// Positions are limited to 0..3600 before they are compared with the old one. From 0, scrolling to
// 0 changes nothing, 5000 becomes 3600 and -3 becomes 0: two real changes, so two redraws.
TEST_F(Program, ScrollBarFiresOnlyOnARealChangeAndStaysInRange)
{
    createForms();
    null::nativeOf(*Frmmain->Button1).click();
    ws->fills = 0;
    null::nativeOf(*Frmmain->ScrollBar2).scrollTo(0);
    EXPECT_EQ(ws->fills, 0);
    null::nativeOf(*Frmmain->ScrollBar2).scrollTo(5000);
    EXPECT_EQ(Frmmain->ScrollBar2->Position(), 3600);
    EXPECT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 360.0\u00b0");
    null::nativeOf(*Frmmain->ScrollBar2).scrollTo(-3);
    EXPECT_EQ(Frmmain->ScrollBar2->Position(), 0);
    EXPECT_EQ(ws->fills, 2);
}

// Button1 is not clicked here, so these controls are still disabled as the layout leaves them. The
// expected values are those from before the input.
TEST_F(Program, DisabledControlsTakeNoInput)
{
    createForms();
    null::nativeOf(*Frmmain->ScrollBar2).scrollTo(10);
    null::nativeOf(*Frmmain->ComboBoxRadius).pick(7);
    null::nativeOf(*Frmmain->PanelColorLine1).enter();
    null::nativeOf(*Frmmain->ButtonUp).click();
    EXPECT_EQ(Frmmain->ScrollBar2->Position(), 0);
    EXPECT_EQ(Frmmain->Rayon(), 0);
    EXPECT_EQ(Frmmain->Cursor(), TCursor::crDefault);
    EXPECT_EQ(ws->fills, 0);
}

TEST_F(Program, ABitmapThatCannotBeMadeIsReportedAndTheProgramGoesOn)
{
    createForms();
    null::nativeOf(*Frmmain->Button1).click();
    TBitmap& bitmap = FrmView->Image1->Picture();
    const int width = bitmap.Width(), height = bitmap.Height();
    // Just the next allocation fails. NativeResized is called directly, so the resize handler runs
    // although the form keeps its size.
    ws->failBitmapAllocations(1);
    FrmView->NativeResized();
    ASSERT_EQ(ws->errorBoxes.size(), 1u);
    EXPECT_EQ(ws->errorBoxes[0], "Out of system resources");
    EXPECT_EQ(bitmap.Width(), width);
    EXPECT_EQ(bitmap.Height(), height);

    // The same call now succeeds: no second error box, the bitmap takes the form's size, and its
    // corner has the grey background again.
    FrmView->NativeResized();
    EXPECT_EQ(ws->errorBoxes.size(), 1u);
    EXPECT_EQ(bitmap.Width(), FrmView->Width());
    EXPECT_EQ(bitmap.Height(), FrmView->Height());
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), clGray);
}

// The null widgetset keeps the rules that every widgetset keeps: where a form goes as it is shown,
// and the pixels of a bitmap that changes size.
TEST_F(Program, NullFormsArePlacedAsEveryWidgetsetPlacesThem)
{
    createForms();
    null::NullForm& view = null::nativeOf(*FrmView);
    // The first showing centres the form: (1280 - 313) / 2 gives 483 and (1024 - 272) / 2 gives
    // 376. Later showings start from the place the form was left at.
    null::nativeOf(*Frmmain->Button1).click();
    // 313 x 272 outside, centred in the 1280 x 1024 screen.
    EXPECT_EQ((TPoint{view.left, view.top}), (TPoint{483, 376}));

    struct Case {
        const char* what;
        TPoint movedTo, shownAt;
    };
    // At top 1100 the bar is below the 1024 rows and comes up to 1002, which leaves 22 rows in
    // view. At left -400 a form 313 wide ends at -87, so it moves right to 0. The other coordinate
    // is kept both times.
    for (const Case& c : {Case{"a place within reach is kept", {10, 20}, {10, 20}},
                          Case{"a caption bar below the screen comes back", {500, 1100}, {500, 1002}},
                          Case{"a caption bar left of the screen comes back", {-400, 30}, {0, 30}}}) {
        // The form is closed before it is moved because the place is corrected as it is shown.
        view.closeBox();
        view.setOuterPos(c.movedTo.X, c.movedTo.Y);
        null::nativeOf(*Frmmain->Button1).click();
        EXPECT_EQ((TPoint{view.left, view.top}), c.shownAt) << c.what;
    }
}

TEST_F(Program, NullBitmapsKeepThePixelsInsideBothSizes)
{
    std::unique_ptr<NativeBitmap> bitmap = ws->createBitmap(4, 3);
    bitmap->fillRect(TRect{0, 0, 4, 3}, clRed);
    // Right and bottom are exclusive, so this paints the single pixel (3, 1), the last column of
    // the last row that survives the new size.
    bitmap->fillRect(TRect{3, 1, 4, 2}, clBlue);
    // From 4 x 3 to 6 x 2: row 2 is lost, and columns 4 and 5 are new and must be white.
    bitmap->setSize(6, 2);
    struct Case {
        int x, y;
        TColor expected;
    };
    for (const Case& c : {Case{0, 0, clRed}, Case{3, 1, clBlue}, Case{4, 0, clWhite}, Case{5, 1, clWhite}})
        EXPECT_EQ(bitmap->pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(bitmap->height(), 2);
}

TEST_F(Program, ClosingTheMainFormEndsTheRunAndTheOverlayOnlyHides)
{
    createForms();
    null::nativeOf(*Frmmain->Button1).click();
    null::nativeOf(*FrmView).closeBox();
    EXPECT_FALSE(FrmView->Visible());
    EXPECT_EQ(ws->quitCalls, 0);
    // Button3 closes the main form. The counter shows that the widgetset is told to quit once, and
    // not earlier, when the overlay was closed.
    null::nativeOf(*Frmmain->Button3).click();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(ws->quitCalls, 1);
}

}  // namespace
