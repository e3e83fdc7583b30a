// The rules that every widgetset follows: where a form goes when shown, what keys do, and the
// colours a widgetset chooses itself.
#include "vcl/colours.h"
#include "vcl/keyboard.h"
#include "vcl/placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vcl {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of TPoint;
// elsewhere failures would not use it.
void PrintTo(const TPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }
}  // namespace vcl

using namespace vcl;

namespace {

// The place is the area's near edge plus half the space left over, held at that edge when the
// window is larger. On the second monitor that is 1920 + (1920 - 668) / 2 = 2546 and 30 + (1050 -
// 144) / 2 = 483. In the last row 2000 does not fit into 1280, so the left edge stays at -1280
// while the height is still centred.
TEST(Placement, CentredInTheWorkAreaAndNeverAboveOrLeftOfIt)
{
    struct Case {
        TRect area;
        int width, height;
        TPoint at;
    } cases[] = {
        {{0, 0, 1024, 768}, 668, 144, {178, 312}},
        {{0, 0, 1024, 768}, 313, 274, {355, 247}},
        {{0, 0, 1024, 768}, 313, 273, {355, 247}},       // halves round towards the top left
        {{1920, 30, 3840, 1080}, 668, 144, {2546, 483}},  // a second monitor below a panel
        {{0, 0, 640, 480}, 800, 600, {0, 0}},             // larger than the area
        {{-1280, 0, 0, 1024}, 2000, 100, {-1280, 462}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(CentredIn(c.area, c.width, c.height), c.at);
    }
}

// The offset from the old monitor's corner is carried over to the new one, then limited so that
// the whole window fits. From (1800, 900) the plain move would give (3720, 900), which is past the
// right monitor, so the result is its far corner less the window's size.
TEST(Placement, AWindowShownAgainFollowsTheActiveMonitorAndStaysOnIt)
{
    const TRect left{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
    EXPECT_EQ(MovedToMonitor({100, 200}, left, right, 313, 274), (TPoint{2020, 200}));
    EXPECT_EQ(MovedToMonitor({1800, 900}, left, right, 313, 274), (TPoint{3200 - 313, 1024 - 274}));
    EXPECT_EQ(MovedToMonitor({2020, 200}, right, left, 313, 274), (TPoint{100, 200}));
}

// One record is changed step by step, so each expectation depends on the assignments above it, and
// moving a step changes what the later ones test. An empty result means that the form is left
// where it is.
TEST(Placement, WhatAShowingDoesToTheFormsPlace)
{
    const TRect left{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
    FormShowing form;
    form.outerTopLeft = {100, 200};
    form.outerWidth = 313;
    form.outerHeight = 274;
    form.activeMonitor = right;
    // Lower than the monitor itself, 994 against 1024, so that centring on the wrong rectangle
    // shows: the work area gives a top of (994 - 274) / 2 = 360, the full monitor would give 375.
    form.activeWorkArea = {1920, 0, 3200, 994};
    form.formMonitor = left;

    form.first = true;
    form.position = TPosition::poScreenCenter;
    EXPECT_EQ(PlaceOnShowing(form), (TPoint{2403, 360})) << "centred on the active monitor's work area";
    form.position = TPosition::poDesigned;
    EXPECT_EQ(PlaceOnShowing(form), std::nullopt) << "a designed place is kept";

    form.first = false;
    form.position = TPosition::poScreenCenter;
    EXPECT_EQ(PlaceOnShowing(form), (TPoint{2020, 200})) << "shown again: it follows the active monitor";
    form.formMonitor = right;
    EXPECT_EQ(PlaceOnShowing(form), std::nullopt) << "already there";
    // An empty rectangle stands for no known monitor. There is then no offset to carry over, and
    // with workAreas still empty there is nothing to test the caption against.
    form.formMonitor = {};
    EXPECT_EQ(PlaceOnShowing(form), std::nullopt) << "on no monitor it knows, and no work areas told";

    // From here on the work areas are filled in, so the caption's reach is checked as well. The
    // form's monitor is still the empty one, which keeps the move to the active monitor out of the
    // next three results.
    form.captionHeight = 30;
    form.workAreas = {{0, 0, 1920, 1050}, form.activeWorkArea};
    EXPECT_EQ(PlaceOnShowing(form), std::nullopt) << "reachable where it is";
    // The nearest spot with the caption inside is in the left area: column 0, and row 1050 - 30 =
    // 1020.
    form.outerTopLeft = {-900, 1200};
    EXPECT_EQ(PlaceOnShowing(form), (TPoint{0, 1020})) << "off every monitor: back the shortest way";
    form.first = true;
    form.position = TPosition::poDesigned;
    EXPECT_EQ(PlaceOnShowing(form), (TPoint{0, 1020})) << "a designed place off the screen";
    form.first = false;
    form.formMonitor = left;
    form.outerTopLeft = {100, 0};
    // Gives the right area a top of 40. The move alone would end at (2020, 0), so the expected 40
    // shows that the reach check runs on the moved place and not on the old one.
    form.workAreas[1] = {1920, 40, 3200, 1024};
    EXPECT_EQ(PlaceOnShowing(form), (TPoint{2020, 40}))
        << "taken to the active monitor, then down out of the desktop's top panel";
}

// The rows pin down how much caption is enough: at 710 of 800 there are 90 pixels left and the
// window stays, at 711 there are 89 and it moves. A caption narrower than that has to be wholly
// visible. A move goes to the nearest place that takes the caption, not the whole window: (1400,
// 900) becomes (800 - 690, 600 - 30).
TEST(Placement, ACaptionBarOutOfReachComesBackTheShortestWay)
{
    const std::vector<TRect> small{{0, 0, 800, 600}};
    const std::vector<TRect> belowPanel{{0, 30, 800, 600}};
    // Two monitors side by side, the right one shorter and with a panel at its bottom.
    const std::vector<TRect> two{{0, 0, 1920, 1080}, {1920, 0, 3200, 994}};
    struct Case {
        const char* what;
        // A reference, so the rows share the vectors above, which must outlive the array. The {}
        // in the last row binds to a temporary that lives as long as the array does.
        const std::vector<TRect>& areas;
        TPoint at;
        int width, caption;
        // Empty when the window must be left alone, which is a different answer from being moved
        // to the place it already has.
        std::optional<TPoint> to;
    } cases[] = {
        {"inside", small, {50, 50}, 690, 30, std::nullopt},
        {"only the body below the bottom", small, {100, 580 - 30}, 300, 30, std::nullopt},
        {"the caption's end past the right edge, enough of it left", small, {600, 100}, 300, 30, std::nullopt},
        {"only a sliver of the caption left", small, {711, 100}, 300, 30, TPoint{500, 100}},
        {"just enough of the caption left", small, {710, 100}, 300, 30, std::nullopt},
        {"a narrow caption wholly needed", small, {-1, 100}, 60, 30, TPoint{0, 100}},
        {"the screen shrank under the far corner", small, {1400, 900}, 690, 30, TPoint{110, 570}},
        {"the top border above the screen", small, {10, -1}, 300, 30, TPoint{10, 0}},
        {"the caption under the desktop's top panel", belowPanel, {10, 10}, 300, 30, TPoint{10, 30}},
        {"across two monitors, on both", two, {1800, 100}, 313, 30, std::nullopt},
        {"across two monitors, a sliver on the left one", two, {1860, 980}, 313, 30, TPoint{1920, 964}},
        {"past the right monitor's corner", two, {3100, 1000}, 313, 30, TPoint{2887, 964}},
        {"nearer the left monitor", two, {1500, 1200}, 313, 30, TPoint{1500, 1050}},
        {"left of the left monitor", two, {-400, 300}, 313, 30, TPoint{0, 300}},
        {"wider than the area, most of its caption on it", small, {-50, 100}, 1000, 30, std::nullopt},
        {"wider than the area, a sliver on it: its left end in it", small, {-950, 100}, 1000, 30, TPoint{0, 100}},
        {"wider than the area and at its left end", small, {0, 100}, 1000, 30, std::nullopt},
        {"no caption: the top row", small, {0, 600}, 300, 0, TPoint{0, 599}},
        {"no work areas known", {}, {5000, 5000}, 300, 30, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackOnScreen(c.at, c.width, c.caption, c.areas), c.to) << c.what;
}

// A doubled mark is read as one plain & before a single mark is looked for, which is why "Fish &&
// &chips" yields C and not a space. A mark with nothing after it is ordinary text and stays
// visible.
TEST(Keyboard, MnemonicsAndTheCaptionsAsShown)
{
    struct Case {
        const char* caption;
        // Upper case for a to z whatever the caption holds, and 0 when there is no mnemonic.
        char32_t mnemonic;
        const char* shown;
    } cases[] = {
        {"&Exit", U'E', "Exit"},
        {"&Fermer", U'F', "Fermer"},
        {"S&how", U'H', "Show"},
        {"Fish && &chips", U'C', "Fish & chips"},
        {"&&", 0, "&"},
        {"No mark", 0, "No mark"},
        {"Trailing &", 0, "Trailing &"},
        {"&\xc3\xa9t\xc3\xa9", U'\u00e9', "\xc3\xa9t\xc3\xa9"},  // not a-z: kept as it is
        {"&1", U'1', "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(MnemonicOf(c.caption), c.mnemonic);
        EXPECT_EQ(WithoutMnemonicMarks(c.caption), c.shown);
    }
}

// With Alt a letter or digit is a mnemonic wherever the focus is; without it only a push button or
// the check box takes it so, because other controls need the key for themselves. Ctrl leaves the
// key to the native control in each row that has it.
TEST(Keyboard, WhatAKeyDoes)
{
    using Action = KeyDecision::Action;
    using Key = KeyPress::Key;
    struct Case {
        const char* what;
        // The braces give the key, its character, then Alt and Ctrl in that order.
        KeyPress press;
        FocusKind focus;
        Action action;
        // Upper case like the result of MnemonicOf, so that the two can be compared directly; 0 in
        // the rows with no mnemonic.
        char32_t mnemonic;
    } cases[] = {
        {"Enter on a push button", {Key::Enter, 0, false, false}, FocusKind::PushButton, Action::ClickFocused, 0},
        {"Enter on the check box", {Key::Enter, 0, false, false}, FocusKind::CheckBox, Action::Native, 0},
        {"Enter on a list", {Key::Enter, 0, false, false}, FocusKind::Other, Action::Native, 0},
        {"Alt+Enter", {Key::Enter, 0, true, false}, FocusKind::PushButton, Action::Native, 0},
        {"Alt+e anywhere", {Key::Character, U'e', true, false}, FocusKind::Other, Action::ClickMnemonic, U'E'},
        {"bare e on a button", {Key::Character, U'e', false, false}, FocusKind::PushButton, Action::ClickMnemonic, U'E'},
        {"bare F on the check box", {Key::Character, U'F', false, false}, FocusKind::CheckBox, Action::ClickMnemonic, U'F'},
        {"bare e on a scroll bar", {Key::Character, U'e', false, false}, FocusKind::Other, Action::Native, 0},
        {"Ctrl+E", {Key::Character, U'E', false, true}, FocusKind::PushButton, Action::Native, 0},
        {"Ctrl+Enter", {Key::Enter, 0, false, true}, FocusKind::PushButton, Action::Native, 0},
        {"Alt+7", {Key::Character, U'7', true, false}, FocusKind::Other, Action::ClickMnemonic, U'7'},
        {"Alt+punctuation", {Key::Character, U'-', true, false}, FocusKind::Other, Action::Native, 0},
        {"another key", {Key::Other, 0, false, false}, FocusKind::PushButton, Action::Native, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyDecision d = DecideKey(c.press, c.focus);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.mnemonic, c.mnemonic);
    }
}

// The arguments are the index that last had the focus, or -1, and whether each control can take it
// now. The old index is tried first, then the list from its start.
TEST(Keyboard, FocusWhenAFormBecomesActive)
{
    EXPECT_EQ(FocusOnActivation(-1, {false, true, true}), 1) << "the first that can take it";
    EXPECT_EQ(FocusOnActivation(2, {true, true, true}), 2) << "back where it was";
    EXPECT_EQ(FocusOnActivation(0, {false, false, true}), 2) << "where it was is disabled now";
    EXPECT_EQ(FocusOnActivation(-1, {false, false}), -1);
    // The remembered index lies beyond the list, so it must not be used to read from it.
    EXPECT_EQ(FocusOnActivation(5, {}), -1);
}

// Writes a colour as r,g,b for the failure messages below.
std::string text(TColor c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

TEST(Colours, ContrastRatio)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white on black
    // gives 1.05 / 0.05 = 21. The order of the arguments makes no difference.
    EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(clWhite, clBlack), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(clGray, clGray), 1.0);
    // The lightest grey that reads on white, and its neighbour that does not.
    EXPECT_GE(ContrastRatio({118, 118, 118}, clWhite), 4.5);
    // This grey reaches about 4.48 and the one above about 4.54, so a small slip in the luminance
    // formula breaks one of the two lines.
    EXPECT_LT(ContrastRatio({119, 119, 119}, clWhite), 4.5);
    // Green weighs most, blue least.
    EXPECT_GT(RelativeLuminance({0, 255, 0}), RelativeLuminance({255, 0, 0}));
    EXPECT_GT(RelativeLuminance({255, 0, 0}), RelativeLuminance({0, 0, 255}));
}

// Every caption reads at 4.5:1 and never shows the key grey; what already reads stays as it is, and
// the bar changes only when the text alone cannot make it.
TEST(Colours, ACaptionThatReadsAndNeverTurnsSeeThrough)
{
    // The flags tell which of the two colours must come back unchanged; the exact new colours are
    // left open. In the last row even white text reaches only about 4.0 on {127, 127, 127}, so
    // both flags are false.
    struct Case {
        TColor caption, text;
        bool captionKept, textKept;
    } cases[] = {
        {{214, 214, 214}, {190, 190, 190}, true, false},  // grey on grey: the text darkens
        {{48, 140, 198}, clWhite, false, true},           // white on a mid blue: the bar darkens
        {clWhite, clBlack, true, true},                   // reads already
        {{62, 62, 62}, {140, 140, 140}, true, false},     // a dark bar: the text lightens
        {clGray, clBlack, false, true},                   // the key grey: nudged off, black reads
        {clGray, clWhite, false, true},                   // the key grey under white: darker
        {{100, 100, 100}, {100, 100, 100}, true, false},  // no contrast at all
        {{127, 127, 127}, {150, 150, 150}, false, false}, // white alone is not enough: the bar darkens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.text) + " on " + text(c.caption));
        const TCaptionColours out = ReadableCaption(c.caption, c.text, clGray);
        EXPECT_GE(ContrastRatio(out.caption, out.text), ReadableContrast) << text(out.text) << " on " << text(out.caption);
        EXPECT_NE(out.caption, clGray);
        // Compares the two truth values, so a colour changed without need fails just like one that
        // was wrongly kept.
        EXPECT_EQ(out.caption == c.caption, c.captionKept) << text(out.caption);
        EXPECT_EQ(out.text == c.text, c.textKept) << text(out.text);
    }
}

// A mark (a focus outline) is seen on its face at 3:1: what is seen already stays, and one that is
// not moves away from the face, lighter on a dark face and darker on a light one.
TEST(Colours, AMarkSeenOnItsFace)
{
    // The direction in which the mark may move, judged by luminance and not by single channels.
    enum Way { Kept, Lighter, Darker };
    struct Case {
        TColor face, mark;
        Way way;
    } cases[] = {
        {{240, 240, 240}, {38, 112, 158}, Kept},     // the light scheme's outline
        {{48, 48, 48}, {72, 128, 184}, Kept},        // the dark scheme's outline
        {{48, 48, 48}, {60, 60, 90}, Lighter},       // too dark on the dark face
        {{240, 240, 240}, {200, 220, 240}, Darker},  // too light on the light face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.mark) + " on " + text(c.face));
        const TColor out = ReadableOn(c.face, c.mark, MarkContrast);
        EXPECT_GE(ContrastRatio(out, c.face), MarkContrast) << text(out);
        // Measured against the mark passed in, not against the face: a mark that ends up on the
        // wrong side of its start is caught even when its contrast is high enough.
        const Way way = out == c.mark ? Kept : RelativeLuminance(out) > RelativeLuminance(c.mark) ? Lighter : Darker;
        EXPECT_EQ(way, c.way) << text(out);
    }
}

// A colour equal to the key moves by one step in each channel: up from 128 to 129, but down from
// 255 to 254, where there is no room above. One differing channel is enough to be off the key, so
// {127, 128, 128} is returned as it is.
TEST(Colours, OffTheKey)
{
    EXPECT_EQ(OffKey(clGray, clGray), (TColor{129, 129, 129}));
    EXPECT_EQ(OffKey({127, 128, 128}, clGray), (TColor{127, 128, 128}));
    EXPECT_EQ(OffKey(clWhite, clWhite), (TColor{254, 254, 254}));
    EXPECT_EQ(OffKey(clBlack, clGray), clBlack);
}

}  // namespace
