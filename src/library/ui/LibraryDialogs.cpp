/*
 * Builds the dialogs that ask before a library or program file is replaced or changed, or before a
 * library's documents are left unsaved, and the text lines that describe the file. Each template
 * is a function-local static, built on first use and then shared by later dialogs. The three
 * library warnings differ only in id, texts, pictures and the Cancel button, so one builder makes
 * them; the in-place change has a template of its own. A caller takes the lines from
 * FileSizeAndDateLines and sets them on the dialog before running it.
 */
#include "library/ui/LibraryDialogs.h"

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using namespace orv::ui;

namespace {

constexpr const char* kOverwriteNote =
    "*This action cannot be undone! If you choose \"Yes\" the file will be permanently overwritten. "
    "Choose \"No\" to stop and go back.";

// With `cancel` the Yes and No buttons move left by one slot of 55 units (50 wide, 5 apart), to
// 105 and 160, which frees 215 for Cancel. Without it they stand at 160 and 215, so the row ends
// at 265 either way.
DialogTemplate LibraryWarningTemplate(int id, const char* heading, const char* picture, const char* note,
                                      const char* notePicture, bool cancel) {
    DialogTemplate tpl{id, "Vantrel Orvanet", 280, 132, {}};
    tpl.controls = {
        LText(5721, "IMAGE|savewarning|1", 10, 10, 40, 40),
        LText(-1, heading, 60, 10, 210, 24),
        LText(5513, "@<pathname>", 60, 36, 210, 10),
        LText(5722, picture, 60, 50, 16, 16),
        LText(5329, "<filesize>", 80, 50, 190, 8),
        LText(5331, "<date && time>", 80, 60, 190, 8),
        DefPushButton(IDYES, "&Yes", cancel ? 105 : 160, 80, 50, 15),
        PushButton(IDNO, "&No", cancel ? 160 : 215, 80, 50, 15),
        // The note ends above the grey band's lower line, where the dialog ends.
        Separator(9999, 0, 102, 280),
        LText(5929, notePicture, 12, 110, 12, 12),
        LText(5698, note, 30, 108, 240, 18),
    };
    if (cancel) tpl.controls.push_back(PushButton(IDCANCEL, "Cancel", 215, 80, 50, 15));
    return tpl;
}

// The first call builds all three templates, whichever id it asks for. An id other than 1228 or
// 1222 falls through to the program warning, so a new dialog needs its own branch here as well as
// its own static.
const DialogTemplate& LibraryWarning(int id) {
    static const DialogTemplate saveDocs = LibraryWarningTemplate(
        1228, "}Save the changes you made in the documents associated with this library?", "IMAGE|doc_cul|1",
        "*This action cannot be undone! If you choose \"No\" you will lose the changes you made. Choose \"Cancel\" "
        "to stop the procedure.",
        "IMAGE|symbols_notes|0|4|0|3", true);
    static const DialogTemplate library = LibraryWarningTemplate(
        1222, "}Overwrite this Library file?", "IMAGE|doc_cul|1", kOverwriteNote, "IMAGE|symbols_notes|0|4|0|0", false);
    static const DialogTemplate program = LibraryWarningTemplate(
        1221, "}Overwrite this Program file?", "IMAGE|doc_exe|1", kOverwriteNote, "IMAGE|symbols_notes|0|4|0|0", false);
    return id == 1228 ? saveDocs : id == 1222 ? library : program;
}

// The check box row pushes what follows down by 12 units compared with the library warnings: the
// buttons from 80 to 92, the separator from 102 to 114. The second note accounts for the rest of
// the extra height.
const DialogTemplate& ModifyProgramTemplate() {
    static const DialogTemplate tpl{
        1506,
        "Vantrel Orvanet",
        280,
        173,
        {
            LText(5721, "IMAGE|savewarning|1", 10, 10, 40, 40),
            LText(-1, "}Overwrite this Program file?", 60, 10, 210, 24),
            LText(5513, "@<pathname>", 60, 36, 210, 10),
            LText(5722, "IMAGE|doc_exe|1", 60, 50, 16, 16),
            LText(5329, "<filesize>", 80, 50, 190, 8),
            LText(5331, "<date && time>", 80, 60, 190, 8),
            AutoCheckBox(33028, "&Do not prompt in the future.", 60, 76, 150, 10),
            DefPushButton(IDYES, "&Yes", 160, 92, 50, 15),
            PushButton(IDNO, "&No", 215, 92, 50, 15),
            Separator(9999, 0, 114, 280),
            // The first note ends above the grey band's lower line, which it would otherwise cover.
            LText(5929, "IMAGE|symbols|0|6|0|5", 14, 123, 8, 8),
            LText(5698,
                  "*This action cannot be undone! If you choose \"Yes\" the original program file will be modified "
                  "and this operation may result in permanent corruption.",
                  30, 121, 240, 18),
            LText(5699,
                  "*We recommend to either make a backup of your original file or to use the \"File/Save As\" "
                  "command.",
                  30, 152, 240, 24),
        }};
    return tpl;
}

}  // namespace

CDialModifyProgram::CDialModifyProgram(QWidget* parent) : CFileQuestionDialog(ModifyProgramTemplate(), parent) {}

// Runs in both directions: pDX decides whether m_bDoNotPrompt goes to the check box or is read
// from it.
void CDialModifyProgram::DoDataExchange(CDataExchange* pDX) {
    CFileQuestionDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 33028, m_bDoNotPrompt);
}

// The check box is read before the base class handles the click, because that handling may end the
// dialog, and the caller reads m_bDoNotPrompt after DoModal.
void CDialModifyProgram::OnCommand(int id, int code, QWidget* control) {
    // Both answers keep the check box.
    if ((id == IDYES || id == IDNO) && code == BN_CLICKED) UpdateData(true);
    CFileQuestionDialog::OnCommand(id, code, control);
}

CDialLibraryWarning::CDialLibraryWarning(int templateId, QWidget* parent)
    : CFileQuestionDialog(LibraryWarning(templateId), parent) {}

// Both lines are cleared first, so the early return never leaves the text of a file asked about
// earlier. They are filled together or not at all.
void FileSizeAndDateLines(const QString& path, QString& sizeLine, QString& dateLine) {
    sizeLine.clear();
    dateLine.clear();
    std::string size, date;
    if (path.isEmpty() || !GetFileSizeAndDate(orv::QStringToPath(path), size, date)) return;
    sizeLine = orv::ToQString(orv::LoadString(55981) + " " + size);
    dateLine = orv::ToQString(orv::LoadString(55982) + " " + date);
}
