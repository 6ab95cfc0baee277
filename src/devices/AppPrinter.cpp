#include "devices/AppPrinter.h"

#include <QPrinter>

namespace {
QPrinter* g_pAppPrinter = nullptr;
}

void SetAppPrinter(QPrinter* printer) { g_pAppPrinter = printer; }

QPrinter* AppPrinter() { return g_pAppPrinter; }

void StartFromAppPrinter(QPrinter& printer) {
    const QPrinter* chosen = g_pAppPrinter;
    if (!chosen || &printer == chosen) return;
    // A printer name chooses the native output; a file of PDF output needs its format first.
    if (chosen->outputFormat() == QPrinter::PdfFormat) printer.setOutputFormat(QPrinter::PdfFormat);
    else if (!chosen->printerName().isEmpty()) printer.setPrinterName(chosen->printerName());
    if (!chosen->outputFileName().isEmpty()) printer.setOutputFileName(chosen->outputFileName());
    printer.setPageLayout(chosen->pageLayout());
    printer.setColorMode(chosen->colorMode());
    printer.setDuplex(chosen->duplex());
}
