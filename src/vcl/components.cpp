#include "vcl/components.h"

#include "vcl/application.h"
#include "vcl/layout.h"

#include <algorithm>

namespace vcl {

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent()
{
    DestroyComponents();
}

// Pops one at a time because a vector's own destructor promises no order. While a component is
// being destroyed, the siblings created before it still exist.
void TComponent::DestroyComponents()
{
    while (!owned_.empty()) owned_.pop_back();
}

// ---- TControl ----

TForm* TControl::ParentForm() const
{
    // The search starts at the owner and climbs, so a control owned by another control still finds
    // its form. The control constructors dereference the result, so they need a form somewhere in
    // that chain.
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* form = dynamic_cast<TForm*>(c)) return form;
    return nullptr;
}

NativeForm& TControl::ParentNative() const
{
    return *ParentForm()->Native();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    // A negative size becomes 0, so a width of -5 is stored and sent as 0; left and top may be
    // negative.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (Native()) Native()->setBounds(left_, top_, width_, height_);
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (Native()) Native()->setEnabled(enabled);
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    if (Native()) Native()->setVisible(visible);
}

void TControl::SetCaption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    if (Native()) Native()->setText(caption);
}

void TControl::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (Native()) Native()->setCursor(cursor);
}

void TControl::SetFont(const TFont& font)
{
    font_ = font;
    if (Native()) Native()->setFont(font);
}

// Only records the value. The control moves when the form next runs AlignControls, as it does on a
// resize.
void TControl::SetAlign(TAlign align)
{
    align_ = align;
}

// ---- Standard controls ----

TLabel::TLabel(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeLabel> TLabel::MakeNative(NativeForm& parent)
{
    return widgetset().createLabel(*this, parent);
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (Native()) Native()->setAutoSize(autoSize);
}

void TLabel::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    if (Native()) Native()->setWordWrap(wordWrap);
}

