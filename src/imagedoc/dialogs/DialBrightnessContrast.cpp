/*
 * Lays out one row for brightness and one for contrast, then binds each row to an int member as a
 * channel of the base dialog.
 */
#include "imagedoc/dialogs/DialBrightnessContrast.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& BrightnessContrastTemplate() {
    // Built on the first call and kept, so the returned reference stays valid for later dialogs.
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1280, "Adjust Brightness - Contrast", 252, 150, {}};
        t.controls.push_back(LText(
            -1, "This will adjust the Brightness/Contrast of the actual image (or a portion of it if selected):", 7, 7,
            238, 18));
        AppendAdjustRow(t.controls, "Brightness:", 5655, 5304, "-100", "+100", 30);
        AppendAdjustRow(t.controls, "Contrast:", 5656, 5305, "-100", "+100", 58);
        t.controls.push_back(AutoCheckBox(5858, "Preview", 7, 88, 80, 10));
        t.controls.push_back(LText(-1, "*Valid values are in range -100 to +100 (0 means no change).", 7, 104, 238, 16));
        t.controls.push_back(DefPushButton(IDOK, "OK", 139, 128, 50, 14));
        t.controls.push_back(PushButton(IDCANCEL, "Cancel", 195, 128, 50, 14));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialBrightnessContrast::CDialBrightnessContrast(QWidget* parent)
    : CLivePreviewDialog(BrightnessContrastTemplate(), 2, parent) {
    // Both ids repeat those of the template row, and 100 matches its -100 and +100 labels; change
    // them together.
    AddChannel(5655, 5304, 100, &m_nBrightness);
    AddChannel(5656, 5305, 100, &m_nContrast);
}
