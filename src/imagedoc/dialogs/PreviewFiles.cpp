/*
 * Cuts a picture to its centre for encoding and runs one round of a save-option preview: write a
 * temporary file, load it back for display, show its size, delete it. The encoding itself is left
 * to the caller's write function. The caller owns tempFile, which RunPreview empties on entry and
 * again before it returns.
 */
#include "imagedoc/dialogs/PreviewFiles.h"

#include <QFile>
#include <QFileInfo>

#include "ui/DibButtons.h"
#include "ui/VtDialog.h"
#include "util/TempFiles.h"
#include "util/Texts.h"

#include <algorithm>

CDIB PreviewSample(const CDIB& source) {
    constexpr int kSampleSide = 360;
    CDIB sample(source);
    const int w = sample.GetWidth(), h = sample.GetHeight();
    if (w > kSampleSide || h > kSampleSide) {
        const int cw = std::min(w, kSampleSide), ch = std::min(h, kSampleSide);
        // Both corners count as part of the cut: a width of 1000 gives left 320 and right 679, 360
        // columns. A side of 360 or less keeps its whole length, so 200 rows give top 0 and bottom
        // 199.
        const int left = (w - cw) / 2, top = (h - ch) / 2;
        sample.Crop(left, top, left + cw - 1, top + ch - 1);
    }
    return sample;
}

void DeletePreviewFile(QString& path) {
    if (!path.isEmpty() && QFileInfo::exists(path)) QFile::remove(path);
    path.clear();
}

void RunPreview(CVtDialog& dialog, QString& tempFile, const char* extension,
                const std::function<int(const std::string& path)>& write, CDibButton& target, int sourceSizeId,
                uint32_t sourceSize, int previewSizeId) {
    DeletePreviewFile(tempFile);
    tempFile = QString::fromStdString(MakeUniqueFileName(extension));
    const std::string path = tempFile.toStdString();
    if (!tempFile.isEmpty() && write(path) == 0) {
        target.m_dib.LoadFromFile(path);
        if (QWidget* w = target.GetWnd()) w->update();
    }
    const QFileInfo info(tempFile);
    // The size has to be read before the file is deleted below.
    const uint64_t previewSize = !tempFile.isEmpty() && info.exists() ? static_cast<uint64_t>(info.size()) : 0;
    dialog.SetDlgItemText(previewSizeId, QString::fromStdString(FormatFileSizeShort(previewSize)));
    dialog.SetDlgItemText(sourceSizeId, QString::fromStdString(FormatFileSizeShort(sourceSize)));
    for (int id : {previewSizeId, sourceSizeId})
        if (QWidget* w = dialog.GetDlgItem(id)) w->repaint();
    DeletePreviewFile(tempFile);
}
