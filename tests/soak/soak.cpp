// Random use of both windows, reproducible from a seed. Every action goes through the native
// path (behaviour::Driver), as in the behaviour tests, and after each one the soak checks what
// must always hold. Each run takes a seed of its own unless one is given, and prints it first; a
// failure names the seed and the action number, so that `run ACTIONS SEED` replays it exactly.
//
// Usage: soak [ACTIONS] [SEED]
#include "driver.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "geometry/geometry.h"
#include "vcl/application.h"

#include <gtest/gtest.h>  // the Windows driver reports unexpected dialogs as ad hoc failures

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The soak measures whether the program's memory grows, so AddressSanitizer's own bookkeeping
// must not grow with the number of actions:
// - its quarantine of freed memory (256 MB by default, to catch use after free) would fill with
//   the bitmaps of up to 64 MB that every resize frees; a small one still holds the most recent
//   frees of ordinary objects (the other tests keep the default);
// - the fast frame-pointer unwinder reads garbage frames in Qt and the C library, built without
//   frame pointers, so nearly every allocation stack was new and the store of stacks kept growing
//   (35 MB after 100,000 actions). The exact unwinder finds some 26,000 stacks in all, gives true
//   stacks in reports, and makes the run about two and a half times as slow.
// ASAN_OPTIONS still overrides these.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8:thread_local_quarantine_size_kb=64:fast_unwind_on_malloc=0";
}
#endif

using namespace vcl;
using behaviour::ScrollAction;

namespace {

// Resident memory of this process, in KiB: the peak so far, or the present figure.
long rssKiB(bool peak)
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return long((peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / 1024);
#else
    const std::string key = peak ? "VmHWM:" : "VmRSS:";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
#endif
}

long peakRssKiB() { return rssKiB(true); }

// splitmix64: the same sequence from a seed with every compiler and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }

private:
    std::uint64_t state_;
};

struct CheckFailed {
    std::string what;
};

#define SOAK_CHECK(cond, message)                                               \
    do {                                                                        \
        if (!(cond)) {                                                          \
            std::ostringstream soak_out_;                                       \
            soak_out_ << #cond << ": " << message;                              \
            throw CheckFailed{soak_out_.str()};                                 \
        }                                                                       \
    } while (0)

