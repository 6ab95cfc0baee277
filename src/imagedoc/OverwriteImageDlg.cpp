#include "imagedoc/OverwriteImageDlg.h"

#include <QApplication>

namespace {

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
