/*
 * Asks whether an existing image file may be overwritten and reports pictures that could not be
 * written. AskOverwriteImageFile gathers the size and date lines and hands them to the hook if one
 * is set, else to the modal dialog. SayPictureNotWritten first looks for a refusal at the path and
 * shows the general message if there is none.
 */
#include "imagedoc/OverwriteImageDlg.h"

#include <QApplication>

#include <string>

#include "imagedoc/DibDoc.h"
#include "platform/Document.h"
#include "platform/core/AtomicSave.h"
#include "platform/QtConvert.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace {

// Built on the first call and kept, so the reference stays valid for later dialogs.
const orv::ui::DialogTemplate& OverwriteImageTemplate() {
    static const orv::ui::DialogTemplate tpl =
        orv::ui::MakeOverwriteFileTemplate(1220, "}Overwrite this Image file?", "IMAGE|doc_img|1");
    return tpl;
}

}  // namespace

COverwriteImageDlg::COverwriteImageDlg(QWidget* parent) : CFileQuestionDialog(OverwriteImageTemplate(), parent) {}

int COverwriteImageDlg::Ask(const QString& path, const QString& sizeLine, const QString& dateLine) {
    COverwriteImageDlg dialog(QApplication::activeWindow());
    dialog.m_strPath = path;
    dialog.m_strSize = sizeLine;
    dialog.m_strDate = dateLine;
    return dialog.DoModal();
}

int AskOverwriteImageFile(const QString& path) {
    std::string size, date;
    GetFileSizeAndDate(orv::QStringToPath(path), size, date);
    const QString sizeLine = AppText(55981) + ' ' + orv::ToQString(size);
    const QString dateLine = AppText(55982) + ' ' + orv::ToQString(date);
    const ImageDocHooks& hooks = GetImageDocHooks();
    // The two hooks are independent: a beep hook replaces just the sound, and the question may
    // still open the dialog.
    if (hooks.beep) hooks.beep();
    else QApplication::beep();
    return hooks.overwriteImage ? hooks.overwriteImage(path, sizeLine, dateLine) : COverwriteImageDlg::Ask(path, sizeLine, dateLine);
}

bool SayWhatRefusedTheWrite(const QString& path) {
    const QString refusal = SaveRefusalText(path);
    if (refusal.isEmpty()) return false;
    // Cleared only once a refusal is found; otherwise the file error stays for the general
    // message.
    orv::ClearFileError();
    AppMessageBox(refusal, MB_ICONEXCLAMATION);
    return true;
}

void SayPictureNotWritten(const QString& path) {
    if (SayWhatRefusedTheWrite(path)) return;
    const CFailureContext named(path, {});  // the message names the file with its cause
    AppMessageBoxId(55237, MB_ICONHAND);
}
