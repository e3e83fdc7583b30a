// The layouts' font (Tahoma, or the nearest installed sans in its place) and the one font size per
// window at which every text fits inside its control.
#include "vcl/qt/qt_widgets.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

namespace vcl::qt {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");

// What "Tahoma" in a layout stands for.
struct LayoutFont {
    QString family = kTahoma;
    bool standIn = false;  // another family: its own spacing, and no Tahoma widths to copy
};
LayoutFont& layoutFont()
{
    static LayoutFont font;
    return font;
}
// Test hook: no Tahoma, and this stand-in when not empty.
bool tahomaHidden = false;
QString forcedStandIn;

// At most this many pixels smaller than the layout's size (11 -> 7): below that nothing reads.
constexpr int kMostShrink = 4;

int layoutPixels(const TFont& font)
{
    // A negative height is the character height in pixels; a positive one the cell height.
    return font.Height < 0 ? -font.Height : (font.Height > 0 ? font.Height * 8 / 10 : 11);
}

}  // namespace

namespace testing {
void withoutTahoma(const QString& family)
{
    tahomaHidden = true;
    forcedStandIn = family;
}
}  // namespace testing

void loadLayoutFont()
{
    LayoutFont& chosen = layoutFont();
    if (!tahomaHidden && QFontDatabase::families().contains(kTahoma)) return;
    if (!tahomaHidden) {
        for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}) {
            if (QFile::exists(QString::fromLatin1(path)) && QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0)
                return;
        }
    }
    // Tahoma's nearest look-alikes first: the condensed cut of the humanist sans that most
    // systems carry (Tahoma's line height and nearly its widths), then the sans fonts with
    // Arial's widths, then the wide humanist sans; else the system's own sans.
    chosen.standIn = true;
    if (!forcedStandIn.isEmpty()) {
        chosen.family = forcedStandIn;
        return;
    }
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"DejaVu Sans Condensed", "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}) {
        if (installed.contains(QString::fromLatin1(family))) {
            chosen.family = QString::fromLatin1(family);
            return;
        }
    }
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    chosen.family = QFontInfo(sans).family();
}

QFont toQFont(const TFont& font, int shrink)
{
    const LayoutFont& layout = layoutFont();
    const bool tahoma = QString::fromStdString(font.Name).compare(kTahoma, Qt::CaseInsensitive) == 0;
    QFont f(tahoma ? layout.family : QString::fromStdString(font.Name));
    f.setPixelSize(std::max(layoutPixels(font) - shrink, 1));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Unhinted and a fifth of a pixel tighter, Wine's Tahoma look-alike takes the widths of
    // Windows' hinted Tahoma, for which the layouts were made; hinted, it overruns them.
    if (tahoma && !layout.standIn) f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return f;
}

FormFonts* FormFonts::of(QWidget* form)
{
    // By name: the class has no meta-object of its own to be found by.
    static const QString name = QStringLiteral("trevasc-form-fonts");
    if (auto* fonts = form->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return static_cast<FormFonts*>(fonts);
    auto* fonts = new FormFonts(form);
    fonts->setObjectName(name);
    return fonts;
}

FormFonts::FormFonts(QWidget* form) : QObject(form), form_(form) { form->installEventFilter(this); }

void FormFonts::add(FittedText* text) { texts_.push_back(text); }

void FormFonts::remove(FittedText* text) { texts_.erase(std::remove(texts_.begin(), texts_.end(), text), texts_.end()); }

void FormFonts::refit()
{
    if (form_->isVisible())
        fitNow();
    else
        due_ = true;
}

void FormFonts::textChanged(const FittedText* text)
{
    if (!form_->isVisible())
        due_ = true;
    else if (!fitting_ && !text->fitsAsShown())
        fitNow();
}

bool FormFonts::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the show event before the window is mapped and painted.
    if (watched == form_ && event->type() == QEvent::Show && due_) fitNow();
    return false;
}

void FormFonts::fitNow()
{
    // Applying a font moves no control, so this does not come back here; guarded all the same.
    if (fitting_) return;
    fitting_ = true;
    due_ = false;
    int shrink = 0;
    while (shrink < kMostShrink &&
           !std::all_of(texts_.begin(), texts_.end(), [shrink](const FittedText* t) { return t->fitsAt(shrink); }))
        ++shrink;
    shrink_ = shrink;
    for (FittedText* t : texts_) t->applyShrink(shrink);
    fitting_ = false;
}

}  // namespace vcl::qt
