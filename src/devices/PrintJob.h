#pragma once
// The one way every window prints: the painter starts on the printer, each page of the range the
// user chose is painted, and the job finishes. A print that cannot start, or fails while it writes
// or finishes, is told to the user with the reason. A PDF file is written beside its target and
// takes the target's name only once whole, so no half file ever bears it (a print to a full disk,
// a stopped print or a killed program otherwise leaves a file that looks like a print). Pictures
// are printed losslessly. A preview paints every page through the same path; it writes no file
// and is not checked as one. The pages are painted on a worker thread while the event loop runs:
// the windows repaint, a progress window with Cancel shows, Esc, Cancel, a close of the window
// or a signal's end stop the print after the page (or the part of a page) under way, and what
// it wrote is removed. Other input waits for the end of the print.

#include <QString>

#include <functional>

class QPainter;
class QPrintDialog;
class QPrinter;
class QWidget;

// Paints the pages of the printer's range within 1 to `pages` (all of them without a range) with
// `paintPage` (the painter has begun on the printer and moved to that page), as many copies as
// the printer asks for when it cannot repeat them itself (a PDF file), collated or not, last page
// first when the printer asks for it (a preview shows them in order). Returns
// the number of pages printed, or 0 when nothing was printed: no page to print (nothing is said),
// a range wholly past the last page (said), a print stopped (nothing said), or a failure, which
// the user has been told. `paintPage` runs on a worker thread: it reads what the window holds and
// changes nothing; it may paint QImages, fonts and texts, never widgets or pixmaps.
int RunPrintJob(QPrinter& printer, int pages, const std::function<void(QPainter& painter, int page)>& paintPage);

// Inside `paintPage`: the print was asked to stop. A page made of many slow parts (pictures read
// from their files) stops between them.
bool PrintJobStopping();

// Makes the system's print dialog refuse, with the reason, an output file that is a named pipe
// nobody reads, instead of waiting for a reader (the dialog stays open), and take a range typed
// backwards ("5 to 2") as those pages in order. Every print dialog of the program goes through it.
void CheckPrintDialogFile(QPrintDialog& dialog);

// The system's print dialog on `printer`, checked as above; false when cancelled.
bool AskPrintSetup(QPrinter& printer, QWidget* parent);

// The print preview window of `printer`, its pages painted by `paint` (which prints through
// RunPrintJob). Its own Print button asks through AskPrintSetup. A preview stopped while its
// pages are painted does not open.
void ShowPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint);

// The first and last page of `pages` that a print to `printer` prints: its range cut at the last
// page, or all pages. False when the range lies wholly past the last page: the user has been told
// and nothing is to be printed.
bool PrintedPageSpan(const QPrinter& printer, int pages, int& first, int& last);

// True when the file at `path` is a PDF written to its end: its last cross-reference offset
// points at the cross-reference of the file. A file that is not a plain file (a device) cannot be
// judged and counts as whole.
bool IsPdfFileWhole(const QString& path);

// The file a print writes instead of its target: a new file beside it, which replaces the target
// by Commit once whole. Destroyed without Commit it is removed. A target that is no plain file (a
// device) is written as it is. An existing file the user may write, in a folder that takes no new
// file, is printed into the program's temporary folder and copied over the target once whole (as
// the saves do). While it exists, the end of the program removes it (RemoveUnfinishedPrintFiles).
class CPrintFileBeside {
public:
    explicit CPrintFileBeside(const QString& target);
    ~CPrintFileBeside();
    CPrintFileBeside(const CPrintFileBeside&) = delete;
    CPrintFileBeside& operator=(const CPrintFileBeside&) = delete;
    // Where the print goes (empty when no file could be made there: ErrorString says why).
    QString Path() const { return m_path; }
    QString ErrorString() const { return m_error; }
    // Gives the file the target's name; false (ErrorString says why) when it cannot.
    bool Commit();
    // Removes the file now.
    void Discard();

private:
    QString m_target, m_path, m_error;
    bool m_beside = false;
    bool m_elsewhere = false;  // in the temporary folder, copied over the target by Commit
    int m_slot = -1;
};

// Stops the prints under way after the page they paint, removing their files; for an end of the
// program that does not wait for them.
void StopPrintJobs();
// Removes the files of the prints under way at once. Only removes names (no allocation, no lock):
// it may be called from a signal handler.
void RemoveUnfinishedPrintFiles();
