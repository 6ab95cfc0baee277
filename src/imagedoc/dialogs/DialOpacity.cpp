/*
 * Supplies the layout and the single channel of the opacity dialog; slider, edit and preview
 * handling all come from CLivePreviewDialog, which reports changes under kind 3.
 */
#include "imagedoc/dialogs/DialOpacity.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& OpacityTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1282, "Adjust Opacity", 252, 132, {}};
        t.controls.push_back(LText(-1, "}Adjust Opacity (Alpha Channel)", 7, 7, 238, 12));
        t.controls.push_back(LText(
            -1, "This will adjust the Opacity of the actual icon image (or a portion of it if selected):", 7, 22, 238,
            18));
        AppendAdjustRow(t.controls, "Opacity:", 5655, 5304, "-100", "+100", 44);
        t.controls.push_back(AutoCheckBox(5858, "Preview", 7, 72, 80, 10));
        t.controls.push_back(LText(-1, "*Valid values are in range -100 to +100 (0 means no change).", 7, 88, 238, 16));
        t.controls.push_back(DefPushButton(IDOK, "OK", 139, 110, 50, 14));
        t.controls.push_back(PushButton(IDCANCEL, "Cancel", 195, 110, 50, 14));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialOpacity::CDialOpacity(QWidget* parent) : CLivePreviewDialog(OpacityTemplate(), 3, parent) {
    // The ids must be those given to AppendAdjustRow above. With limit 100 the base runs the
    // slider over 0..200, so position 130 means +30 in m_nOpacity.
    AddChannel(5655, 5304, 100, &m_nOpacity);
}
