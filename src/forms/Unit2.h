// The control panel: every setting of the drawing, the command that shows the overlay, the
// one-pixel nudges, "Stay on top" and the two buttons that end the program. It owns the drawing
// state and the redraw, ScrollBar1Change, that every drawing change ends in.
#pragma once

#include "vcl/components.h"

class TFrmmain : public vcl::TForm {
public:
    static constexpr const char* ClassName = "TFrmmain";

    vcl::TScrollBar* ScrollBar1 = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TComboBox* ComboBoxRadius = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TScrollBar* ScrollBar2 = nullptr;
    vcl::TLabel* LabelLine1 = nullptr;
    vcl::TLabel* LabelLine2 = nullptr;
    vcl::TLabel* Label6 = nullptr;
    vcl::TComboBox* ComboBoxTickness = nullptr;
    vcl::TButton* Button3 = nullptr;
    vcl::TLabel* color = nullptr;
    vcl::TColorDialog* ColorDialog1 = nullptr;
    vcl::TPanel* PanelColorLine1 = nullptr;
    vcl::TPanel* PanelMiddleLine = nullptr;
    vcl::TColorDialog* ColorDialog3 = nullptr;
    vcl::TCheckBox* CheckBox1 = nullptr;
    vcl::TButton* ButtonUp = nullptr;
    vcl::TButton* ButtonDown = nullptr;
    vcl::TButton* ButtonRight = nullptr;
    vcl::TButton* ButtonLeft = nullptr;
    vcl::TLabel* Label1 = nullptr;

    // The redraw: clears the overlay image and draws the four lines and the two angle labels.
    void ScrollBar1Change(vcl::TObject* Sender);
    // Clears the rectangle (0, 0)-(w, h) of the surface to the key colour.
    void invalidate(int w, int h, vcl::TCanvas& c);
    // The overlay's resize reaction: re-centre, resize the bitmap, redraw.
    void MyFormOnResize(vcl::TObject* Sender);

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);
    void ComboBoxRadiusChange(vcl::TObject* Sender);
    void ComboBoxTicknessChange(vcl::TObject* Sender);
    void PanelColorLine1Click(vcl::TObject* Sender);
    void PanelMiddleLineClick(vcl::TObject* Sender);
    void PanelColorLine1MouseEnter(vcl::TObject* Sender);
    void PanelColorLine1MouseLeave(vcl::TObject* Sender);
    void PanelMiddleLineMouseEnter(vcl::TObject* Sender);
    void PanelMiddleLineMouseLeave(vcl::TObject* Sender);
    void CheckBox1Click(vcl::TObject* Sender);
    void ButtonUpClick(vcl::TObject* Sender);
    void ButtonDownClick(vcl::TObject* Sender);
    void ButtonRightClick(vcl::TObject* Sender);
    void ButtonLeftClick(vcl::TObject* Sender);

    vcl::TPoint CenterPoint() const { return centerPoint; }
    int Rayon() const { return rayon; }

protected:
    void DeclareBindings(vcl::FormBindings& bindings) override;

private:
    vcl::TPoint centerPoint{0, 0};
    int rayon = 0;
};

extern TFrmmain* Frmmain;
