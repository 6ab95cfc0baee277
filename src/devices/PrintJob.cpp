#include "devices/PrintJob.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "settings/AppTexts.h"
#include "ui/MessageBox.h"

namespace {

// Texts of a print that failed: what failed, the reason, what became of the file.
constexpr uint32_t kFileNotStarted = 62870;
constexpr uint32_t kFileUnfinished = 62871;
constexpr uint32_t kPrinterNotStarted = 62872;
constexpr uint32_t kPrinterUnfinished = 62873;
constexpr uint32_t kNothingPrinted = 62874;
constexpr uint32_t kUnfinishedRemoved = 62875;
constexpr uint32_t kUnfinishedKept = 62876;
constexpr uint32_t kNoReason = 62877;

// The print goes into a PDF file of the user's (a preview paints pages on the screen, whatever
// file the printer names).
bool PrintsToFile(QPrinter& printer) {
    const QPaintEngine* engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && engine &&
           engine->type() == QPaintEngine::Pdf;
}

QString PrinterName(const QPrinter& printer) {
    return printer.printerName().isEmpty() ? printer.docName() : printer.printerName();
}

// Why the file cannot be opened, as the system says it.
QString OpenReason(const QString& path) {
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append)) return file.errorString();
    file.close();
    if (!existed) file.remove();
    return AppText(kNoReason);
}

// Why the unfinished file could not be written on, as the system says it: more is written onto
// its end (it is removed afterwards), which fails the way the print did when the disk is still
// full or the file too large.
QString WriteReason(const QString& path) {
    if (!QFileInfo(path).isFile()) return AppText(kNoReason);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) return file.errorString();
    const QByteArray probe(256 * 1024, '\n');
    if (file.write(probe) != probe.size()) return file.errorString();
    return AppText(kNoReason);
}

void Tell(const QStringList& lines) { AppMessageBox(lines.join(QLatin1Char('\n')), MB_ICONHAND); }

void TellNotStarted(QPrinter& printer, bool toFile, const QString& path) {
    if (toFile) Tell({AppFormat(kFileNotStarted, {path}), OpenReason(path), AppText(kNothingPrinted)});
    else Tell({AppFormat(kPrinterNotStarted, {PrinterName(printer)}), AppText(kNothingPrinted)});
}

void TellUnfinished(QPrinter& printer, bool toFile, const QString& path) {
    if (!toFile) {
        Tell({AppFormat(kPrinterUnfinished, {PrinterName(printer)})});
        return;
    }
    const QString reason = WriteReason(path);
    const bool gone = !QFileInfo(path).isFile() || QFile::remove(path);
    Tell({AppFormat(kFileUnfinished, {path}), reason, gone ? AppText(kUnfinishedRemoved) : AppText(kUnfinishedKept)});
}

}  // namespace

bool IsPdfFileWhole(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32) return false;
    const qint64 tailSize = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tailSize)) return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype eof = tail.lastIndexOf("%%EOF");
    const qsizetype start = tail.lastIndexOf("startxref");
    if (eof < 0 || start < 0 || start > eof) return false;
    bool ok = false;
    const qint64 offset = tail.mid(start + 9, eof - start - 9).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= file.size() || !file.seek(offset)) return false;
    return file.read(4) == "xref";
}

int RunPrintJob(QPrinter& printer, int pages, const std::function<void(QPainter& painter, int page)>& paintPage) {
    if (pages <= 0) return 0;
    const bool toFile = PrintsToFile(printer);
    const QString path = toFile ? printer.outputFileName() : QString();
    QPainter painter;
    if (!painter.begin(&printer)) {
        TellNotStarted(printer, toFile, path);
        return 0;
    }
    // Pictures print pixel for pixel: a PDF would otherwise hold them as JPEG, which smears hard
    // edges (pixel art, cursors, palettes).
    painter.setRenderHint(QPainter::LosslessImageRendering);
    int printed = 0;
    bool refused = false;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !printer.newPage()) {
            refused = true;
            break;
        }
        paintPage(painter, page);
        ++printed;
    }
    const bool ended = painter.end();
    if (refused || !ended || printer.printerState() == QPrinter::Error || (toFile && !IsPdfFileWhole(path))) {
        TellUnfinished(printer, toFile, path);
        return 0;
    }
    return printed;
}
