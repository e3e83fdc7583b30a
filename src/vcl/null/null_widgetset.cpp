#include "vcl/null/null_widgetset.h"

#include "vcl/placement.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace vcl::null {

namespace {

// Pixels in a plain array. Fills paint; lines leave no pixels here (how a line is rasterised is
// each native widgetset's, and checked there).
class NullBitmap final : public NativeBitmap {
public:
    // Starts from the 0 by 0 size of the member initialisers, so setSize finds no old pixels to
    // keep.
    NullBitmap(NullWidgetset& widgetset, int width, int height) : widgetset_(widgetset) { setSize(width, height); }
    void setSize(int width, int height) override
    {
        // Tested before anything changes, so a failed resize leaves the old size and pixels in
        // place. Each call uses up one of the requested failures.
        if (widgetset_.allocationFails()) throw EOutOfResources("Out of system resources");
        // Negative sizes become 0; cast to size_t they would ask for an enormous array.
        width = std::max(width, 0), height = std::max(height, 0);
        // New pixels are white; those inside both sizes are kept.
        std::vector<TColor> resized(std::size_t(width) * std::size_t(height), clWhite);
        // Copies row by row because the row length changes. From 3x2 to 2x4, two pixels of each
        // old row are kept, row 1 moves from index 3 to index 2, and rows 2 and 3 stay white.
        for (int y = 0; y < std::min(height, height_); ++y)
            std::copy_n(pixels_.begin() + std::ptrdiff_t(y) * width_, std::min(width, width_),
                        resized.begin() + std::ptrdiff_t(y) * width);
        pixels_ = std::move(resized);
        width_ = width, height_ = height;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void fillRect(const TRect& r, TColor color) override
    {
        // Counts the call even when the rectangle lies wholly outside the bitmap.
        ++widgetset_.fills;
        // Right and Bottom are exclusive and the rectangle is clipped: Left -1 and Right 2 paint
        // columns 0 and 1.
        for (int y = std::max(0, r.Top); y < std::min(height_, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(width_, r.Right); ++x)
                pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = color;
    }
    void line(int, int, int, int, TColor, int) override {}
    TColor pixel(int x, int y) const override
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return clBlack;
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }

private:
    NullWidgetset& widgetset_;
    int width_ = 0, height_ = 0;
    std::vector<TColor> pixels_;
};

// The cast is to a reference, so a native of another class throws std::bad_cast.
template <class Null, class Component>
Null& nullNative(Component& component)
{
    return dynamic_cast<Null&>(*component.Native());
}

}  // namespace

NullForm::NullForm(TForm& form, const FormParams& params)
    : clientW(params.clientWidth), clientH(params.clientHeight), form_(form), position_(params.position)
{
}

void NullForm::show()
{
    // Only a hidden form is placed; showing a visible one again leaves it where it is. hide leaves
    // everShown set, so `first` is true just once per form.
    if (!shown) {
        FormShowing showing;
        showing.first = !everShown;
        showing.position = position_;
        showing.outerTopLeft = TPoint{left, top};
        // The outer size includes the frame: a client area of 300x200 gives 308x226.
        showing.outerWidth = outerWidth();
        showing.outerHeight = outerHeight();
        showing.activeMonitor = showing.activeWorkArea = showing.formMonitor = Screen;
        showing.captionHeight = CaptionHeight;
        showing.workAreas = {Screen};
        // Without a result, the form keeps its present position.
        if (const std::optional<TPoint> at = PlaceOnShowing(showing)) left = at->X, top = at->Y;
    }
    shown = everShown = true;
}

void NullForm::resizeClient(int width, int height)
{
    // The size is stored before the form is told, so a handler that asks for the client size gets
    // the new one.
    clientW = width, clientH = height;
    form_.NativeResized();
}

std::unique_ptr<NativeForm> NullWidgetset::createForm(TForm& form, const FormParams& params)
{
    return std::make_unique<NullForm>(form, params);
}
std::unique_ptr<NativeLabel> NullWidgetset::createLabel(TLabel& label, NativeForm&)
{
    return WithProperties(std::make_unique<NullLabel>(), label);
}
std::unique_ptr<NativeButton> NullWidgetset::createButton(TButton& button, NativeForm&)
{
    return WithProperties(std::make_unique<NullButton>(button), button);
}
std::unique_ptr<NativeCheckBox> NullWidgetset::createCheckBox(TCheckBox& box, NativeForm&)
{
    return WithProperties(std::make_unique<NullCheckBox>(box), box);
}
std::unique_ptr<NativeScrollBar> NullWidgetset::createScrollBar(TScrollBar& bar, NativeForm&)
{
    return WithProperties(std::make_unique<NullScrollBar>(bar), bar);
}
std::unique_ptr<NativeComboBox> NullWidgetset::createComboBox(TComboBox& box, NativeForm&)
{
    return WithProperties(std::make_unique<NullComboBox>(box), box);
}
std::unique_ptr<NativePanel> NullWidgetset::createPanel(TPanel& panel, NativeForm&)
{
    return WithProperties(std::make_unique<NullPanel>(panel), panel);
}
std::unique_ptr<NativeImage> NullWidgetset::createImage(TImage& image, NativeForm&)
{
    return WithProperties(std::make_unique<NullImage>(image), image);
}
std::unique_ptr<NativeBitmap> NullWidgetset::createBitmap(int width, int height)
{
    return std::make_unique<NullBitmap>(*this, width, height);
}

bool NullWidgetset::executeColorDialog(NativeForm*, TColor& color, std::array<TColor, 16>&)
{
    // Saved before `color` may be overwritten, so the colour the dialog was opened with can still
    // be checked. On cancel, `color` is left unchanged.
    lastDialogStart = color;
    if (acceptColor) color = colorToChoose;
    return acceptColor;
}

void NullWidgetset::showErrorBox(const std::string&, const std::string& message)
{
    errorBoxes.push_back(message);
}

std::string NullWidgetset::layoutText(const std::string& formClass)
{
    // An entry in `layouts` wins over the file of the same class, so a test can supply its own
    // text without touching layoutDir.
    if (auto it = layouts.find(formClass); it != layouts.end()) return it->second;
    std::ifstream in(layoutDir + "/" + formClass + ".json");
    if (!in) throw ELayoutError("No stored layout for the window class " + formClass);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

NullWidgetset& instance()
{
    // Created on the first call and shared by all later ones, so settings and counters carry over
    // until someone resets them.
    static NullWidgetset widgetset;
    return widgetset;
}

NullLabel& nativeOf(TLabel& label) { return nullNative<NullLabel>(label); }
NullButton& nativeOf(TButton& button) { return nullNative<NullButton>(button); }
NullCheckBox& nativeOf(TCheckBox& box) { return nullNative<NullCheckBox>(box); }
NullScrollBar& nativeOf(TScrollBar& bar) { return nullNative<NullScrollBar>(bar); }
NullComboBox& nativeOf(TComboBox& box) { return nullNative<NullComboBox>(box); }
NullPanel& nativeOf(TPanel& panel) { return nullNative<NullPanel>(panel); }
NullImage& nativeOf(TImage& image) { return nullNative<NullImage>(image); }
NullForm& nativeOf(TForm& form) { return nullNative<NullForm>(form); }

}  // namespace vcl::null

namespace vcl {

// This definition is what selects the null widgetset: a program can link only one definition of
// vcl::widgetset().
Widgetset& widgetset()
{
    return null::instance();
}

}  // namespace vcl
