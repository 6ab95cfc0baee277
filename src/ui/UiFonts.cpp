/*
 * Builds the interface fonts by role, sized in pixels from the screen's vertical resolution, and
 * remembers on each widget which role it was given. Fonts are made anew on each call, so they
 * follow the current application font and resolution.
 */
#include "ui/UiFonts.h"

#include "ui/ScreenInfo.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

const char* kUiFontProperty = "uiFont";

QString InterfaceFamily() { return QApplication::font().family(); }

QFont MakeFont(const QString& family, int pixelSize, int weight) {
    QFont font(family);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace

// Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give 804 / 72 = 11.
int PointsToPixelsY(int points) { return (points * g_nScreenDpiY + 36) / 72; }

QFont GetUiFont(UiFont role) {
    const QString ui = InterfaceFamily();
    switch (role) {
    case UiFont::None:
    case UiFont::Dialog: return MakeFont(ui, PointsToPixelsY(9), QFont::Normal);
    case UiFont::DialogBold: return MakeFont(ui, PointsToPixelsY(9), QFont::Bold);
    case UiFont::Small: return MakeFont(ui, PointsToPixelsY(8), QFont::Normal);
    case UiFont::Heading: return MakeFont(ui, PointsToPixelsY(14), QFont::Medium);
    case UiFont::HeadingVista: return MakeFont(ui, PointsToPixelsY(14), QFont::Normal);
    case UiFont::Title: {
        QFont font = MakeFont(ui, PointsToPixelsY(13), QFont::Medium);
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    }
    case UiFont::SectionBold: return MakeFont(ui, PointsToPixelsY(9), QFont::Bold);
    case UiFont::Caption12Bold: return MakeFont(QStringLiteral("Arial"), PointsToPixelsY(12), QFont::Bold);
    case UiFont::Caption14Bold: return MakeFont(QStringLiteral("Arial"), PointsToPixelsY(14), QFont::Bold);
    // This size scales from pixels at 96 dpi and is cut off, not rounded: at 120 dpi, 13.75
    // becomes 13.
    case UiFont::ToolbarText: return MakeFont(ui, 11 * g_nScreenDpiY / 96, QFont::Normal);
    case UiFont::Tiny: return MakeFont(QStringLiteral("Arial"), 9 * g_nScreenDpiY / 96, QFont::Normal);
    case UiFont::Menu: return MakeFont(ui, PointsToPixelsY(9), QFont::Normal);
    case UiFont::MenuBold: return MakeFont(ui, PointsToPixelsY(9), QFont::Bold);
    }
    return MakeFont(ui, PointsToPixelsY(9), QFont::Normal);
}

void SetWidgetUiFont(QWidget* widget, UiFont role) {
    if (!widget) return;
    widget->setFont(GetUiFont(role));
    // The role is stored because the font cannot reveal it: Dialog and Menu, for example, give
    // equal fonts.
    widget->setProperty(kUiFontProperty, static_cast<int>(role));
}

UiFont GetWidgetUiFont(const QWidget* widget) {
    if (!widget) return UiFont::None;
    const QVariant v = widget->property(kUiFontProperty);
    // A widget never set through SetWidgetUiFont reports None.
    return v.isValid() ? static_cast<UiFont>(v.toInt()) : UiFont::None;
}
