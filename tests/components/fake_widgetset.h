// A widgetset without windows: it keeps what the components push down, so that the component
// library, the layout reader and the forms' handlers can be checked without a display.
#pragma once

#include "vcl/widgetset.h"

#include <map>
#include <string>
#include <vector>

namespace fake {

struct Control {
    int left = 0, top = 0, width = 0, height = 0;
    bool enabled = true, visible = true;
    std::string text;
    vcl::TCursor cursor = vcl::TCursor::crDefault;
};

class FakeWidgetset : public vcl::Widgetset {
public:
    // Layout texts by form class; a class without an entry is read from the layouts folder.
    std::map<std::string, std::string> layouts;
    std::vector<std::string> errorBoxes;
    int quitCalls = 0;
    bool acceptColor = false;
    vcl::TColor colorToChoose{};
    vcl::TColor lastDialogStart{};
    char32_t separator = U'.';
    bool failNextBitmapSize = false;
    int fills = 0;  // every clear of a bitmap: one per redraw

    void initialize(int&, char**) override {}
    std::unique_ptr<vcl::NativeForm> createForm(vcl::TForm&, const vcl::FormParams& params) override;
    std::unique_ptr<vcl::NativeLabel> createLabel(vcl::TLabel&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeButton> createButton(vcl::TButton&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeCheckBox> createCheckBox(vcl::TCheckBox&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeScrollBar> createScrollBar(vcl::TScrollBar&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeComboBox> createComboBox(vcl::TComboBox&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativePanel> createPanel(vcl::TPanel&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeImage> createImage(vcl::TImage&, vcl::NativeForm&) override;
    std::unique_ptr<vcl::NativeBitmap> createBitmap(int width, int height) override;
    bool executeColorDialog(vcl::NativeForm*, vcl::TColor& color, std::array<vcl::TColor, 16>&) override;
    void runMessageLoop() override {}
    void quit() override { ++quitCalls; }
    void releaseCapture() override {}
    void showErrorBox(const std::string&, const std::string& message) override { errorBoxes.push_back(message); }
    char32_t decimalSeparator() override { return separator; }
    std::string applicationTitle() override { return "Trevasc"; }
    std::string layoutText(const std::string& formClass) override;
};

FakeWidgetset& instance();

}  // namespace fake