TButton::TButton(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeButton> TButton::MakeNative(NativeForm& parent)
{
    return widgetset().createButton(*this, parent);
}

void TButton::NativeClick()
{
    if (!Enabled() || !OnClick) return;
    RunHandler([&] { OnClick(this); });
}

TCheckBox::TCheckBox(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeCheckBox> TCheckBox::MakeNative(NativeForm& parent)
{
    return widgetset().createCheckBox(*this, parent);
}

void TCheckBox::SetChecked(bool checked)
{
    checked_ = checked;
    if (Native()) Native()->setChecked(checked);
}

void TCheckBox::NativeClick(bool checked)
{
    if (!Enabled()) return;
    // Stored before the event fires, so that a handler reading Checked sees the new state.
    checked_ = checked;
    if (OnClick) RunHandler([&] { OnClick(this); });
}

TScrollBar::TScrollBar(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeScrollBar> TScrollBar::MakeNative(NativeForm& parent)
{
    return widgetset().createScrollBar(*this, parent);
}

void TScrollBar::SetParams(int min, int max, int smallChange, int largeChange, int pageSize)
{
    min_ = min;
    max_ = std::max(min, max);
    smallChange_ = smallChange;
    largeChange_ = largeChange;
    pageSize_ = pageSize;
    position_ = std::clamp(position_, min_, max_);
    if (!Native()) return;
    Native()->setParams(min_, max_, smallChange_, largeChange_, pageSize_);
    Native()->setPosition(position_);
}

void TScrollBar::SetPosition(int position)
{
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    if (Native()) Native()->setPosition(position);
    if (OnChange) OnChange(this);
}

void TScrollBar::NativeScroll(int position)
{
    if (!Enabled()) return;
    // SetPosition clamps the value and fires OnChange unguarded; the wrapper here catches what
    // escapes from it.
    RunHandler([&] { SetPosition(position); });
}

TComboBox::TComboBox(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeComboBox> TComboBox::MakeNative(NativeForm& parent)
{
    return widgetset().createComboBox(*this, parent);
}

void TComboBox::SetItems(const std::vector<std::string>& items)
{
    items_ = items;
    itemIndex_ = -1;
    if (!Native()) return;
    Native()->setItems(items_);
    Native()->setItemIndex(-1);
}

void TComboBox::SetItemIndex(int index)
{
    itemIndex_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    if (Native()) Native()->setItemIndex(itemIndex_);
}

std::string TComboBox::Text() const
{
    return itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)] : std::string();
}

void TComboBox::SetDropDownCount(int count)
{
    dropDownCount_ = count;
    if (Native()) Native()->setDropDownCount(count);
}

void TComboBox::NativeSelect(int index)
{
    // An index outside the list is ignored and leaves the selection as it was. Choosing the
    // current item again still fires OnChange.
    if (!Enabled() || index < 0 || index >= static_cast<int>(items_.size())) return;
    itemIndex_ = index;
    if (OnChange) RunHandler([&] { OnChange(this); });
}

TPanel::TPanel(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativePanel> TPanel::MakeNative(NativeForm& parent)
{
    return widgetset().createPanel(*this, parent);
}

void TPanel::SetColor(TColor color)
{
    color_ = color;
    if (Native()) Native()->setColor(color);
}

void TPanel::NativeClick()
{
    if (Enabled() && OnClick) RunHandler([&] { OnClick(this); });
}

void TPanel::NativeMouseEnter()
{
    if (Enabled() && OnMouseEnter) RunHandler([&] { OnMouseEnter(this); });
}

void TPanel::NativeMouseLeave()
{
    if (Enabled() && OnMouseLeave) RunHandler([&] { OnMouseLeave(this); });
}

// ---- Image, bitmap and canvas ----

void TCanvas::FillRect(const TRect& rect)
{
    bitmap_.Native().fillRect(rect, Brush.Color);
    bitmap_.Changed();
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    bitmap_.Native().line(penPos_.X, penPos_.Y, x, y, Pen.Color, Pen.Width);
    // The pen ends where the line ends, so successive calls join up: MoveTo(0, 0), LineTo(10, 0),
    // LineTo(10, 5) draws two connected lines.
    penPos_ = {x, y};
    bitmap_.Changed();
}

TColor TCanvas::Pixel(int x, int y) const
{
    return bitmap_.Native().pixel(x, y);
}

TBitmap::TBitmap(TImage& image, int width, int height)
    : image_(image), native_(widgetset().createBitmap(width, height)), canvas_(*this)
{
}

void TBitmap::SetWidth(int width)
{
    if (width == Width()) return;
    // The size is held only by the native bitmap, so when this throws there is nothing to undo
    // here and no repaint is requested.
    native_->setSize(width, Height());
    Changed();
}

void TBitmap::SetHeight(int height)
{
    if (height == Height()) return;
    native_->setSize(Width(), height);
    Changed();
}

void TBitmap::Changed()
{
    image_.Native()->bitmapChanged();
}

TImage::TImage(TComponent* owner) : TNativeControl(owner) {}

std::unique_ptr<NativeImage> TImage::MakeNative(NativeForm& parent)
{
    return widgetset().createImage(*this, parent);
}

TImage::~TImage()
{
    if (Native()) Native()->setBitmap(nullptr);
}

TBitmap& TImage::Picture()
{
    if (!bitmap_) {
        // The size is taken once, at first use; a later SetBounds leaves the bitmap as it is.
        bitmap_ = std::make_unique<TBitmap>(*this, Width(), Height());
        Native()->setBitmap(&bitmap_->Native());
    }
    return *bitmap_;
}

void TImage::NativeMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Enabled() && OnMouseDown) RunHandler([&] { OnMouseDown(this, button, shift, x, y); });
}

// ---- Colour dialog ----

bool TColorDialog::Execute()
{
    auto* form = dynamic_cast<TForm*>(Owner());
    // The chooser works on a copy, so Color changes only when the user accepts.
    TColor chosen = Color;
    if (!widgetset().executeColorDialog(form ? form->Native() : nullptr, chosen, CustomColors))
        return false;
    Color = chosen;
    return true;
}

// ---- Form bindings ----

bool FormBindings::Bind(const std::string& name, TComponent* component) const
{
    auto it = fields_.find(name);
    // False covers both an unknown name and a component of the wrong type; HasField tells the two
    // apart.
    return it != fields_.end() && it->second(component);
}

std::vector<std::string> FormBindings::FieldNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : fields_) names.push_back(entry.first);
    return names;
}

