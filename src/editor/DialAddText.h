#pragma once
// "Add text": a line of text, its font face, size, bold and italic, with a live preview.

#include <QFont>
#include <QString>

#include "ui/VtDialog.h"
#include "ui/VtWnd.h"

// The preview box: the text in the chosen font, centred on one line.
class CAddTextPreview : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    QFont m_font;
    QString m_strText;

protected:
    bool WindowProc(QEvent* event) override;
};

class CDialAddText : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddText(QWidget* parent = nullptr);
    int m_bBold = 0;
    int m_bItalic = 0;
    QString m_strFaceName;
    int m_nSize = 8;
    QString m_strText;  // at most 126 characters
    CAddTextPreview m_preview;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void BuildPreviewFont();
    bool m_bInitialized = false;
};

// The preview's font for a face (empty: the default face), a size in points (kept to 1..128),
// bold and italic, at the screen's vertical resolution, without smoothing.
QFont AddTextFont(const QString& face, int points, bool bold, bool italic, int scale = 1);
