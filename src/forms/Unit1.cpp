#include "forms/Unit1.h"

using namespace vcl;

TFrmView* FrmView = nullptr;

void TFrmView::DeclareBindings(FormBindings& bindings)
{
    bindings.Field("Image1", Image1);
    bindings.Handle("Image1MouseDown",
                    TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                        Image1MouseDown(s, b, sh, x, y);
                    }));
}

// The left button drags the window by any drawn pixel, as by its caption bar. The press has
// captured the mouse for the image; the capture goes first so that the system move gets it.
void TFrmView::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button != TMouseButton::mbLeft) return;
    ReleaseCapture();
    DragMove();
}
