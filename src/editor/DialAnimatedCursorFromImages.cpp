/*
 * Gives two dialogs, 1517 and 1518, one layout and one behaviour. The protected constructor takes
 * the template, and both public constructors lead to it, so the two classes differ just in id and
 * caption. The frame count comes from the caller through m_nFrames, and the user can see it but
 * not change it.
 */
#include "editor/DialAnimatedCursorFromImages.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
DialogTemplate StripTemplate(int id, const char* caption) {
    DialogTemplate t = newproject::AnimatedFromSourceTemplate(id, caption);
    newproject::AddNumberField(t.controls, 5697, "Frames:", 5946, 5947, 180, 128);
    return t;
}
const DialogTemplate& FromImagesTemplate() {
    // Built on the first call and kept, so the returned reference stays valid for later dialogs.
    static const DialogTemplate tpl =
        StripTemplate(1517, "New Animated Cursor from Images.../t:New Animated Cursor from Images/l:IMPORTBITMAP");
    return tpl;
}
const DialogTemplate& FromAnimationTemplate() {
    static const DialogTemplate tpl = StripTemplate(
        1518, "New Animated Cursor from an Animation.../t:New Animated Cursor from an Animation/l:IMPORTBITMAP");
    return tpl;
}
}  // namespace

CDialAnimatedCursorFromImages::CDialAnimatedCursorFromImages(const PackedDib& source, QWidget* parent)
    : CDialAnimatedCursorFromImages(FromImagesTemplate(), source, parent) {}

CDialAnimatedCursorFromImages::CDialAnimatedCursorFromImages(const DialogTemplate& tpl, const PackedDib& source,
                                                             QWidget* parent)
    : CDialAnimatedFromSource(tpl, source, parent) {
    m_bHasFrames = m_bFramesFound = true;
}

bool CDialAnimatedCursorFromImages::OnInitDialog() {
    // The base sets up the controls first; its result is passed on unchanged.
    const bool ok = CDialAnimatedFromSource::OnInitDialog();
    // The count found in the strip: shown, not edited.
    EnableCtrlById(5946, false);
    EnableCtrlById(5947, false);
    return ok;
}

CDialAnimatedCursorFromAnimation::CDialAnimatedCursorFromAnimation(const PackedDib& source, QWidget* parent)
    : CDialAnimatedCursorFromImages(FromAnimationTemplate(), source, parent) {}
