/*
 * Lays out hue, saturation and brightness rows with a Colorize box and binds the rows to members
 * as channels of the base dialog. Clicking Colorize is handled here and overwrites all three
 * channels; other commands go to the base class.
 */
#include "imagedoc/dialogs/DialHueSaturation.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kColorizeCheck = 5859;

const DialogTemplate& HueSaturationTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1281, "Adjust Hue - Saturation - Brightness", 252, 190, {}};
        t.controls.push_back(LText(
            -1, "This will adjust the Hue/Saturation/Brightness of the actual image (or a portion of it if selected):",
            7, 7, 238, 18));
        AppendAdjustRow(t.controls, "Hue:", 5655, 5304, "-180", "+180", 30);
        AppendAdjustRow(t.controls, "Saturation:", 5656, 5305, "-100", "+100", 58);
        AppendAdjustRow(t.controls, "Brightness:", 5657, 5306, "-100", "+100", 86);
        t.controls.push_back(AutoCheckBox(kColorizeCheck, "Colorize", 7, 116, 80, 10));
        t.controls.push_back(AutoCheckBox(5858, "Preview", 100, 116, 80, 10));
        t.controls.push_back(LText(-1,
                                   "*Valid values are in range -180 to +180 for Hue and -100 to +100 for "
                                   "Saturation/Brightness (0 means no change).",
                                   7, 132, 238, 24));
        t.controls.push_back(DefPushButton(IDOK, "OK", 139, 168, 50, 14));
        t.controls.push_back(PushButton(IDCANCEL, "Cancel", 195, 168, 50, 14));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialHueSaturation::CDialHueSaturation(QWidget* parent)
    : CLivePreviewDialog(HueSaturationTemplate(), 1, parent) {
    // The order sets the channel indexes that OnCommand relies on: 0 hue, 1 saturation, 2
    // brightness.
    AddChannel(5655, 5304, 180, &m_nHue);
    AddChannel(5656, 5305, 100, &m_nSaturation);
    AddChannel(5657, 5306, 100, &m_nBrightness);
}

// Reads the box itself, so it is current even before DoDataExchange has copied the state to
// m_bColorize.
int CDialHueSaturation::ColorizeState() const { return IsDlgButtonChecked(kColorizeCheck) ? 1 : 0; }

void CDialHueSaturation::DoDataExchange(CDataExchange* pDX) {
    CLivePreviewDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kColorizeCheck, m_bColorize);
}

void CDialHueSaturation::OnCommand(int id, int code, QWidget* control) {
    if (id == kColorizeCheck && code == BN_CLICKED) {
        // Colorize starts from a sepia-like tint; clearing it returns to no change.
        const bool on = IsDlgButtonChecked(kColorizeCheck) != 0;
        // In channel order: ticking gives hue -180, saturation 20, brightness -20; clearing gives
        // 0, 0, 0. Values set earlier by the user are lost either way.
        const int values[3] = {on ? -180 : 0, on ? 20 : 0, on ? -20 : 0};
        for (int i = 0; i < 3; ++i) {
            *m_channels[i].member = values[i];
            SetChannelValue(i, values[i]);
        }
        // Sent once after the loop, so no preview is requested here with only some channels
        // changed.
        SendPreview();
        return;
    }
    CLivePreviewDialog::OnCommand(id, code, control);
}