std::ostream& operator<<(std::ostream& out, TColor c)
{
    return out << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

std::ostream& operator<<(std::ostream& out, TPoint p) { return out << '(' << p.X << ',' << p.Y << ')'; }

// Distance from (px, py) to the segment from a to b.
double segmentDistance(double px, double py, TPoint a, TPoint b)
{
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

constexpr int kLargest = 4096;  // the largest client size tried, in each direction
constexpr int kLargeFirst = 3;  // resizes to the largest sizes right after the first showing
constexpr int kMostBeforeShowing = 20;  // random actions before the first "Show mask window", at most
const int kRadii[] = {50, 100, 200, 300, 400, 500, 600, 700};

// Values worked out by hand, checked whenever the soak's state meets one, beside the shared
// functions that the checks use everywhere else: a fault in those functions would otherwise be
// expected as well as made. The ends are those around the centre (152, 123) of the overlay's
// layout size, 305 x 246, and move with the centre.
constexpr TPoint kKnownCentre{152, 123};

struct KnownLabel {
    int position;
    const char* number;
};
const KnownLabel kKnownLabels[] = {{0, "0.0"}, {1, "0.1"}, {450, "45.0"}, {3600, "360.0"}};

struct KnownCentre {
    int width, height;
    TPoint centre;
};
const KnownCentre kKnownCentres[] = {{305, 246, {152, 123}}, {307, 247, {154, 124}}, {306, 245, {153, 122}}, {0, 0, {0, 0}}};

// One line: its end at its angle and the opposite end.
struct KnownLine {
    int position, radius;
    TPoint end, opposite;
};
const KnownLine kKnownLines[] = {
    {0, 300, {452, 123}, {-148, 123}},   {1, 300, {452, 124}, {-148, 122}},  {100, 300, {447, 175}, {-143, 71}},
    {450, 300, {364, 335}, {-60, -89}},  {900, 50, {152, 173}, {152, 73}},   {1800, 300, {-148, 123}, {452, 123}},
    {3500, 300, {447, 71}, {-143, 175}}, {3600, 300, {452, 123}, {-148, 123}},
};

// The middle line and the perpendicular line of two positions.
struct KnownBisectors {
    int position1, position2, radius;
    TPoint middle, middleOpposite, perpendicular, perpendicularOpposite;
};
const KnownBisectors kKnownBisectors[] = {
    {450, 0, 300, {429, 238}, {-125, 8}, {37, 400}, {267, -154}},
    {100, 3500, 300, {-148, 123}, {452, 123}, {152, -177}, {152, 423}},
    {0, 3600, 300, {-148, 123}, {452, 123}, {152, -177}, {152, 423}},
    {0, 0, 300, {452, 123}, {-148, 123}, {152, 423}, {152, -177}},
    {450, 450, 300, {364, 335}, {-60, -89}, {-60, 335}, {364, -89}},
    {0, 1800, 300, {152, 423}, {152, -177}, {-148, 123}, {452, 123}},
};

// How often the soak met each kind of known value: a kind never met checked nothing.
struct KnownMet {
    long labels = 0, centres = 0, lines = 0, bisectors = 0;
};

// What the soak expects, kept apart from the program's own state.
struct Model {
    bool ready = false;  // "Show mask window" was pressed
    bool shown = false;
    bool stayOnTop = false;
    int position[2] = {0, 0};
    int radiusItem = -1, thicknessItem = -1;
    TColor colour[2] = {clRed, clBlue};        // line colour, middle line colour
    TColor dialogColour[2] = {clBlack, clBlack};
    int left = 0, top = 0;                     // the overlay's place
    bool bitmapHasOuterSize = false;           // a resize gave the bitmap the window's outer size
    bool screenSized = false;                  // the windowing system capped the last size asked for
};

enum class Act {
    Scroll, DragThumb, PickRadius, PickThickness, Colour, Resize, PressLine, PressOther, Nudge,
    StayOnTop, CloseOverlay, ShowMask, MinimiseRestore
};

struct Weighted {
    Act act;
    int weight;
    const char* name;
};

const Weighted kActs[] = {
    {Act::Scroll, 30, "scroll"},          {Act::DragThumb, 1, "drag thumb"},
    {Act::PickRadius, 6, "pick radius"},  {Act::PickThickness, 6, "pick thickness"},
    {Act::Colour, 6, "colour dialog"},    {Act::Resize, 9, "resize overlay"},
    {Act::PressLine, 4, "press a line"},  {Act::PressOther, 2, "press another button"},
    {Act::Nudge, 10, "nudge"},            {Act::StayOnTop, 4, "stay on top"},
    {Act::CloseOverlay, 3, "close overlay"}, {Act::ShowMask, 5, "show mask window"},
    {Act::MinimiseRestore, 2, "minimise and restore"},
};

class Soak {
public:
    Soak(behaviour::Driver& driver, std::uint64_t seed)
        : d_(driver), rnd_(seed), waiting_(rnd_.below(kMostBeforeShowing + 1))
    {
    }

    void start()
    {
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(Frmmain);
        Application->CreateForm(FrmView);
        Frmmain->Show();
        d_.settle();
        m_.left = FrmView->Left();
        m_.top = FrmView->Top();
        checkAll();
    }

    // One random action and the checks after it.
    void step()
    {
        // A few actions on the waiting controls, then "Show mask window" unless one of them was.
        // The largest sizes come right after the first showing, one after another (two huge
        // bitmaps alive at once), so that peak memory after action 1,000 shows growth rather than
        // a first visit of the worst case.
        const Weighted& w = !m_.ready ? (waiting_-- > 0 ? choose() : kActs[11])
                            : largeLeft_ > 0 ? kActs[5]
                                             : choose();
        ++steps_;
        lastAction_ = w.name;
        detail_.clear();
        const auto started = std::chrono::steady_clock::now();
        act(w.act);
        checkAll();
        spent_[&w - kActs] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ++count_[&w - kActs];
    }

    const char* action() const { return lastAction_; }

    // Where the time went, by kind of action.
    void printTimes() const
    {
        std::printf("soak: time by action (count, seconds):");
        for (std::size_t i = 0; i < std::size(kActs); ++i)
            std::printf("%s %s %ld %.1f", i ? "," : "", kActs[i].name, count_[i], spent_[i]);
        std::printf("\n");
    }
    const std::string& detail() const { return detail_; }
    const KnownMet& knownMet() const { return met_; }

private:
    const Weighted& choose()
    {
        int total = 0;
        for (const Weighted& w : kActs) total += w.weight;
        int r = rnd_.below(total);
        for (const Weighted& w : kActs) {
            if (r < w.weight) return w;
            r -= w.weight;
        }
        return kActs[0];
    }

    void note(const std::string& s) { detail_ = s; }

    void act(Act a)
    {
        switch (a) {
        case Act::Scroll: scroll(); break;
        case Act::DragThumb: dragThumb(); break;
        case Act::PickRadius: pick(*Frmmain->ComboBoxRadius, 8, m_.radiusItem); break;
        case Act::PickThickness: pick(*Frmmain->ComboBoxTickness, 10, m_.thicknessItem); break;
        case Act::Colour: colour(); break;
        case Act::Resize: resize(); break;
        case Act::PressLine: pressLine(); break;
        case Act::PressOther: pressOther(); break;
        case Act::Nudge: nudge(); break;
        case Act::StayOnTop: stayOnTop(); break;
        case Act::CloseOverlay: closeOverlay(); break;
        case Act::ShowMask: showMask(); break;
        case Act::MinimiseRestore: minimiseRestore(); break;
        }
    }

    void scroll()
    {
        const int i = rnd_.below(2);
        TScrollBar& bar = i == 0 ? *Frmmain->ScrollBar1 : *Frmmain->ScrollBar2;
        int& pos = m_.position[i];
        struct Kind {
            ScrollAction action;
            int step;  // -1, +1; 0: Home, 2: End
        };
        static const Kind kinds[] = {
            {ScrollAction::ArrowLow, -1}, {ScrollAction::ArrowHigh, 1}, {ScrollAction::TrackLow, -1},
            {ScrollAction::TrackHigh, 1}, {ScrollAction::KeyLeft, -1},  {ScrollAction::KeyRight, 1},
            {ScrollAction::KeyUp, -1},    {ScrollAction::KeyDown, 1},   {ScrollAction::KeyPageUp, -1},
            {ScrollAction::KeyPageDown, 1}, {ScrollAction::KeyHome, 0}, {ScrollAction::KeyEnd, 2},
        };
        Kind k = kinds[rnd_.below(12)];
        // A track click needs track beside the thumb on that side: near the ends there is none.
        if ((k.action == ScrollAction::TrackLow && pos < 100) || (k.action == ScrollAction::TrackHigh && pos > 3500))
            k = {k.step < 0 ? ScrollAction::ArrowLow : ScrollAction::ArrowHigh, k.step};
        note("bar " + std::to_string(i + 1) + " kind " + std::to_string(int(k.action)) + " from " +
             std::to_string(pos));
        d_.scroll(bar, k.action);
        if (!m_.ready) return;
        pos = k.step == 0 ? 0 : k.step == 2 ? 3600 : std::clamp(pos + k.step, 0, 3600);
    }

    void dragThumb()
    {
        const int i = rnd_.below(2);
        TScrollBar& bar = i == 0 ? *Frmmain->ScrollBar1 : *Frmmain->ScrollBar2;
        // Mostly short drags near the thumb, sometimes all the way to an end or anywhere.
        const int kind = rnd_.below(10);
        const int target = kind == 0   ? (rnd_.percent(50) ? 0 : 3600)
                           : kind == 1 ? rnd_.between(0, 3600)
                                       : std::clamp(bar.Position() + rnd_.between(-300, 300), 0, 3600);
        note("bar " + std::to_string(i + 1) + " to " + std::to_string(target));
        d_.dragThumb(bar, target);
        if (!m_.ready) return;
        const int got = bar.Position();
        // The thumb's pixels reach every end exactly and the rest to within a pixel's worth.
        if (target == 0 || target == 3600)
            SOAK_CHECK(got == target, "thumb dragged to an end stopped at " << got);
        else
            SOAK_CHECK(std::abs(got - target) <= 30, "thumb dragged towards " << target << " stopped at " << got);
        m_.position[i] = got;
    }

    void pick(TComboBox& box, int count, int& item)
    {
        const int index = rnd_.below(count);
        note(box.Name + " item " + std::to_string(index));
        d_.pick(box, index);
        if (m_.ready) item = index;
    }

    TColor randomColour()
    {
        if (rnd_.percent(15)) return clGray;  // the key colour: those lines vanish
        if (rnd_.percent(10)) return rnd_.percent(50) ? m_.colour[0] : m_.colour[1];
        const auto v = rnd_.next();
        return TColor{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    }

    void colour()
    {
        const int i = rnd_.below(2);
        TPanel& panel = i == 0 ? *Frmmain->PanelColorLine1 : *Frmmain->PanelMiddleLine;
        const bool accept = rnd_.percent(60);
        const TColor c = randomColour();
        std::ostringstream s;
        s << panel.Name << (accept ? " accepted " : " cancelled ") << c;
        note(s.str());
        if (!m_.ready) {
            d_.click(panel);  // disabled: no dialog opens
            return;
        }
        d_.answerNextColorDialog(accept, c);
        d_.click(panel);
        SOAK_CHECK(d_.lastColorDialogStart() == m_.dialogColour[i],
                   "dialog opened at " << d_.lastColorDialogStart() << ", expected " << m_.dialogColour[i]);
        if (accept) m_.colour[i] = m_.dialogColour[i] = c;
    }

    void resize()
    {
        if (!m_.shown) return;  // the user sizes only a window that is shown
        int w = 0, h = 0;
        const int kind = largeLeft_-- > 0 ? 100 : rnd_.below(100);
        if (kind == 100) {
            w = h = kLargest - steps_ % 2;
        } else if (kind < 8) {
            w = h = 1;
        } else if (kind < 16) {
            w = rnd_.between(1, 400), h = 0;
        } else if (kind < 26) {
            w = rnd_.between(1, 40), h = rnd_.between(1, 40);
        } else if (kind < 93) {
            w = rnd_.between(50, 900), h = rnd_.between(50, 700);
        } else if (kind < 99) {
            w = rnd_.between(1000, 2560), h = rnd_.between(700, 1600);
        } else {
            w = rnd_.between(3000, kLargest), h = rnd_.between(2000, kLargest);
        }
        note(std::to_string(w) + " x " + std::to_string(h));
        const int oldW = FrmView->ClientWidth(), oldH = FrmView->ClientHeight();
        d_.resizeClient(*FrmView, w, h);
        // The windowing system has the last word at the extremes: it has a smallest window
        // (X11 has none of zero height; Windows keeps room for the caption's buttons), and a
        // window manager may keep a window within the screen.
        const int gotW = FrmView->ClientWidth(), gotH = FrmView->ClientHeight();
        auto given = [](int got, int want) {
            return got == want || (want < 200 && got > want && got <= 200) ||
                   (want > 1000 && got > 0 && got < want);
        };
        SOAK_CHECK(given(gotW, w) && given(gotH, h),
                   "client area " << FrmView->ClientWidth() << " x " << FrmView->ClientHeight() << " after sizing to "
                                  << w << " x " << h);
        if (gotW != oldW || gotH != oldH) m_.bitmapHasOuterSize = true;
        // A window manager that keeps a too large window within the screen may move it too.
        m_.screenSized = gotW != w || gotH != h;
        if (m_.screenSized) {
            m_.left = FrmView->Left();
            m_.top = FrmView->Top();
        }
    }

    // Left button on a drawn pixel: the start of a drag by a line.
    void pressLine()
    {
        if (!m_.ready) return;
        const TPoint c = Frmmain->CenterPoint();
        TImage& image = *FrmView->Image1;
        if (c.X >= image.Width() || c.Y >= image.Height() || m_.colour[1] == clGray) return;
        note("at " + std::to_string(c.X) + "," + std::to_string(c.Y));
        const TColor before = pixel(c.X, c.Y);
        const int w = image.Width(), h = image.Height();
        d_.press(image, TMouseButton::mbLeft, c.X, c.Y);
        // WMQUIRK(openbox under Wine): the move may fit a window held at the screen's size into
        // the screen: a smaller picture around a new centre, which checkScene checks.
        const bool fitted = m_.screenSized && image.Width() <= w && image.Height() <= h &&
                            (image.Width() != w || image.Height() != h);
        if (!fitted) SOAK_CHECK(pixel(c.X, c.Y) == before, "the press changed the picture");
    }

    void pressOther()
    {
        if (!m_.ready) return;
        TImage& image = *FrmView->Image1;
        if (image.Width() <= 0 || image.Height() <= 0) return;
        const int x = rnd_.below(image.Width()), y = rnd_.below(image.Height());
        const TMouseButton b = rnd_.percent(50) ? TMouseButton::mbRight : TMouseButton::mbMiddle;
        note("button " + std::to_string(int(b)) + " at " + std::to_string(x) + "," + std::to_string(y));
        const TColor before = pixel(x, y);
        d_.press(image, b, x, y);
        SOAK_CHECK(pixel(x, y) == before, "the press changed the picture");
    }

    void nudge()
    {
        const int which = rnd_.below(4);
        TButton* buttons[] = {Frmmain->ButtonUp, Frmmain->ButtonDown, Frmmain->ButtonLeft, Frmmain->ButtonRight};
        note(buttons[which]->Name + " from " + place());
        d_.click(*buttons[which]);
        if (!m_.ready) return;
        // WMQUIRK(openbox under Wine): a window that the window manager holds at the screen's size
        // stays where it keeps it; the one-pixel step is checked everywhere else.
        if (m_.screenSized) {
            m_.left = FrmView->Left();
            m_.top = FrmView->Top();
            return;
        }
        switch (which) {
        case 0: --m_.top; break;
        case 1: ++m_.top; break;
        case 2: --m_.left; break;
        case 3: ++m_.left; break;
        }
        acceptBroughtOnScreen();
    }

    void stayOnTop()
    {
        d_.click(*Frmmain->CheckBox1);
        m_.stayOnTop = !m_.stayOnTop;
    }

    void closeOverlay()
    {
        if (!m_.shown) return;
        d_.closeBox(*FrmView);
        m_.shown = false;
    }

    void showMask()
    {
        const bool first = !m_.ready, mapped = !m_.shown;
        note(std::string(mapped ? "hidden" : "shown") + " at " + place());
        d_.click(*Frmmain->Button1);
        m_.ready = m_.shown = true;
        m_.radiusItem = 3;
        m_.thicknessItem = 0;
        m_.position[0] = 450;
        // Only the first showing places the window (centred); later it keeps its place.
        if (first) {
            largeLeft_ = kLargeFirst;
            m_.left = FrmView->Left();
            m_.top = FrmView->Top();
        } else if (mapped) {
            acceptBroughtOnScreen(true);
        }
    }

    void minimiseRestore()
    {
        const bool hasPicture = FrmView->Image1->HasPicture();
        const TPoint c = Frmmain->CenterPoint();
        const int w = FrmView->ClientWidth(), h = FrmView->ClientHeight();
        const bool centreInside = hasPicture && c.X < w && c.Y < h;
        const TColor before = centreInside ? pixel(c.X, c.Y) : clBlack;
        note("overlay at " + place());
        d_.minimize(*Frmmain);
        d_.restore(*Frmmain);
        SOAK_CHECK(Frmmain->Visible(), "the control panel did not come back");
        acceptBroughtOnScreen();
        // The windowing system has the last word at the extremes: it has a smallest window
        // (X11 has none of zero height; Windows keeps room for the caption's buttons), and a
        // window manager may keep a window within the screen.
        const int gotW = FrmView->ClientWidth(), gotH = FrmView->ClientHeight();
        auto given = [](int got, int want) {
            return got == want || (want < 200 && got > want && got <= 200) ||
                   (want > 1000 && got > 0 && got < want);
        };
        SOAK_CHECK(given(gotW, w) && given(gotH, h),
                   "the overlay's size changed to " << FrmView->ClientWidth() << " x " << FrmView->ClientHeight());
        // A new size redraws around a new centre; checkScene checks that picture.
        if (centreInside && gotW == w && gotH == h) SOAK_CHECK(pixel(c.X, c.Y) == before, "the picture changed");
    }

    // After a nudge or a new mapping of the shown overlay, once the window manager has answered.
    // WMQUIRK(openbox under Wine): it may bring a window that lies past the screen's left or top
    // edge back onto the screen: accepted only in a direction in which the window lies off the
    // screen, only towards the screen and no further than its edge. Everywhere else the place
    // must be exact.
    // `showing`: the overlay was just mapped again, when the program itself brings a caption bar
    // out of reach back onto the screen, from past any edge.
    void acceptBroughtOnScreen(bool showing = false)
    {
        if (!m_.shown) return;
        waitForPlace();
        // Back towards the screen: from past its left or top edge up to that edge (openbox does
        // that too), or on a showing from past its right or bottom edge, not past the left or top.
        auto towardsEdge = [showing](int got, int want) {
            return got == want || (want < 0 && got > want && got <= 0) || (showing && want > 0 && got < want && got >= 0);
        };
        const int x = FrmView->Left(), y = FrmView->Top();
        if (towardsEdge(x, m_.left) && towardsEdge(y, m_.top)) {
            m_.left = x;
            m_.top = y;
        }
    }

    // The window manager answers a move or a mapping late, and Wine may report an older place
    // meanwhile: the place is read once it has held still for a while.
    void waitForPlace()
    {
        std::string last = place();
        for (int still = 0, round = 0; still < 10 && round < 100; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            d_.settle();
            const std::string now = place();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    TColor pixel(int x, int y) { return FrmView->Image1->Picture().Canvas().Pixel(x, y); }
    std::string place() { return std::to_string(FrmView->Left()) + "," + std::to_string(FrmView->Top()); }

    void checkAll()
    {
        SOAK_CHECK(!Application->Terminated(), "the program ended");
        SOAK_CHECK(Frmmain->Visible(), "the control panel is hidden");
        SOAK_CHECK(FrmView->Visible() == m_.shown, "overlay shown: " << FrmView->Visible());
        const TScrollBar* bars[] = {Frmmain->ScrollBar1, Frmmain->ScrollBar2};
        for (int i = 0; i < 2; ++i)
            SOAK_CHECK(bars[i]->Position() == m_.position[i],
                       "ScrollBar" << i + 1 << " at " << bars[i]->Position() << ", expected " << m_.position[i]);
        SOAK_CHECK(Frmmain->PanelColorLine1->Color() == m_.colour[0], "line colour " << Frmmain->PanelColorLine1->Color());
        SOAK_CHECK(Frmmain->PanelMiddleLine->Color() == m_.colour[1], "middle colour " << Frmmain->PanelMiddleLine->Color());
        SOAK_CHECK(Frmmain->CheckBox1->Checked() == m_.stayOnTop, "check box " << Frmmain->CheckBox1->Checked());
        SOAK_CHECK(d_.stayingOnTop(*Frmmain) == m_.stayOnTop, "control panel topmost: " << !m_.stayOnTop);
        SOAK_CHECK(d_.stayingOnTop(*FrmView) == m_.stayOnTop, "overlay topmost: " << !m_.stayOnTop);
        // WMQUIRK(openbox under Wine): it places a window held at the screen's size when it likes.
        if (m_.screenSized) {
            m_.left = FrmView->Left();
            m_.top = FrmView->Top();
        }
        SOAK_CHECK(FrmView->Left() == m_.left && FrmView->Top() == m_.top,
                   "overlay at " << FrmView->Left() << "," << FrmView->Top() << ", expected " << m_.left << ","
                                 << m_.top);
        SOAK_CHECK(Frmmain->ComboBoxRadius->ItemIndex() == m_.radiusItem,
                   "radius item " << Frmmain->ComboBoxRadius->ItemIndex());
        SOAK_CHECK(Frmmain->ComboBoxTickness->ItemIndex() == m_.thicknessItem,
                   "thickness item " << Frmmain->ComboBoxTickness->ItemIndex());
        const testing::TestResult& adHoc = testing::UnitTest::GetInstance()->ad_hoc_test_result();
        SOAK_CHECK(!adHoc.Failed(), "the driver reported: "
                                        << (adHoc.total_part_count() > 0
                                                ? adHoc.GetTestPartResult(adHoc.total_part_count() - 1).message()
                                                : ""));
        if (!m_.ready) {
            SOAK_CHECK(Frmmain->LabelLine1->Caption() == "Line 1 :", "label " << Frmmain->LabelLine1->Caption());
            SOAK_CHECK(Frmmain->LabelLine2->Caption() == "Line 2 :", "label " << Frmmain->LabelLine2->Caption());
            SOAK_CHECK(Frmmain->Rayon() == 0, "rayon " << Frmmain->Rayon());
            SOAK_CHECK(!FrmView->Image1->HasPicture(), "something was drawn before the first showing");
            for (const TControl* c : std::initializer_list<const TControl*>{
                     Frmmain->ScrollBar1, Frmmain->ScrollBar2, Frmmain->ComboBoxRadius, Frmmain->ComboBoxTickness,
                     Frmmain->PanelColorLine1, Frmmain->PanelMiddleLine, Frmmain->ButtonUp, Frmmain->ButtonDown,
                     Frmmain->ButtonLeft, Frmmain->ButtonRight})
                SOAK_CHECK(!c->Enabled(), c->Name << " enabled before the first showing");
            return;
        }
        checkScene();
    }

    void checkScene()
    {
        const int pos1 = Frmmain->ScrollBar1->Position(), pos2 = Frmmain->ScrollBar2->Position();
        const std::string l1 = geometry::angleLabel("Line 1 : ", pos1, U'.');
        const std::string l2 = geometry::angleLabel("Line 2 : ", pos2, U'.');
        SOAK_CHECK(Frmmain->LabelLine1->Caption() == l1, "'" << Frmmain->LabelLine1->Caption() << "' for " << pos1);
        SOAK_CHECK(Frmmain->LabelLine2->Caption() == l2, "'" << Frmmain->LabelLine2->Caption() << "' for " << pos2);
        checkKnownLabel("Line 1 : ", pos1, Frmmain->LabelLine1->Caption());
        checkKnownLabel("Line 2 : ", pos2, Frmmain->LabelLine2->Caption());

        const int rayon = Frmmain->Rayon();
        SOAK_CHECK(rayon == std::stoi(Frmmain->ComboBoxRadius->Text()) && rayon == kRadii[m_.radiusItem],
                   "rayon " << rayon << " with item '" << Frmmain->ComboBoxRadius->Text() << "'");
        TImage& image = *FrmView->Image1;
        TBitmap& bitmap = image.Picture();
        TCanvas& canvas = bitmap.Canvas();
        const int pen = canvas.Pen.Width;
        SOAK_CHECK(pen == std::stoi(Frmmain->ComboBoxTickness->Text()) && pen == m_.thicknessItem + 1,
                   "pen width " << pen << " with item '" << Frmmain->ComboBoxTickness->Text() << "'");

        const int w = image.Width(), h = image.Height();
        SOAK_CHECK(w == FrmView->ClientWidth() && h == FrmView->ClientHeight(),
                   "image " << w << " x " << h << " in a client area of " << FrmView->ClientWidth() << " x "
                            << FrmView->ClientHeight());
        const TPoint c = Frmmain->CenterPoint();
        SOAK_CHECK(c == geometry::imageCenter(w, h), "centre " << c << " for an image of " << w << " x " << h);
        for (const KnownCentre& k : kKnownCentres)
            if (k.width == w && k.height == h) {
                SOAK_CHECK(c == k.centre, "centre " << c << " for an image of " << w << " x " << h);
                ++met_.centres;
            }
        SOAK_CHECK(bitmap.Width() >= w && bitmap.Height() >= h,
                   "bitmap " << bitmap.Width() << " x " << bitmap.Height() << " under an image of " << w << " x " << h);
        if (m_.bitmapHasOuterSize)
            SOAK_CHECK(bitmap.Width() == FrmView->Width() && bitmap.Height() == FrmView->Height(),
                       "bitmap " << bitmap.Width() << " x " << bitmap.Height() << ", window " << FrmView->Width()
                                 << " x " << FrmView->Height());

        if (c.X < w && c.Y < h)
            SOAK_CHECK(canvas.Pixel(c.X, c.Y) == m_.colour[1],
                       "centre pixel " << canvas.Pixel(c.X, c.Y) << ", middle colour " << m_.colour[1]);

        // Pixels well away from all eight half-lines show the key colour.
        if (w <= 0 || h <= 0) return;
        const geometry::TLineScene s = geometry::lineScene(pos1, Frmmain->ScrollBar1->Max(), pos2,
                                                           Frmmain->ScrollBar2->Max(), rayon, c);
        checkKnownScene(pos1, pos2, rayon, c, s);
        const TPoint ends[] = {{s.x1, s.y1},           {s.x2, s.y2},           {s.c1, s.v1},
                               {s.c2, s.v2},           {s.midlex1, s.midley1}, {s.midlex2, s.midley2},
                               {s.midlec1, s.midlev1}, {s.midlec2, s.midlev2}};
        const double clearance = pen / 2.0 + 3;
        for (int k = 0; k < 24; ++k) {
            // The corners first, then anywhere.
            const int x = k < 4 ? (k & 1) * (w - 1) : rnd_.below(w);
            const int y = k < 4 ? (k >> 1) * (h - 1) : rnd_.below(h);
            double nearest = 1e300;
            for (const TPoint& e : ends) nearest = std::min(nearest, segmentDistance(x, y, c, e));
            if (nearest <= clearance) continue;
            SOAK_CHECK(canvas.Pixel(x, y) == clGray, "pixel (" << x << "," << y << ") is " << canvas.Pixel(x, y)
                                                               << ", " << nearest << " px from the nearest line");
        }
    }

    void checkKnownLabel(const std::string& prefix, int position, const std::string& caption)
    {
        for (const KnownLabel& k : kKnownLabels)
            if (k.position == position) {
                SOAK_CHECK(caption == prefix + k.number + "\u00b0", "'" << caption << "' for " << position);
                ++met_.labels;
            }
    }

    void checkKnownScene(int pos1, int pos2, int radius, TPoint c, const geometry::TLineScene& s)
    {
        // A known end, moved from the known centre to this picture's centre.
        auto expectEnd = [&](const char* what, TPoint got, TPoint known) {
            const TPoint moved{known.X - kKnownCentre.X + c.X, known.Y - kKnownCentre.Y + c.Y};
            SOAK_CHECK(got == moved, what << " at " << got << ", expected " << moved << " for positions " << pos1
                                          << ", " << pos2 << ", radius " << radius << ", centre " << c);
        };
        for (const KnownLine& k : kKnownLines) {
            if (k.radius != radius) continue;
            if (k.position == pos1) {
                expectEnd("line 1's end", {s.x1, s.y1}, k.end);
                expectEnd("line 1's opposite end", {s.x2, s.y2}, k.opposite);
                ++met_.lines;
            }
            if (k.position == pos2) {
                expectEnd("line 2's end", {s.c1, s.v1}, k.end);
                expectEnd("line 2's opposite end", {s.c2, s.v2}, k.opposite);
                ++met_.lines;
            }
        }
        for (const KnownBisectors& k : kKnownBisectors)
            if (k.position1 == pos1 && k.position2 == pos2 && k.radius == radius) {
                expectEnd("the middle line's end", {s.midlex1, s.midley1}, k.middle);
                expectEnd("the middle line's opposite end", {s.midlex2, s.midley2}, k.middleOpposite);
                expectEnd("the perpendicular line's end", {s.midlec1, s.midlev1}, k.perpendicular);
                expectEnd("the perpendicular line's opposite end", {s.midlec2, s.midlev2}, k.perpendicularOpposite);
                ++met_.bisectors;
            }
    }

    behaviour::Driver& d_;
    Random rnd_;
    int waiting_;        // actions left before the first showing
    int largeLeft_ = 0;  // resizes to the largest sizes still to come
    Model m_;
    long steps_ = 0;
    double spent_[std::size(kActs)] = {};
    long count_[std::size(kActs)] = {};
    KnownMet met_;
    const char* lastAction_ = "start";
    std::string detail_;
};

// Ends the run when one action takes far too long (a modal box nobody answers, a stuck loop).
std::atomic<long> gAction{0};
std::atomic<bool> gDone{false};

void watchdog(std::uint64_t seed, int seconds)
{
    long seen = -1;
    int still = 0;
    while (!gDone) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = gAction;
        still = now == seen ? still + 1 : 0;
        seen = now;
        if (still >= seconds) {
            std::fprintf(stderr, "soak: FAIL seed %llu action %ld: no progress for %d s (a modal window or a hang)\n",
                         static_cast<unsigned long long>(seed), now, seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}

// Whether the program's memory grows with use. Resident memory moves with the picture of the moment
// (up to 64 MB for the largest overlay), so what is compared is its floor over a stretch of actions,
// which always holds small pictures too: the floor of the stretch right after the warm-up against
// the floor of the last stretch. The warm-up fills the caches that fill once (fonts, the window
// system's own).
constexpr long kWarmUp = 1000;
constexpr long kStretch = 500;
// The most the floor may grow: the bound in KiB per 100,000 measured actions, and the least
// allowance, for page and heap granularity.
constexpr long kGrowthPer100000KiB = 2048;
constexpr long kLeastGrowthAllowanceKiB = 1024;
// Under AddressSanitizer the growth is printed, not checked: its store of allocation stacks still
// takes new stacks for thousands of actions (8 MB over 9,000 measured ones), and LeakSanitizer
// checks for leaks in that build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGrowthChecked = false;
#else
constexpr bool kGrowthChecked = true;
#endif

class MemoryGrowth {
public:
    explicit MemoryGrowth(long actions) : actions_(actions) {}
    bool measured() const { return actions_ >= kWarmUp + 2 * kStretch; }
    void afterAction(long action)
    {
        if (!measured() || action <= kWarmUp) return;
#ifdef __GLIBC__
        // Freed memory inside the heap stays resident until it is given back.
        malloc_trim(0);
#endif
        const long now = rssKiB(false);
        if (now < 0) throw CheckFailed{"the resident memory cannot be read"};
        if (action <= kWarmUp + kStretch) first_ = first_ < 0 ? now : std::min(first_, now);
        if (action > actions_ - kStretch) last_ = last_ < 0 ? now : std::min(last_, now);
    }
    long growthKiB() const { return last_ - first_; }
    long boundKiB() const
    {
        return std::max(kLeastGrowthAllowanceKiB, (actions_ - kWarmUp) * kGrowthPer100000KiB / 100000);
    }
    long firstFloorKiB() const { return first_; }
    long lastFloorKiB() const { return last_; }

private:
    long actions_;
    long first_ = -1, last_ = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    const long actions = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    // A seed of this run's own, unless one is given to replay a run.
    const std::uint64_t seed =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10)
                 : (std::uint64_t(std::random_device{}()) ^
                    std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count())) % 1000000000u;
    if (actions <= 0) {
        std::fprintf(stderr, "usage: soak [ACTIONS] [SEED]\n");
        return 2;
    }
    std::printf("soak: seed %llu (replay: tests/soak/run %ld %llu)\n", static_cast<unsigned long long>(seed), actions,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    vcl::InitializeWidgetset(argc, argv);
    auto driver = behaviour::makeDriver();
    driver->switchRegionalSettings("C");
    TApplication application;
    Application = &application;

    std::thread dog(watchdog, seed, 120);
    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::printf("soak: %ld actions\n", actions);
    std::fflush(stdout);

    int status = 0;
    long peakAfterWarmUp = -1;
    long peakReported = -1;
    long action = 0;
    Soak soak(*driver, seed);
    MemoryGrowth memory(actions);
    try {
        soak.start();
        const long progressEvery = std::max(1000L, actions / 10);
        for (action = 1; action <= actions; ++action) {
            gAction = action;
            soak.step();
            memory.afterAction(action);
            if (action == kWarmUp) peakAfterWarmUp = peakReported = peakRssKiB();
            // Where the peak rises after the warm-up, by a mebibyte or more: the action that did it.
            if (peakAfterWarmUp >= 0) {
                const long peak = peakRssKiB();
                if (peak - peakReported >= 1024) {
                    std::printf("soak: peak RSS %.1f MiB (+%.1f) by action %ld (%s%s%s), overlay %d x %d\n",
                                peak / 1024.0, (peak - peakReported) / 1024.0, action, soak.action(),
                                soak.detail().empty() ? "" : ", ", soak.detail().c_str(), FrmView->ClientWidth(),
                                FrmView->ClientHeight());
                    peakReported = peak;
                }
            }
            if (action % progressEvery == 0 || action == actions) {
                std::printf("soak: action %ld of %ld, %.0f s, peak RSS %.1f MiB, RSS now %.1f MiB\n", action, actions,
                            seconds(), peakRssKiB() / 1024.0, rssKiB(false) / 1024.0);
                std::fflush(stdout);
            }
        }
        action = actions;
        const KnownMet& met = soak.knownMet();
        SOAK_CHECK(met.labels > 0 && met.centres > 0 && met.lines > 0 && met.bisectors > 0,
                   "known values met: labels " << met.labels << ", centres " << met.centres << ", lines " << met.lines
                                               << ", middle and perpendicular lines " << met.bisectors);
        if (memory.measured() && kGrowthChecked)
            SOAK_CHECK(memory.growthKiB() <= memory.boundKiB(),
                       "resident memory grew by " << memory.growthKiB() << " KiB from after action " << kWarmUp
                                                  << " to the end, more than " << memory.boundKiB() << " KiB");
    } catch (const CheckFailed& f) {
        std::fprintf(stderr, "soak: FAIL seed %llu action %ld (%s%s%s): %s\n  replay: tests/soak/run %ld %llu\n",
                     static_cast<unsigned long long>(seed), action, soak.action(), soak.detail().empty() ? "" : ", ",
                     soak.detail().c_str(), f.what.c_str(), action, static_cast<unsigned long long>(seed));
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: FAIL seed %llu action %ld (%s): error %s\n  replay: tests/soak/run %ld %llu\n",
                     static_cast<unsigned long long>(seed), action, soak.action(), e.what(), action,
                     static_cast<unsigned long long>(seed));
        status = 1;
    }
    const long peakEnd = peakRssKiB();
    if (status == 0) {
        std::printf("soak: PASS %ld actions, seed %llu, %.1f s", actions, static_cast<unsigned long long>(seed),
                    seconds());
        if (peakAfterWarmUp >= 0)
            std::printf(", peak RSS %.1f MiB at action %ld, %.1f MiB at the end (+%.2f MiB)", peakAfterWarmUp / 1024.0, kWarmUp,
                        peakEnd / 1024.0, (peakEnd - peakAfterWarmUp) / 1024.0);
        else
            std::printf(", peak RSS %.1f MiB at the end", peakEnd / 1024.0);
        std::printf("\n");
        if (memory.measured())
            std::printf("soak: resident memory's floor %.1f MiB after the warm-up, %.1f MiB at the end: grew by %ld "
                        "KiB, bound %ld KiB (%ld KiB per 100,000 actions, at least %ld KiB)%s\n",
                        memory.firstFloorKiB() / 1024.0, memory.lastFloorKiB() / 1024.0, memory.growthKiB(),
                        memory.boundKiB(), kGrowthPer100000KiB, kLeastGrowthAllowanceKiB,
                        kGrowthChecked ? "" : ", not checked under AddressSanitizer");
        else
            std::printf("soak: memory growth not measured: it needs %ld actions\n", kWarmUp + 2 * kStretch);
        const KnownMet& met = soak.knownMet();
        std::printf("soak: known values met: labels %ld, centres %ld, lines %ld, middle and perpendicular lines %ld\n",
                    met.labels, met.centres, met.lines, met.bisectors);
        soak.printTimes();
    }
    std::fflush(stdout);
    gDone = true;
    dog.join();
    application.DestroyForms();
    Application = nullptr;
    Frmmain = nullptr;
    FrmView = nullptr;
    return status;
}
