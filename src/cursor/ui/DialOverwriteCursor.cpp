/*
 * Makes the dialog template once, at first use, hands it to the shared file-question base and then
 * registers the library's compiled-in pictures.
 */
#include "cursor/ui/DialOverwriteCursor.h"

#include "cursor/ui/FormatPainting.h"

namespace {

const orv::ui::DialogTemplate& OverwriteCursorTemplate() {
    static const orv::ui::DialogTemplate tpl =
        orv::ui::MakeOverwriteFileTemplate(1219, "}Overwrite this Cursor file?", "IMAGE|doc_cur|1");
    return tpl;
}

}  // namespace

CDialOverwriteCursor::CDialOverwriteCursor(QWidget* parent) : CFileQuestionDialog(OverwriteCursorTemplate(), parent) {
    InitCursorUiResources();
}
