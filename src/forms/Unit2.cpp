/*
 * Turns the control panel's settings into the picture on the overlay. A handler stores one
 * setting, in a member, in a control or in the image's pen, and then calls ScrollBar1Change, which
 * rebuilds the whole picture from what is stored. Button1Click must run first to give the radius,
 * centre and pen width their starting values and to hook the overlay's resize event. The handlers
 * reach the overlay through the global FrmView, so both forms have to exist before a redraw.
 */
#include "forms/Unit2.h"

#include "forms/Unit1.h"
#include "geometry/geometry.h"
#include "vcl/application.h"

#include <string>

using namespace vcl;

TFrmmain* Frmmain = nullptr;

void TFrmmain::DeclareBindings(FormBindings& b)
{
    // The names are plain strings, so the compiler cannot notice one that no longer matches after
    // a member is renamed.
    b.Field("ScrollBar1", ScrollBar1);
    b.Field("Button1", Button1);
    b.Field("Button2", Button2);
    b.Field("ComboBoxRadius", ComboBoxRadius);
    b.Field("Label2", Label2);
    b.Field("ScrollBar2", ScrollBar2);
    b.Field("LabelLine1", LabelLine1);
    b.Field("LabelLine2", LabelLine2);
    b.Field("Label6", Label6);
    b.Field("ComboBoxTickness", ComboBoxTickness);
    b.Field("Button3", Button3);
    b.Field("color", color);
    b.Field("ColorDialog1", ColorDialog1);
    b.Field("PanelColorLine1", PanelColorLine1);
    b.Field("PanelMiddleLine", PanelMiddleLine);
    b.Field("ColorDialog3", ColorDialog3);
    b.Field("CheckBox1", CheckBox1);
    b.Field("ButtonUp", ButtonUp);
    b.Field("ButtonDown", ButtonDown);
    b.Field("ButtonRight", ButtonRight);
    b.Field("ButtonLeft", ButtonLeft);
    b.Field("Label1", Label1);

    // MyFormOnResize is absent because Button1Click attaches it. ScrollBar2 has no handler of its
    // own here; ScrollBar1Change reads both bars and so can serve either.
    const std::pair<const char*, void (TFrmmain::*)(TObject*)> handlers[] = {
        {"ScrollBar1Change", &TFrmmain::ScrollBar1Change},
        {"Button1Click", &TFrmmain::Button1Click},
        {"Button2Click", &TFrmmain::Button2Click},
        {"Button3Click", &TFrmmain::Button3Click},
        {"ComboBoxRadiusChange", &TFrmmain::ComboBoxRadiusChange},
        {"ComboBoxTicknessChange", &TFrmmain::ComboBoxTicknessChange},
        {"PanelColorLine1Click", &TFrmmain::PanelColorLine1Click},
        {"PanelMiddleLineClick", &TFrmmain::PanelMiddleLineClick},
        {"PanelColorLine1MouseEnter", &TFrmmain::PanelColorLine1MouseEnter},
        {"PanelColorLine1MouseLeave", &TFrmmain::PanelColorLine1MouseLeave},
        {"PanelMiddleLineMouseEnter", &TFrmmain::PanelMiddleLineMouseEnter},
        {"PanelMiddleLineMouseLeave", &TFrmmain::PanelMiddleLineMouseLeave},
        {"CheckBox1Click", &TFrmmain::CheckBox1Click},
        {"ButtonUpClick", &TFrmmain::ButtonUpClick},
        {"ButtonDownClick", &TFrmmain::ButtonDownClick},
        {"ButtonRightClick", &TFrmmain::ButtonRightClick},
        {"ButtonLeftClick", &TFrmmain::ButtonLeftClick},
    };
    // Each closure copies the member pointer, so it stays valid after this local table is gone; it
    // also holds this, so the form must outlive its handlers.
    for (const auto& [name, method] : handlers)
        b.Handle(name, TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); }));
}

// ---- The redraw ----

void TFrmmain::invalidate(int w, int h, TCanvas& c)
{
    // The overlay's see-through colour, as its layout gives it.
    c.Brush.Color = FrmView->TransparentColorValue();
    c.FillRect(TRect{0, 0, w, h});
}

// Ignores its sender, which lets the other handlers call it directly with theirs.
void TFrmmain::ScrollBar1Change(TObject*)
{
    TImage& image = *FrmView->Image1;
    TCanvas& surface = image.Canvas();
    const geometry::TLineScene s =
        geometry::lineScene(ScrollBar1->Position(), ScrollBar1->Max(), ScrollBar2->Position(),
                            ScrollBar2->Max(), rayon, centerPoint);
    // Each half-line runs outwards from the centre.
    auto stroke = [&](int x, int y) {
        // LineTo starts at the pen position, which the previous stroke left at its outer end, so
        // each stroke returns to the centre first.
        surface.MoveTo(centerPoint.X, centerPoint.Y);
        surface.LineTo(x, y);
    };

    // Clearing comes first, or the lines of the previous positions would remain beside the new
    // ones.
    invalidate(image.Width(), image.Height(), surface);
    surface.Pen.Color = PanelColorLine1->Color();
    stroke(s.x1, s.y1);
    stroke(s.x2, s.y2);
    surface.Pen.Color = PanelColorLine1->Color();  // line 2 shares the line colour
    stroke(s.c1, s.v1);
    stroke(s.c2, s.v2);
    // Drawn last, so the middle cross covers the other lines where they overlap. With both lines
    // at the same angle it hides them completely.
    surface.Pen.Color = PanelMiddleLine->Color();
    stroke(s.midlex1, s.midley1);
    stroke(s.midlex2, s.midley2);
    stroke(s.midlec1, s.midlev1);
    stroke(s.midlec2, s.midlev2);

    const char32_t separator = DecimalSeparator();
    // The label shows position / 10, while the line is drawn at position / (Max / 360). The two
    // agree throughout only when Max is 3600: position 450 then reads 45.0 and is drawn at 45
    // degrees.
    LabelLine1->SetCaption(geometry::angleLabel("Line 1 : ", ScrollBar1->Position(), separator));
    LabelLine2->SetCaption(geometry::angleLabel("Line 2 : ", ScrollBar2->Position(), separator));
}

