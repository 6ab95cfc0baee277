#pragma once
// The one way every window prints: the painter starts on the printer, each page is painted, and
// the job finishes. A print that cannot start, or fails while it writes or finishes, is told to
// the user with the reason, and a PDF file left unfinished is removed (a print to a full disk
// otherwise leaves a file that looks like a print). Pictures are printed losslessly. A preview
// paints through the same path; it writes no file and is not checked as one.

#include <QString>

#include <functional>

class QPainter;
class QPrinter;

// Paints pages 1 to `pages` with `paintPage` (the painter has begun on the printer and moved to
// that page). Returns the number of pages printed, or 0 when nothing was printed: no page to print
// (nothing is said), or a failure, which the user has been told.
int RunPrintJob(QPrinter& printer, int pages, const std::function<void(QPainter& painter, int page)>& paintPage);

// True when the file at `path` is a PDF written to its end: its last cross-reference offset
// points at the cross-reference of the file. A file that is not a plain file (a device) cannot be
// judged and counts as whole.
bool IsPdfFileWhole(const QString& path);
