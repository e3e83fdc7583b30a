// Faults from outside the program: bitmaps the system cannot give, errors that escape a handler
// while the real message loop runs. The program must report them and go on.
#include "post_to_loop.h"
#include "program_fixture.h"

#include <stdexcept>

using namespace vcl;

namespace {

class Faults : public ProgramFixture {
protected:
    // After a failure the next ordinary resize gives a whole, correct picture.
    void expectOrdinaryResizeDrawsCorrectly()
    {
        driver->resizeClient(*FrmView, 320, 200);
        EXPECT_EQ(FrmView->Image1->Picture().Width(), FrmView->Width());
        EXPECT_EQ(FrmView->Image1->Picture().Height(), FrmView->Height());
        EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{160, 100}));
        EXPECT_EQ(at(160, 100), clBlue);
        EXPECT_EQ(at(0, 199), clGray);
        EXPECT_EQ(at(319, 0), clGray);
        EXPECT_EQ(Frmmain->LabelLine1->Caption(), "Line 1 : 45.0\u00b0");
    }
};

// The largest window the system lets the user make has a bitmap no machine can hold.
TEST_F(Faults, AHugeOverlayIsReportedAndTheNextResizeDrawsCorrectly)
{
    driver->click(*Frmmain->Button1);
    driver->answerNextErrorBox();
    driver->resizeClient(*FrmView, 1000000, 1000000);
    if (FrmView->ClientWidth() < 1000000 && driver->lastErrorBoxCaption().empty()) {
        // Windows keeps a window within its largest tracking size: the bitmap of the size reached
        // is made whole, and the failure of a resize's bitmap can only be injected.
        EXPECT_EQ(FrmView->Image1->Picture().Width(), FrmView->Width());
        EXPECT_EQ(FrmView->Image1->Picture().Height(), FrmView->Height());
        driver->failNextBitmapAllocation();
        driver->answerNextErrorBox();
        driver->resizeClient(*FrmView, FrmView->ClientWidth() - 100, FrmView->ClientHeight() - 100);
    }
    EXPECT_EQ(driver->lastErrorBoxCaption(), Application->Title());
    EXPECT_NE(driver->lastErrorBoxText().find("bitmap"), std::string::npos) << driver->lastErrorBoxText();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_GE(FrmView->Image1->Picture().Width(), 305) << "the old bitmap stays";
    expectOrdinaryResizeDrawsCorrectly();
}

// The very first bitmap, made by "Show mask window", cannot be made: the press is reported and
// the next press starts cleanly.
TEST_F(Faults, AFirstBitmapThatCannotBeMadeIsReportedAndTheNextPressWorks)
{
    driver->failNextBitmapAllocation();
    driver->answerNextErrorBox();
    driver->click(*Frmmain->Button1);
    EXPECT_EQ(driver->lastErrorBoxCaption(), Application->Title());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(FrmView->Image1->HasPicture());

    driver->click(*Frmmain->Button1);
    EXPECT_TRUE(FrmView->Visible());
    EXPECT_EQ(Frmmain->CenterPoint(), (TPoint{152, 123}));
    EXPECT_EQ(at(152, 123), clBlue);
    EXPECT_EQ(at(200, 171), clRed);
    expectOrdinaryResizeDrawsCorrectly();
}

// The real message loop: an error escapes a click handler, the box is answered, and the loop
// goes on to the next clicks until the control panel is closed.
TEST_F(Faults, AnEscapedErrorIsShownAndTheMessageLoopGoesOn)
{
    const auto exitHandler = Frmmain->Button3->OnClick;
    Frmmain->Button3->OnClick = [](TObject*) { throw std::runtime_error("injected fault"); };
    std::string caption, text;
    bool shown = false;
    TColor centre{};
    soak::postToLoop([&] {
        driver->answerNextErrorBox();
        driver->click(*Frmmain->Button3);
        caption = driver->lastErrorBoxCaption();
        text = driver->lastErrorBoxText();
        soak::postToLoop([&] {
            driver->click(*Frmmain->Button1);
            shown = FrmView->Visible();
            centre = at(152, 123);
            Frmmain->Button3->OnClick = exitHandler;
            soak::postToLoop([&] { driver->click(*Frmmain->Button3); });
        });
    });
    Application->Run();  // returns when "&Exit" closes the control panel

    EXPECT_EQ(caption, Application->Title());
    EXPECT_EQ(text, "injected fault");
    EXPECT_TRUE(shown) << "\"Show mask window\" worked after the error";
    EXPECT_EQ(centre, clBlue);
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace

int main(int argc, char** argv)
{
    return behaviour::runTests(argc, argv);
}
