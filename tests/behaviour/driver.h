// Acts on the running forms as a person does: every action goes through the widgetset's native
// path (a native event on Linux, a window message on Windows), never by calling a handler.
// One implementation per widgetset (driver_qt.cpp, driver_win32.cpp); behaviour_tests.cpp is
// shared by both builds.
#pragma once

#include "vcl/components.h"
#include "vcl/smallest_size.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace behaviour {

enum class ScrollAction {
    ArrowLow, ArrowHigh,      // a click on the end arrows
    TrackLow, TrackHigh,      // a click on the track beside the thumb
    KeyLeft, KeyRight, KeyUp, KeyDown, KeyPageUp, KeyPageDown, KeyHome, KeyEnd
};

enum class Key { Tab, BackTab, Enter, Space };

class Driver {
public:
    virtual ~Driver() = default;

    // Handles everything pending, as the message loop would before waiting again.
    virtual void settle() = 0;

    // Left click at the centre of a button, check box or panel.
    virtual void click(vcl::TControl& control) = 0;
    virtual void hover(vcl::TControl& control) = 0;    // the pointer enters it
    virtual void unhover(vcl::TControl& control) = 0;  // the pointer leaves it
    virtual void scroll(vcl::TScrollBar& bar, ScrollAction action) = 0;
    // Drags the thumb with the mouse towards `position`, one screen pixel at a time, and releases
    // it there (the thumb's pixels may not reach every position; the ends always are reached).
    virtual void dragThumb(vcl::TScrollBar& bar, int position) = 0;
    // Opens the drop-down list and picks item `index` with the mouse.
    virtual void pick(vcl::TComboBox& box, int index) = 0;
    // A key to the focused control of the form; `alt` holds Alt.
    virtual void key(vcl::TForm& form, Key key) = 0;
    virtual void letter(vcl::TForm& form, char letter, bool alt) = 0;
    // Name of the control that has the keyboard focus, "" if none.
    virtual std::string focused(vcl::TForm& form) = 0;

    // As the user sizing the window by its border, to this client size.
    virtual void resizeClient(vcl::TForm& form, int width, int height) = 0;
    // The outer size below which sizing by the border stops: the system's smallest tracking size
    // on Windows, the own frame's rule (SmallestToolWindow) for the caption shown on Linux.
    virtual vcl::TSize smallestOuterSize(vcl::TForm& form) = 0;
    // The window's close box.
    virtual void closeBox(vcl::TForm& form) = 0;
    // The window's minimise button, and bringing the window back from the taskbar.
    virtual void minimize(vcl::TForm& form) = 0;
    virtual void restore(vcl::TForm& form) = 0;
    // A press and release of `button` at (x, y) of the image.
    virtual void press(vcl::TImage& image, vcl::TMouseButton button, int x, int y) = 0;

    // How the next colour dialog is answered: accepted with `color`, or cancelled.
    virtual void answerNextColorDialog(bool accept, vcl::TColor color) = 0;
    // The colour that the last colour dialog opened with.
    virtual vcl::TColor lastColorDialogStart() = 0;

    // How the next error box is answered: read and dismissed with OK.
    virtual void answerNextErrorBox() = 0;
    // Caption and text of the last error box that was answered; empty when none was shown.
    virtual std::string lastErrorBoxCaption() = 0;
    virtual std::string lastErrorBoxText() = 0;
    // The next bitmap that is made or resized fails as when the system has no memory left.
    virtual void failNextBitmapAllocation() = 0;
    // Switches the regional settings of this process to the given locale (e.g. "de_DE.UTF-8")
    // and announces the change as the system does. False when the platform cannot do it here.
    virtual bool switchRegionalSettings(const std::string& localeName) = 0;

    // Whether the window shows client pixel (x, y); false: see-through and click-through.
    virtual bool shownAt(vcl::TForm& form, int x, int y) = 0;
    // Whether the window is in the windowing system's topmost band.
    virtual bool stayingOnTop(vcl::TForm& form) = 0;
    // The pointer shape shown over the form's background.
    virtual vcl::TCursor formCursor(vcl::TForm& form) = 0;
    // The identity of the form's screen window (0 when it has none).
    virtual std::uintptr_t nativeWindowId(vcl::TForm& form) = 0;
};

std::unique_ptr<Driver> makeDriver();

// The main of a test program that drives the forms: GoogleTest takes its flags, `beforeWidgetset`
// (when given) the rest, then the widgetset starts and every test runs. Listing the tests starts
// no widgetset.
int runTests(int argc, char** argv, const std::function<void(int, char**)>& beforeWidgetset = {});

}  // namespace behaviour
