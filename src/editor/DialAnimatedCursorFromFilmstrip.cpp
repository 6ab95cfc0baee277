/*
 * Extends the shared dialog for animated cursors made from a source picture with the number of
 * frames across and down the filmstrip, and with a button that leaves by a result of its own.
 */
#include "editor/DialAnimatedCursorFromFilmstrip.h"

#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& AnimatedFromFilmstripTemplate() {
    static const DialogTemplate tpl = [] {
        // A copy of the shared template, extended once and then kept for later dialogs.
        DialogTemplate t = newproject::AnimatedFromSourceTemplate(
            1516, "New Animated Cursor from a Filmstrip.../t:New Animated Cursor from a Filmstrip/l:IMPORTBITMAP");
        t.controls.push_back(LText(-1, "$Frames in the Filmstrip", 180, 124, 140, 10));
        newproject::AddNumberField(t.controls, 5697, "Horizontally:", 5961, 5964, 180, 136);
        newproject::AddNumberField(t.controls, 5700, "Vertically:", 5950, 5951, 180, 152);
        t.controls.push_back(PushButton(5963, "Image is Static...", 180, 168, 100, 15));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialAnimatedCursorFromFilmstrip::CDialAnimatedCursorFromFilmstrip(const PackedDib& source, QWidget* parent)
    : CDialAnimatedFromSource(AnimatedFromFilmstripTemplate(), source, parent) {
    m_bHasGrid = true;
}

bool CDialAnimatedCursorFromFilmstrip::OnInitDialog() {
    for (int spin : {5964, 5951})
        if (auto* updown = qobject_cast<UpDownControl*>(GetDlgItem(spin)))
            updown->SetRange(newproject::kMinGrid, newproject::kMaxGrid);
    return CDialAnimatedFromSource::OnInitDialog();
}

void CDialAnimatedCursorFromFilmstrip::OnCommand(int id, int code, QWidget* control) {
    if (id == 5963 && code == BN_CLICKED) {
        // The fields are checked and stored first; if that fails the dialog stays open. Ending
        // with 5963 instead of IDOK tells the caller that the picture is to be treated as static,
        // with the members already up to date.
        if (UpdateData(true)) EndDialog(5963);
        return;
    }
    CDialAnimatedFromSource::OnCommand(id, code, control);
}
