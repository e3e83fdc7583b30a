// What only the Qt widgetset has to show, read from the widgets' own pictures: disabled controls
// drawn disabled, a focus mark on the focused scroll bar, and every text of the control panel inside
// its control, with Tahoma and with a stand-in for it.
//
// --without-tahoma[=FAMILY]: run as on a system without Tahoma and without Wine's fonts package
// (the nearest installed sans, or FAMILY, stands in).
#include "driver.h"
#include "program_fixture.h"

#include "vcl/qt/qt_widgets.h"

#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace vcl;
using behaviour::Key;

namespace {

bool tahomaHidden = false;

QWidget* widgetFor(const TControl& c) { return qt::widgetOf(c.Native()); }

QImage picture(const TControl& c) { return widgetFor(c)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Darkest and lightest grey level of the pixels in `area`.
std::pair<int, int> greyRange(const QImage& image, const QRect& area)
{
    int darkest = 255, lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    return {darkest, lightest};
}

class QtForms : public ProgramFixture {
protected:
    void showMask() { driver->click(*Frmmain->Button1); }
};

// Before the first "Show mask window" the nudge buttons are disabled: their caption is greyed.
// The colour panels keep their face and grey their white caption.
TEST_F(QtForms, DisabledControlsAreDrawnDisabled)
{
    const QRect inner = widgetFor(*Frmmain->ButtonUp)->rect().adjusted(4, 4, -4, -4);
    const int disabledText = greyRange(picture(*Frmmain->ButtonUp), inner).first;
    const QImage panelBefore = picture(*Frmmain->PanelColorLine1);
    showMask();
    const int enabledText = greyRange(picture(*Frmmain->ButtonUp), inner).first;
    const QImage panelAfter = picture(*Frmmain->PanelColorLine1);

    EXPECT_LT(enabledText, 80) << "an enabled caption is black";
    EXPECT_GT(disabledText, 120) << "a disabled caption is grey";

    // The face: a pixel beside the caption, inside the bevel.
    EXPECT_EQ(panelBefore.pixel(3, panelBefore.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(panelAfter.pixel(3, panelAfter.height() / 2), qRgb(255, 0, 0));
    // The caption: its lightest pixels are white when enabled, clearly darker when disabled
    // (green and blue are 0 on the red face, so their lowest is the caption's lightness).
    auto captionLightness = [](const QImage& image) {
        int lightest = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                lightest = std::max(lightest, std::min(qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))));
        return lightest;
    };
    EXPECT_GT(captionLightness(panelAfter), 230);
    EXPECT_LT(captionLightness(panelBefore), 200);
}

// How many pixels of the outermost ring of two pictures of one control are the same.
int sameEdgePixels(const QImage& a, const QImage& b)
{
    const int w = a.width(), h = a.height();
    int same = 0;
    for (int x = 0; x < w; ++x) {
        same += a.pixel(x, 0) == b.pixel(x, 0);
        same += a.pixel(x, h - 1) == b.pixel(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        same += a.pixel(0, y) == b.pixel(0, y);
        same += a.pixel(w - 1, y) == b.pixel(w - 1, y);
    }
    return same;
}

// A focused scroll bar shows a frame round its whole edge, whatever gave it the focus (the arrow
// keys turn its line all the same); without the focus it shows none.
TEST_F(QtForms, AFocusedScrollBarShowsAFrameHoweverItGotTheFocus)
{
    showMask();
    TScrollBar& bar = *Frmmain->ScrollBar2;
    auto activate = [&](TForm& form) {
        qt::widgetOf(form.Native())->activateWindow();
        driver->settle();
    };
    auto tabTo = [&](const std::string& name) {
        for (int i = 0; i < 20 && driver->focused(*Frmmain) != name; ++i) driver->key(*Frmmain, Key::Tab);
    };
    // The focus goes elsewhere by a click too: Qt takes a window where Tab was pressed once for
    // one that the keyboard drives, so Tab comes last.
    auto clickElsewhere = [&] { driver->scroll(*Frmmain->ScrollBar1, behaviour::ScrollAction::ArrowHigh); };
    struct Way {
        const char* what;
        std::function<void()> give;
    } ways[] = {
        {"a click on an end arrow", [&] { driver->scroll(bar, behaviour::ScrollAction::ArrowHigh); }},
        {"a click on the track", [&] { driver->scroll(bar, behaviour::ScrollAction::TrackLow); }},
        {"a click, then the panel active again",
         [&] {
             driver->scroll(bar, behaviour::ScrollAction::ArrowHigh);
             activate(*FrmView);
             activate(*Frmmain);
         }},
        {"Tab", [&] { tabTo("ScrollBar2"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        activate(*Frmmain);
        clickElsewhere();
        way.give();
        ASSERT_EQ(driver->focused(*Frmmain), "ScrollBar2");
        const QImage focused = picture(bar);
        clickElsewhere();
        ASSERT_EQ(driver->focused(*Frmmain), "ScrollBar1");
        const QImage unfocused = picture(bar);
        ASSERT_EQ(focused.size(), unfocused.size());
        EXPECT_EQ(sameEdgePixels(focused, unfocused), 0) << "pixels of the edge that the focus leaves unchanged";
    }
}

// What the text of one control needs and where it may go.
struct TextRoom {
    QString text;
    QRect room;  // in the control's own coordinates
};

QString withoutMnemonic(QString text) { return text.remove(QRegularExpression(QStringLiteral("&(?=.)"))); }

// Every control's text inside the room that the control gives it (the style's text area of a
// button, check box or list, the bevel of a panel); every label wholly shown, inside the window
// and clear of every other control, "Move window 1 pixel :" on two lines.
void expectEveryTextFits(TForm& form, const std::string& state)
{
    QWidget* window = qt::widgetOf(form.Native());
    for (TControl* control : form.Controls()) {
        QWidget* w = widgetFor(*control);
        const QFontMetrics fm(w->font());
        const std::string where = state + ", " + control->Name;
        std::vector<QString> texts;
        QRect room;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QRect needed = fm.boundingRect(QRect(0, 0, label->width(), 10000),
                                                 label->wordWrap() ? int(Qt::TextWordWrap) : 0, label->text());
            EXPECT_LE(needed.width(), label->width()) << where;
            EXPECT_LE(needed.height(), label->height()) << where;
            if (label->wordWrap()) {
                EXPECT_LE(needed.height() / fm.lineSpacing(), 2) << where << ": more than two lines";
            }
            EXPECT_TRUE(window->rect().contains(label->geometry())) << where << ": outside the window";
            for (TControl* other : form.Controls()) {
                QWidget* o = widgetFor(*other);
                if (o != w && o->isVisible()) {
                    EXPECT_FALSE(o->geometry().intersects(label->geometry())) << where << " lies under " << other->Name;
                }
            }
            continue;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            texts = {withoutMnemonic(button->text())};
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            texts = {withoutMnemonic(box->text())};
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
            for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i));
        } else if (auto* panel = dynamic_cast<qt::PanelWidget*>(w)) {
            room = panel->rect().adjusted(1, 1, -1, -1);
            texts = {panel->caption()};
        } else {
            continue;
        }
        for (const QString& text : texts) {
            const QRect needed = fm.boundingRect(room, Qt::AlignLeft | Qt::AlignTop, text);
            EXPECT_LE(needed.width(), room.width()) << where << ": \"" << text.toStdString() << "\"";
            EXPECT_LE(std::max(needed.height(), fm.height()), room.height()) << where << ": \"" << text.toStdString() << "\"";
        }
    }
}

TEST_F(QtForms, EveryTextOfTheControlPanelFitsItsControl)
{
    // The font in use: Tahoma, or a stand-in when the run hides it.
    const QString family = QFontInfo(widgetFor(*Frmmain->Label2)->font()).family();
    EXPECT_EQ(family == QLatin1String("Tahoma"), !tahomaHidden) << family.toStdString();

    expectEveryTextFits(*Frmmain, "at start");
    showMask();
    // The widest angle labels.
    driver->scroll(*Frmmain->ScrollBar1, behaviour::ScrollAction::KeyEnd);
    driver->scroll(*Frmmain->ScrollBar2, behaviour::ScrollAction::KeyEnd);
    ASSERT_EQ(Frmmain->LabelLine2->Caption(), "Line 2 : 360.0\u00b0");
    expectEveryTextFits(*Frmmain, "shown, at 360.0");
}

// The workaround for the compositor that takes the pointer region from the pictures: only under
// Xwayland with mutter before 48, or while no window manager has said which it is.
TEST(ShapeBeforePicture, OnlyUnderXwaylandWithMutterBefore48)
{
    struct Case {
        bool throughXwayland;
        std::optional<std::string> mutter;
        bool needed;
    };
    const Case cases[] = {
        {true, "43.8", true},   {true, "3.38.6", true}, {true, "47.5", true},  {true, "48.7", false},
        {true, "49.alpha", false}, {true, "", false},   {true, std::nullopt, true},
        {false, "43.8", false}, {false, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qt::ShapeBeforePicture::neededUnder(c.throughXwayland, c.mutter), c.needed)
            << "Xwayland " << c.throughXwayland << ", mutter " << (c.mutter ? "\"" + *c.mutter + "\"" : "none");
}

// The overlay is a layer surface only where the X11 window manager keeps nothing above and the
// compositor offers the layer shell (labwc, sway); GNOME, KWin and every X11 desktop keep the X11
// window.
TEST(OverlayRoute, LayerSurfaceOnlyWhereNothingElseStaysAbove)
{
    struct Case {
        bool keepsAbove, wayland, layerShell, layer;
    };
    const Case cases[] = {
        {false, true, true, true},    // labwc, sway
        {true, true, true, false},    // KWin: its window manager keeps X11 windows above
        {true, true, false, false},   // GNOME Shell
        {false, true, false, false},  // a compositor without the layer shell: X11 as before
        {false, false, true, false},  // no Wayland session: X11 without a window manager
        {true, false, false, false},  // openbox and the other X11 window managers
    };
    for (const Case& c : cases)
        EXPECT_EQ(qt::OverlayRoute::layerUnder(c.keepsAbove, c.wayland, c.layerShell), c.layer)
            << "keeps above " << c.keepsAbove << ", Wayland " << c.wayland << ", layer shell " << c.layerShell;
}

// A fault of the compositor's (the surface refused or closed, the connection or the output gone)
// takes the overlay to its X11 window for the rest of the run, once; and the layer follows "Stay
// on top" and whether the person works in the program.
TEST(OverlayRoute, AFaultLeavesTheLayerSurfaceForGood)
{
    qt::OverlayRoute route(true);
    EXPECT_EQ(route.window(), qt::OverlayRoute::Window::Layer);
    EXPECT_TRUE(route.fault());
    EXPECT_EQ(route.window(), qt::OverlayRoute::Window::X11);
    EXPECT_FALSE(route.fault()) << "a second fault changes nothing";
    EXPECT_EQ(route.window(), qt::OverlayRoute::Window::X11);
    qt::OverlayRoute x11(false);
    EXPECT_FALSE(x11.fault());
    EXPECT_EQ(x11.window(), qt::OverlayRoute::Window::X11);

    EXPECT_TRUE(qt::OverlayRoute::topLayer(true, false)) << "Stay on top: above another program's window";
    EXPECT_TRUE(qt::OverlayRoute::topLayer(true, true));
    EXPECT_TRUE(qt::OverlayRoute::topLayer(false, true)) << "above while the program is in use";
    EXPECT_FALSE(qt::OverlayRoute::topLayer(false, false)) << "below once another program's window is active";
}

}  // namespace

int main(int argc, char** argv)
{
    return behaviour::runTests(argc, argv, [](int count, char** args) {
        const char* const flag = "--without-tahoma";
        for (int i = 1; i < count; ++i) {
            if (std::strncmp(args[i], flag, std::strlen(flag)) != 0) continue;
            const char* family = args[i][std::strlen(flag)] == '=' ? args[i] + std::strlen(flag) + 1 : "";
            tahomaHidden = true;
            vcl::qt::testing::withoutTahoma(QString::fromUtf8(family));
        }
    });
}
