#pragma once
// The window a print or a preview shows while its pages are painted: which page of how many, and
// Cancel. Cancel, Esc, a close of the window or its rejection (as the end of the program rejects
// every open question) end it as rejected: the print stops.

#include <QDialog>

class QLabel;
class QProgressBar;

class CPrintProgress : public QDialog {
public:
    // `pages`: how many pages are painted in all (copies included); `preview`: the pages go to
    // the print preview.
    CPrintProgress(QWidget* parent, const QString& docName, int pages, bool preview);

    // `done` pages are painted.
    void SetDone(int done);
    // A print whose pages cannot be counted as they go (the web engine's): `text` says what
    // prints, and the bar only shows that it runs.
    void SetUncounted(const QString& text);

private:
    QLabel* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
    int m_nPages = 0;
    int m_nShown = -1;
    bool m_bPreview = false;
};
