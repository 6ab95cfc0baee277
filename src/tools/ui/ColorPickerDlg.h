#pragma once
// CColorPickerDlg: the "Color Picker" dialog (template 102). The user chooses one colour on a
// two-dimensional field with a slider for the third component, by typing HSB, RGB, CMYK or HTML
// values, or from the recently chosen colours. Four child windows do the drawing; the colour
// field holds the colour model and tells the others by signal when the colour changes.

#include <QPointer>

#include <cstdint>
#include <vector>

#include "tools/ui/ColorPickerWnds.h"
#include "ui/VtDialog.h"

// The component of the last OK (0 red, 1 green, 2 blue, 3 hue, 4 saturation, 5 brightness);
// starts at hue and lasts for the run.
extern int g_nLastColorComponent;

// The recently chosen colours, most recent first, at most kMax; kept in the "colors" settings.
class CRecentColorList {
public:
    static constexpr int kMax = 48;
    const std::vector<uint32_t>& Colors() const { return m_colors; }
    // "RecentColorsCount" (kept within 0..48) and that many "RecentColor%02d" from 1.
    void Load();
    // The colour goes first (an earlier copy is taken out, the 49th falls off); then saved.
    void Add(uint32_t color);
    void Save() const;

private:
    std::vector<uint32_t> m_colors;
};

class CColorPickerDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CColorPickerDlg(QWidget* parent = nullptr);

    // The starting colour, also the colour the dialog starts with.
    void SetColor(uint32_t color) { m_crStart = m_crColor = color; }
    // The chosen colour (the preview's upper half).
    uint32_t GetColor() const { return m_crColor; }

    CColorClickWnd* Field() const { return m_pField; }
    CColorScrollWnd* Slider() const { return m_pSlider; }
    CColorPreviewWnd* Preview() const { return m_pPreview; }
    CColorRecentWnd* Recent() const { return m_pRecent; }
    int Component() const { return m_nComponent; }

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(QWidget* focus, QKeyEvent* event) override;

private:
    // Rewrites the edits from the field's colour (a focused edit being typed in is left alone).
    void UpdateFields();
    void OnEditChange(int id);
    void OnComponent(int component);
    template <class W>
    W* ReplacePlaceholder(int id);

    int m_nComponent = 3;
    uint32_t m_crStart = 0;
    uint32_t m_crColor = 0;  // the field's colour, kept after the controls are gone
    bool m_bEditing = false;
    bool m_bUpdating = false;
    CRecentColorList m_recent;
    QPointer<CColorClickWnd> m_pField;
    QPointer<CColorScrollWnd> m_pSlider;
    QPointer<CColorPreviewWnd> m_pPreview;
    QPointer<CColorRecentWnd> m_pRecent;
};

// Makes the dialog the program's colour picker (every "More Colors..." and colour button).
void InstallColorPickerDialog();
