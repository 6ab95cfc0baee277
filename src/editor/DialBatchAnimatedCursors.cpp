/*
 * Collects the options for creating many animated cursors at once; it writes no cursor itself. The
 * template function lays out the controls, the constructor tells the base class which groups exist
 * and sets the starting values, and the data exchange adds the author text to what the base
 * transfers. After OK the caller reads the members.
 */
#include "editor/DialBatchAnimatedCursors.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& BatchAnimatedTemplate() {
    // The lambda runs once, on the first call, and later dialogs share the finished template.
    static const DialogTemplate tpl = [] {
        DialogTemplate t{
            1519, "Batch Create Animated Cursors From Selection.../t:Batch Create Animated Cursors/l:BATCHCREATEANI",
            400, 312, {}};
        // A reference, not a copy: the controls must land in the template that is returned.
        auto& c = t.controls;
        c.push_back(LText(-1,
                          "This is not a conversion but a creation of new cursors containing several frames. Cursors "
                          "will be automatically created in the source file folder. Created filenames will be the "
                          "same as the source file (with ANI extension).",
                          10, 32, 380, 26));
        // Size choices take the left half from x = 10, colours the right half from x = 200, both
        // starting at y = 62.
        newproject::AddSizeGroup(c, 10, 62);
        newproject::AddColourGroup(c, 200, 62);
        c.push_back(LText(-1, "$Number of Frames (static images)", 200, 128, 190, 10));
        newproject::AddNumberField(c, 5697, "Frames:", 5946, 5947, 204, 140);
        c.push_back(LText(-1, "*This value is used only if the source image is static.", 204, 156, 186, 9));
        newproject::AddNumberField(c, 5699, "&Jiffies:", 5948, 5949, 204, 170);
        newproject::AddRenderingOptions(c, 10, 192, "Apply Dithering for 256, 16, Mono");
        c.push_back(LText(-1, "$Author", 200, 188, 190, 10));
        c.push_back(EditText(5292, 204, 200, 186, 12));
        c.push_back(LText(-1,
                          "*If you select animation files like GIF or FLI, the number of frames will be set "
                          "automatically. ",
                          10, 244, 380, 9));
        c.push_back(LText(-1,
                          "*If you batch create animated cursors from static images, each frame will have the same "
                          "image.",
                          10, 256, 380, 9));
        c.push_back(LText(-1, "*Created cursor filenames are indexed if necessary to avoid overwriting.", 10, 268,
                          380, 9));
        c.push_back(DefPushButton(IDOK, " OK ", 256, 290, 64, 15));
        c.push_back(PushButton(IDCANCEL, "Cancel", 326, 290, 64, 15));
        return t;
    }();
    return tpl;
}
}  // namespace

CDialBatchAnimatedCursors::CDialBatchAnimatedCursors(QWidget* parent)
    : CDialNewProjectBase(BatchAnimatedTemplate(), parent) {
    // The layout has no name field, because each cursor is named after its source file.
    m_bHasName = false;
    m_bHasFrames = m_bHasJiffies = m_bHasRendering = true;
    m_nSize = m_nColors = -1;
    m_bSquare = m_nCustomHeight = m_nCustomWidth = 0;
    m_nFrames = 1;
    // A jiffy is 1/60 of a second, so 10 of them show each frame for about 167 ms.
    m_nJiffies = 10;
    m_bFilter = 0;
}

void CDialBatchAnimatedCursors::DoDataExchange(CDataExchange* pDX) {
    CDialNewProjectBase::DoDataExchange(pDX);
    // The author is the one field the base does not know; it is free text without a check.
    DDX_Text(pDX, 5292, m_strAuthor);
}