// ---- The overlay's resize reaction ----

void TFrmmain::MyFormOnResize(TObject* Sender)
{
    TImage& image = *FrmView->Image1;
    centerPoint = geometry::imageCenter(image.Width(), image.Height());
    // The bitmap takes the window's outer size; only the control's area is ever cleared or seen.
    image.Picture().SetWidth(FrmView->Width());
    image.Picture().SetHeight(FrmView->Height());
    // Runs last because the strokes need the new centre and the resized bitmap.
    ScrollBar1Change(Sender);
}

// ---- Control panel handlers ----

void TFrmmain::Button1Click(TObject* Sender)
{
    ComboBoxRadius->SetItemIndex(3);
    ComboBoxTickness->SetItemIndex(0);
    rayon = std::stoi(ComboBoxRadius->Text());
    TImage& image = *FrmView->Image1;
    centerPoint = geometry::imageCenter(image.Width(), image.Height());
    image.Canvas().Pen.Width = std::stoi(ComboBoxTickness->Text());
    ScrollBar1->SetPosition(450);  // redraws through its change event when it moves
    // Attached before Show, so a resize raised while showing already finds its handler.
    FrmView->OnResize = [this](TObject* sender) { MyFormOnResize(sender); };
    ButtonUp->SetEnabled(true);
    ButtonDown->SetEnabled(true);
    ButtonRight->SetEnabled(true);
    ButtonLeft->SetEnabled(true);
    FrmView->Show();
    PanelColorLine1->SetEnabled(true);
    PanelMiddleLine->SetEnabled(true);
    ScrollBar1->SetEnabled(true);
    ScrollBar2->SetEnabled(true);
    ComboBoxRadius->SetEnabled(true);
    ComboBoxTickness->SetEnabled(true);
    // Needed when the bar already stood at 450, as no change event fires then.
    ScrollBar1Change(Sender);
}

void TFrmmain::Button2Click(TObject*)
{
    Close();
}

void TFrmmain::Button3Click(TObject*)
{
    Close();
}

void TFrmmain::ComboBoxRadiusChange(TObject* Sender)
{
    // The text must begin with a number; std::stoi throws on anything else.
    rayon = std::stoi(ComboBoxRadius->Text());
    ScrollBar1Change(Sender);
}

void TFrmmain::ComboBoxTicknessChange(TObject* Sender)
{
    // The width lives only in the image's pen. The redraw changes just the pen's colour, so the
    // width lasts from one redraw to the next.
    FrmView->Image1->Canvas().Pen.Width = std::stoi(ComboBoxTickness->Text());
    ScrollBar1Change(Sender);
}

void TFrmmain::PanelColorLine1Click(TObject* Sender)
{
    // The panel's own colour is the stored setting. Cancelling keeps it, and the redraw then
    // repeats the same picture.
    if (ColorDialog1->Execute()) PanelColorLine1->SetColor(ColorDialog1->Color);
    ScrollBar1Change(Sender);
}

void TFrmmain::PanelMiddleLineClick(TObject* Sender)
{
    if (ColorDialog3->Execute()) PanelMiddleLine->SetColor(ColorDialog3->Color);
    ScrollBar1Change(Sender);
}

// The panels keep their own arrow; these change the control panel's cursor.
void TFrmmain::PanelColorLine1MouseEnter(TObject*) { SetCursor(TCursor::crHandPoint); }
void TFrmmain::PanelColorLine1MouseLeave(TObject*) { SetCursor(TCursor::crDefault); }
void TFrmmain::PanelMiddleLineMouseEnter(TObject*) { SetCursor(TCursor::crHandPoint); }
void TFrmmain::PanelMiddleLineMouseLeave(TObject*) { SetCursor(TCursor::crDefault); }

void TFrmmain::CheckBox1Click(TObject*)
{
    const TFormStyle style = CheckBox1->Checked() ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal;
    // Both forms change together, so neither stays on top without the other.
    Frmmain->SetFormStyle(style);
    FrmView->SetFormStyle(style);
}

// Screen Y grows downwards, so up subtracts one. A nudge moves the window without resizing it; the
// centre is relative to the image and needs no redraw.
void TFrmmain::ButtonUpClick(TObject*) { FrmView->SetTop(FrmView->Top() - 1); }
void TFrmmain::ButtonDownClick(TObject*) { FrmView->SetTop(FrmView->Top() + 1); }
void TFrmmain::ButtonRightClick(TObject*) { FrmView->SetLeft(FrmView->Left() + 1); }
void TFrmmain::ButtonLeftClick(TObject*) { FrmView->SetLeft(FrmView->Left() - 1); }
