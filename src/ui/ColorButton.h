#pragma once
// The colour chooser of the dialogs: a drop-down box with a swatch of the current colour. A click
// on its arrow opens the colour pop-up (40 named colours and "More Colors..."); a click elsewhere
// opens the colour picker dialog. The button tells its dialog through signals that carry the
// colour and the button's control id.

#include "ui/ColorPopup.h"
#include "ui/DataExchange.h"
#include "ui/VtWnd.h"

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>

class CVtColorButton : public CVtWnd {
    Q_OBJECT
public:
    explicit CVtColorButton(QObject* parent = nullptr);

    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_crColor; }
    // Sizes the window to hold the box: at least 4 + 2 x (e + 1) wide, (e + 1) + 4 high.
    void FitSize();
    // A click at that client point: the arrow zone opens the pop-up, the rest the picker.
    void OnClicked(QPoint pos);
    // The pop-up's reports (VTN_COLORCHANGE, VTN_COLORSELENDOK, VTN_COLORSELENDCANCEL).
    void OnPopupColorChange(uint32_t color);
    void OnPopupSelEndOk(uint32_t color);
    void OnPopupSelEndCancel(uint32_t color);
    // The pop-up opened by the last click on the arrow, while it is open.
    CVtColorPopup* GetPopup() const { return m_popup; }

    bool m_bHueMode = false;
    bool m_bTrackSelection = false;
    uint32_t m_crColor;

signals:
    void colorChange(uint32_t color, int id);
    void colorDropDown(uint32_t color, int id);
    void colorCloseUp(uint32_t color, int id);
    void colorSelEndOk(uint32_t color, int id);
    void colorSelEndCancel(uint32_t color, int id);

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void DrawItem();
    QPoint m_lastRelease{-1, -1};
    QPointer<CVtColorPopup> m_popup;
};

// Exchanges a colour with a subclassed colour button.
void DDX_ColorButton(CDataExchange* pDX, int id, uint32_t& color);

// The program's colour picker dialog: asked with an initial colour, answers true and the chosen
// colour, or false when cancelled. Without an installed picker the standard colour dialog runs.
using ColorPickerHandler = std::function<bool(uint32_t initial, uint32_t* chosen, QWidget* parent)>;
void SetColorPickerHandler(ColorPickerHandler handler);
bool RunColorPicker(uint32_t initial, uint32_t* chosen, QWidget* parent);

namespace orv::ui {
// The interface language in effect (2 = French) for the colour names of the pop-up.
void SetInterfaceLanguage(int language);
int GetInterfaceLanguage();
}  // namespace orv::ui
