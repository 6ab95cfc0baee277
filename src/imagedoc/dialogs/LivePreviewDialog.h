#pragma once
// The shared part of the adjustment dialogs: one slider and one edit per value, kept in step,
// and the live preview handed to a LivePreviewTarget each time the previewed values change.
// The caller zeroes the record, sets it with the target, and reads the members after IDOK.

#include <vector>

#include "ui/LivePreviewTarget.h"
#include "ui/VtDialog.h"

class QSlider;

class CLivePreviewDialog : public CVtDialog {
    Q_OBJECT
public:
    int* m_pRecord = nullptr;                // the last values sent; owned by the caller
    LivePreviewTarget* m_pTarget = nullptr;  // receives the previews
    int m_bPreview = 1;

    // The values the preview would send now, in the order of the record.
    std::vector<int> PreviewValues() const;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    CLivePreviewDialog(const orv::ui::DialogTemplate& tpl, int kind, QWidget* parent);

    // A value with its slider (position = value + limit, range 0..2 x limit) and its edit.
    struct AdjustChannel {
        int slider;
        int edit;
        int limit;
        int* member;
    };
    void AddChannel(int slider, int edit, int limit, int* member);
    // Shows the value in the channel's edit and slider without echoing back.
    void SetChannelValue(int index, int value);
    // The colorize flag of the record, when the dialog has one (appended after the values).
    virtual bool HasColorize() const { return false; }
    virtual int ColorizeState() const { return 0; }
    void SendPreview();

    void DoDataExchange(CDataExchange* pDX) override;

    std::vector<AdjustChannel> m_channels;

private:
    QSlider* Slider(int index) const;
    void OnSliderMoved(int index, int position);
    void OnEditChanged(int index);

    int m_nKind;
    bool m_bInitialized = false;
    bool m_bUpdating = false;
};

namespace orv::ui {
// The template rows of one adjustment value: label, slider, edit and the three scale labels
// ("-limit", "0", "+limit") under the slider, at the dialog-unit row y.
void AppendAdjustRow(std::vector<ControlTemplate>& controls, const char* label, int slider, int edit,
                     const char* low, const char* high, int y);
}  // namespace orv::ui
