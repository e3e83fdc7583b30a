// The component library: the program's own small set of components. A component keeps its
// properties and events and reaches its native counterpart only through widgetset.h.
//
// Entry points named Native* are called by the widgetset when the user acts on a native
// control. They fire the component's event inside the application's default error handling, so
// an error that escapes a handler is reported and the event loop goes on. Setters called by
// code fire events directly (an error then travels up to the handler that called them).
#pragma once

#include "vcl/types.h"
#include "vcl/widgetset.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vcl {

class TForm;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    // Components owned by this one, in creation order. They are destroyed with it, last first.
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return owned_; }

    template <class T, class... Args>
    T* Create(Args&&... args)
    {
        auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = child.get();
        owned_.push_back(std::move(child));
        return raw;
    }

protected:
    // Destroys the owned components, the last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<std::unique_ptr<TComponent>> owned_;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner) : TComponent(owner) {}

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    // Place in the keyboard order of the form; -1: not in it.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    TForm* ParentForm() const;
    virtual NativeControl* Native() const = 0;
    // Makes the native control as the component is now, once its properties are set: the
    // widgetset makes it in place with its text, so that nothing is placed or told twice.
    virtual void CreateNative() = 0;

protected:
    NativeForm& ParentNative() const;  // the native window of the parent form

private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true, visible_ = true;
    std::string caption_;
    TCursor cursor_ = TCursor::crDefault;
    TFont font_;
    TAlign align_ = TAlign::alNone;
    int tabOrder_ = -1;
};

// A control whose native counterpart is of type N, made by the widgetset for its parent form.
// Until CreateNative the component only keeps its properties.
template <class N>
class TNativeControl : public TControl {
public:
    using TControl::TControl;
    N* Native() const override { return native_.get(); }
    void CreateNative() override { native_ = MakeNative(ParentNative()); }

protected:
    virtual std::unique_ptr<N> MakeNative(NativeForm& parent) = 0;

private:
    std::unique_ptr<N> native_;
};

class TLabel : public TNativeControl<NativeLabel> {
public:
    explicit TLabel(TComponent* owner);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

protected:
    std::unique_ptr<NativeLabel> MakeNative(NativeForm& parent) override;

private:
    bool autoSize_ = true;
    bool wordWrap_ = false;
};

class TButton : public TNativeControl<NativeButton> {
public:
    explicit TButton(TComponent* owner);
    TNotifyEvent OnClick;
    void NativeClick();

protected:
    std::unique_ptr<NativeButton> MakeNative(NativeForm& parent) override;
};

class TCheckBox : public TNativeControl<NativeCheckBox> {
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);  // by code: no event
    TNotifyEvent OnClick;
    void NativeClick(bool checked);

protected:
    std::unique_ptr<NativeCheckBox> MakeNative(NativeForm& parent) override;

private:
    bool checked_ = false;
};

class TScrollBar : public TNativeControl<NativeScrollBar> {
public:
    explicit TScrollBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    int PageSize() const { return pageSize_; }
    void SetParams(int min, int max, int smallChange, int largeChange, int pageSize);
    // Clamped to Min..Max. Fires OnChange when, and only when, the position really changes.
    void SetPosition(int position);
    TNotifyEvent OnChange;
    void NativeScroll(int position);

protected:
    std::unique_ptr<NativeScrollBar> MakeNative(NativeForm& parent) override;

private:
    int min_ = 0, max_ = 100, position_ = 0, smallChange_ = 1, largeChange_ = 1, pageSize_ = 0;
};

class TComboBox : public TNativeControl<NativeComboBox> {
public:
    explicit TComboBox(TComponent* owner);
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // by code: no event
    // The selected item's text, or "" without a selection.
    std::string Text() const;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);
    TNotifyEvent OnChange;
    void NativeSelect(int index);

protected:
    std::unique_ptr<NativeComboBox> MakeNative(NativeForm& parent) override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int dropDownCount_ = 8;
};

class TPanel : public TNativeControl<NativePanel> {
public:
    explicit TPanel(TComponent* owner);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    void NativeClick();
    void NativeMouseEnter();
    void NativeMouseLeave();

protected:
    std::unique_ptr<NativePanel> MakeNative(NativeForm& parent) override;

private:
    TColor color_{};
};

class TImage;
class TBitmap;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

// Drawing on a bitmap. Every fill and every line marks the image that shows it for repainting.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TPen Pen;
    TBrush Brush;
    TPoint PenPos() const { return penPos_; }
    void FillRect(const TRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TColor Pixel(int x, int y) const;

private:
    TBitmap& bitmap_;
    TPoint penPos_{0, 0};
};