// The result points into the map, or is null for an unknown name, and must not outlive the
// bindings.
const FormBindings::Handler* FormBindings::FindHandler(const std::string& name) const
{
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

// ---- TForm ----

TForm::TForm() : TComponent(nullptr) {}

// Left to the base destructor, the controls would be destroyed only after native_, since a class's
// members go before its base.
TForm::~TForm()
{
    // The controls' native windows are children of native_: they go first.
    DestroyComponents();
}

void TForm::LoadLayout(const std::string& formClass, TForm* owner)
{
    LayoutReader(*this, owner ? owner->Native() : nullptr).Apply(formClass, widgetset().layoutText(formClass));
}

// The size, position and visibility methods below dereference native_, so this has to run before
// them.
void TForm::CreateNative(const FormParams& params)
{
    caption_ = params.caption;
    transparentColorValue_ = params.transparentColorValue;
    native_ = widgetset().createForm(*this, params);
}

int TForm::ClientWidth() const { return native_->clientWidth(); }
int TForm::ClientHeight() const { return native_->clientHeight(); }
int TForm::Left() const { return native_->outerLeft(); }
int TForm::Top() const { return native_->outerTop(); }
int TForm::Width() const { return native_->outerWidth(); }
int TForm::Height() const { return native_->outerHeight(); }
bool TForm::Visible() const { return native_->isShown(); }

void TForm::SetLeft(int left) { native_->setOuterPos(left, Top()); }
void TForm::SetTop(int top) { native_->setOuterPos(Left(), top); }

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    native_->setStayOnTop(style == TFormStyle::fsStayOnTop);
}

void TForm::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    native_->setCursor(cursor);
}

void TForm::Show() { native_->show(); }
void TForm::Hide() { native_->hide(); }

void TForm::Close()
{
    // The main form is the first one created. Without an application object any form just hides.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::DragMove() { native_->startSystemMove(); }

void TForm::AlignControls()
{
    // Each alClient control gets the whole client area, so several of them overlap; other
    // alignments are left alone.
    for (TControl* control : controls_)
        if (control->Align() == TAlign::alClient)
            control->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TForm::NativeResized()
{
    // Runs before OnResize so that the handler finds the aligned controls at their new size.
    AlignControls();
    if (OnResize) RunHandler([&] { OnResize(this); });
}

void TForm::NativeCloseRequested()
{
    RunHandler([&] { Close(); });
}

// ---- Properties of a native control just made ----

// The kind's own properties first, then the common ones.
void ApplyProperties(NativeControl& native, const TControl& control)
{
    native.setFont(control.Font());
    native.setBounds(control.Left(), control.Top(), control.Width(), control.Height());
    native.setText(control.Caption());
    native.setEnabled(control.Enabled());
    native.setVisible(control.Visible());
    native.setCursor(control.Cursor());
}

void ApplyProperties(NativeLabel& native, const TLabel& label)
{
    native.setWordWrap(label.WordWrap());
    native.setAutoSize(label.AutoSize());
    ApplyProperties(static_cast<NativeControl&>(native), label);
}

void ApplyProperties(NativeCheckBox& native, const TCheckBox& box)
{
    native.setChecked(box.Checked());
    ApplyProperties(static_cast<NativeControl&>(native), box);
}

void ApplyProperties(NativeScrollBar& native, const TScrollBar& bar)
{
    native.setParams(bar.Min(), bar.Max(), bar.SmallChange(), bar.LargeChange(), bar.PageSize());
    native.setPosition(bar.Position());
    ApplyProperties(static_cast<NativeControl&>(native), bar);
}

void ApplyProperties(NativeComboBox& native, const TComboBox& box)
{
    native.setItems(box.Items());
    native.setDropDownCount(box.DropDownCount());
    native.setItemIndex(box.ItemIndex());
    ApplyProperties(static_cast<NativeControl&>(native), box);
}

void ApplyProperties(NativePanel& native, const TPanel& panel)
{
    native.setColor(panel.Color());
    ApplyProperties(static_cast<NativeControl&>(native), panel);
}

void ReleaseCapture()
{
    widgetset().releaseCapture();
}

}  // namespace vcl
