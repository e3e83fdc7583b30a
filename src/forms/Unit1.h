// The overlay window: a colour-keyed tool window whose whole client area is the image that
// carries the drawn lines. It is dragged by any drawn pixel.
#pragma once

#include "vcl/components.h"

class TFrmView : public vcl::TForm {
public:
    static constexpr const char* ClassName = "TFrmView";

    vcl::TImage* Image1 = nullptr;

    void Image1MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                         int X, int Y);

protected:
    void DeclareBindings(vcl::FormBindings& bindings) override;
};

extern TFrmView* FrmView;
