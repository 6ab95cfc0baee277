/*
 * Lays out dialog 1490 on the shared source template and adds one command to its base class: the
 * filmstrip button ends the dialog with its own id, 5962, so the caller can tell that choice from
 * OK.
 */
#include "editor/DialAnimatedCursorFromImage.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& AnimatedFromImageTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t = newproject::AnimatedFromSourceTemplate(
            1490, "New Animated Cursor from an Image.../t:New Animated Cursor from an Image/l:IMPORTBITMAP");
        newproject::AddNumberField(t.controls, 5697, "&Frames:", 5946, 5947, 180, 128);
        t.controls.push_back(PushButton(5962, "Image is a &Filmstrip...", 180, 146, 100, 15));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialAnimatedCursorFromImage::CDialAnimatedCursorFromImage(const PackedDib& source, QWidget* parent)
    : CDialAnimatedFromSource(AnimatedFromImageTemplate(), source, parent) {
    m_bHasFrames = true;
}

void CDialAnimatedCursorFromImage::OnCommand(int id, int code, QWidget* control) {
    if (id == 5962 && code == BN_CLICKED) {
        // The fields are read and checked first, so a value that fails validation keeps the dialog
        // open.
        if (UpdateData(true)) EndDialog(5962);
        return;
    }
    CDialAnimatedFromSource::OnCommand(id, code, control);
}
