#pragma once
// The size and background of a new image project (dialog 1500), with a list of preset sizes
// that follows the width and height fields.

#include <QSize>

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"

namespace newimage {
inline constexpr int kPresetCount = 24;  // 23 list entries and a 0 x 0 end entry
// The preset's size; 0 x 0 for "Custom", the separators and indexes outside the table.
QSize PresetSize(int index);
bool IsPresetSeparator(int index);
// The first preset (1 or higher) of that size, or -1.
int FindPreset(int width, int height);
inline constexpr int kMinWidth = 8, kMaxWidth = 1280, kMinHeight = 8, kMaxHeight = 1024;
}  // namespace newimage

class CDialNewImageProject : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialNewImageProject(QWidget* parent = nullptr);
    QString m_strName;
    int m_nPreset = 4;
    int m_nWidth = 256;
    int m_nHeight = 256;
    int m_nBackground = 0;  // 0 transparent, 1 white, 2 black, 3 custom colour
    uint32_t m_crColor = 16449791;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void WriteControls();
    void UpdateColourEnabling();
    CVtColorButton m_colorButton;
    bool m_bGuard = true;  // set until the dialog has opened and while the controls are written
};