class TBitmap {
public:
    TBitmap(TImage& image, int width, int height);
    int Width() const { return native_->width(); }
    int Height() const { return native_->height(); }
    // Each resizes on its own; throws EOutOfResources and keeps the old size on failure.
    void SetWidth(int width);
    void SetHeight(int height);
    TCanvas& Canvas() { return canvas_; }
    NativeBitmap& Native() { return *native_; }
    void Changed();

private:
    TImage& image_;
    std::unique_ptr<NativeBitmap> native_;
    TCanvas canvas_;
};

class TImage : public TNativeControl<NativeImage> {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    bool HasPicture() const { return bitmap_ != nullptr; }
    // The picture's bitmap: made at the control's Width x Height on first use.
    TBitmap& Picture();
    // The image surface: the canvas of Picture().
    TCanvas& Canvas() { return Picture().Canvas(); }
    TMouseEvent OnMouseDown;
    void NativeMouseDown(TMouseButton button, TShiftState shift, int x, int y);

protected:
    std::unique_ptr<NativeImage> MakeNative(NativeForm& parent) override;

private:
    std::unique_ptr<TBitmap> bitmap_;
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
    TColor Color = clBlack;
    std::array<TColor, 16> CustomColors{
        clWhite, clWhite, clWhite, clWhite, clWhite, clWhite, clWhite, clWhite,
        clWhite, clWhite, clWhite, clWhite, clWhite, clWhite, clWhite, clWhite};
    // Opens the chooser at Color, modal and owned by the form that owns this dialog.
    // Accepting sets Color and returns true; cancelling changes nothing and returns false.
    bool Execute();
};

// What a form class offers its layout: the fields that receive the components and the handlers
// that events are bound to, both by name.
class FormBindings {
public:
    using Handler = std::variant<TNotifyEvent, TMouseEvent>;

    template <class T>
    void Field(const std::string& name, T*& field)
    {
        fields_[name] = [&field](TComponent* c) {
            T* typed = dynamic_cast<T*>(c);
            if (typed) field = typed;
            return typed != nullptr;
        };
    }
    void Handle(const std::string& name, TNotifyEvent handler) { handlers_[name] = std::move(handler); }
    void Handle(const std::string& name, TMouseEvent handler) { handlers_[name] = std::move(handler); }

    // Stores the component in the field of its name; false when there is no such field of that type.
    bool Bind(const std::string& name, TComponent* component) const;
    bool HasField(const std::string& name) const { return fields_.count(name) != 0; }
    std::vector<std::string> FieldNames() const;
    const Handler* FindHandler(const std::string& name) const;

private:
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::map<std::string, Handler> handlers_;
};

class TForm : public TComponent {
public:
    TForm();
    ~TForm() override;

    // Builds the window from the stored layout of `formClass`, owned by the window of `owner`
    // when one is given. Throws ELayoutError.
    void LoadLayout(const std::string& formClass, TForm* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    int ClientWidth() const;
    int ClientHeight() const;
    // Outer position and size.
    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    int Width() const;
    int Height() const;

    // The colour that the window shows see-through when its layout keys one (its colour key).
    TColor TransparentColorValue() const { return transparentColorValue_; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    bool Visible() const;

    void Show();
    void Hide();
    // The main form ends the program; any other form hides.
    void Close();
    // The windowing system's interactive move (as by the caption bar).
    void DragMove();

    TNotifyEvent OnResize;

    NativeForm* Native() const { return native_.get(); }
    const std::vector<TControl*>& Controls() const { return controls_; }

    // Widgetset entry points.
    void NativeResized();
    void NativeCloseRequested();

protected:
    virtual void DeclareBindings(FormBindings& bindings) = 0;

private:
    friend class LayoutReader;
    void CreateNative(const FormParams& params);
    void AddControl(TControl* control) { controls_.push_back(control); }
    void AlignControls();

    std::unique_ptr<NativeForm> native_;
    std::string caption_;
    TColor transparentColorValue_{};
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    TCursor cursor_ = TCursor::crDefault;
    std::vector<TControl*> controls_;
};

// For a widgetset whose setters cost nothing before the window shows: gives a native control
// just made every property of its component, as Widgetset::create* must.
void ApplyProperties(NativeControl& native, const TControl& control);
void ApplyProperties(NativeLabel& native, const TLabel& label);
void ApplyProperties(NativeCheckBox& native, const TCheckBox& box);
void ApplyProperties(NativeScrollBar& native, const TScrollBar& bar);
void ApplyProperties(NativeComboBox& native, const TComboBox& box);
void ApplyProperties(NativePanel& native, const TPanel& panel);
template <class Native, class Component>
std::unique_ptr<Native> WithProperties(std::unique_ptr<Native> native, const Component& component)
{
    ApplyProperties(*native, component);
    return native;
}

// Releases a mouse capture held by any control of the program.
void ReleaseCapture();

}  // namespace vcl
