/*
 * Runs dialogs made of slider and edit pairs, each bound to an int of the derived class, and
 * reports their values while the user adjusts them. Derived constructors register the pairs with
 * AddChannel; the first loading exchange then sets up the sliders. A slider move or an edit change
 * updates its partner and ends in SendPreview, which notifies the target only when the record
 * changes. m_bUpdating keeps the two partners from triggering each other.
 */
#include "imagedoc/dialogs/LivePreviewDialog.h"

#include <QLineEdit>
#include <QSlider>
#include <algorithm>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace orv::ui {
// Adds one row: label, slider and edit, with the low, "0" and high captions 15 units below. The
// edit has no ES_NUMBER style, since a minus sign must be possible.
void AppendAdjustRow(std::vector<ControlTemplate>& controls, const char* label, int slider, int edit,
                     const char* low, const char* high, int y) {
    controls.push_back(LText(-1, label, 7, y + 3, 50, 8));
    controls.push_back(TrackBar(slider, 58, y, 150, 15, TBS_NOTICKS));
    controls.push_back(EditText(edit, 214, y + 1, 30, 12));
    controls.push_back(LText(-1, low, 62, y + 15, 24, 8));
    controls.push_back(CText(-1, "0", 121, y + 15, 24, 8));
    controls.push_back(RText(-1, high, 180, y + 15, 24, 8));
}
}  // namespace orv::ui

CLivePreviewDialog::CLivePreviewDialog(const DialogTemplate& tpl, int kind, QWidget* parent)
    : CVtDialog(tpl, parent), m_nKind(kind) {}

// The pointer is kept and written through later, so the int must live as long as the dialog. The
// order of calls is also the order of values in the preview record.
void CLivePreviewDialog::AddChannel(int slider, int edit, int limit, int* member) {
    m_channels.push_back({slider, edit, limit, member});
}

QSlider* CLivePreviewDialog::Slider(int index) const {
    // Gives null when the control is missing or is not a slider, so callers test the result.
    return qobject_cast<QSlider*>(GetDlgItem(m_channels[index].slider));
}

void CLivePreviewDialog::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    for (const AdjustChannel& c : m_channels) {
        DDX_Text(pDX, c.edit, *c.member);
        // A number past the range means its end, as the slider already shows it.
        if (pDX->m_bSaveAndValidate && !pDX->m_bFailed) *c.member = std::clamp(*c.member, -c.limit, c.limit);
    }
    DDX_Check(pDX, 5858, m_bPreview);
    // Range, position and signal are set up once; repeating this would connect each slider a
    // second time.
    if (pDX->m_bSaveAndValidate || m_bInitialized) return;
    m_bInitialized = true;
    m_bUpdating = true;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        QSlider* slider = Slider(static_cast<int>(i));
        if (!slider) continue;
        const int limit = m_channels[i].limit;
        slider->setRange(0, 2 * limit);
        // Sliders run from 0, so a value is shifted by its limit: -30 with limit 100 sits at
        // position 70. The signal is connected afterwards, so this first move is not reported.
        slider->setValue(std::clamp(*m_channels[i].member, -limit, limit) + limit);
        connect(slider, &QSlider::valueChanged, this,
                [this, i](int position) { OnSliderMoved(static_cast<int>(i), position); });
    }
    m_bUpdating = false;
}

void CLivePreviewDialog::SetChannelValue(int index, int value) {
    const AdjustChannel& c = m_channels[index];
    // Covers both setters, so neither partner reacts. The member is not written and no preview is
    // sent; that is left to the caller.
    m_bUpdating = true;
    SetDlgItemText(c.edit, QString::number(value));
    if (QSlider* slider = Slider(index)) slider->setValue(value + c.limit);
    m_bUpdating = false;
}

void CLivePreviewDialog::OnSliderMoved(int index, int position) {
    if (m_bUpdating || !m_bInitialized) return;
    const AdjustChannel& c = m_channels[index];
    const int value = position - c.limit;
    // Without the flag, the new text would come back as EN_CHANGE, run OnEditChanged and send the
    // preview from there.
    m_bUpdating = true;
    SetDlgItemText(c.edit, QString::number(value));
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(c.edit))) edit->selectAll();
    m_bUpdating = false;
    *c.member = value;
    SendPreview();
}

void CLivePreviewDialog::OnEditChanged(int index) {
    if (m_bUpdating || !m_bInitialized) return;
    const AdjustChannel& c = m_channels[index];
    // Text that is not a number previews as 0; OK refuses it.
    const int value = std::clamp(GetDlgItemText(c.edit).trimmed().toInt(), -c.limit, c.limit);
    // Keeps the slider from rewriting the text being typed. Typing 250 with limit 100 moves the
    // slider to its end but leaves "250" in the edit.
    m_bUpdating = true;
    if (QSlider* slider = Slider(index)) slider->setValue(value + c.limit);
    m_bUpdating = false;
    SendPreview();
}

std::vector<int> CLivePreviewDialog::PreviewValues() const {
    // With the box off, all values are 0, so the target is told to show no change while the
    // sliders keep their positions.
    const bool preview = IsDlgButtonChecked(5858) != 0;
    std::vector<int> values;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const QSlider* slider = Slider(static_cast<int>(i));
        values.push_back(preview && slider ? slider->value() - m_channels[i].limit : 0);
    }
    // The colorize state comes last, after the channels; for the hue dialog the record therefore
    // has four ints.
    if (HasColorize()) values.push_back(preview ? ColorizeState() : 0);
    return values;
}

void CLivePreviewDialog::SendPreview() {
    // Both pointers are optional, and without them the dialog works with no preview. The record
    // must have room for one int per channel, plus one when HasColorize() is true.
    if (!m_pRecord || !m_pTarget) return;
    const std::vector<int> values = PreviewValues();
    // Skips repeated states: changing "5" to "05", or clearing the box while everything is 0,
    // sends nothing.
    if (std::equal(values.begin(), values.end(), m_pRecord)) return;
    std::copy(values.begin(), values.end(), m_pRecord);
    m_pTarget->OnLivePreview(m_nKind, m_pRecord);
}

void CLivePreviewDialog::OnCommand(int id, int code, QWidget* control) {
    if (id == 5858 && code == BN_CLICKED) {
        SendPreview();
        return;
    }
    if (code == EN_CHANGE) {
        for (size_t i = 0; i < m_channels.size(); ++i)
            if (m_channels[i].edit == id) OnEditChanged(static_cast<int>(i));
        // Edit changes end here even when no channel owns the id, so the base class does not see
        // them.
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
