#pragma once
// The print options every printing view asks for first: the cursor editor (1336), the image
// views (1338), the explorer, search and librarian lists (1335) and the cursor-library and
// program-file views (1337). The dialogs hold the values only; the views print. The same dialog
// serves Print... and Print Preview (m_bPreview changes the caption).

#include <QString>

#include "ui/VtDialog.h"

class QLineEdit;

// The stored header and footer texts as printing uses them: an empty (or default-marked) text
// is the default, "{filename}" and "{pathname}|{date}  {time}  -  Page {page}".
QString PrintHeaderSetting();
QString PrintFooterSetting();

// What the four dialogs share: the header and footer group and the preview caption.
class CPrintOptionsDialog : public CVtDialog {
    Q_OBJECT
public:
    // The application's flag and texts into the members, and back after OK.
    void LoadHeaderFooterSettings();
    void StoreHeaderFooterSettings() const;

    QString m_strFooter;
    QString m_strHeader;
    int m_bPrintHeaderFooter = 0;
    int m_bPreview = 0;

protected:
    CPrintOptionsDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    bool OnInitDialog() override;
    void ExchangeHeaderFooter(CDataExchange* pDX);
    // The header and footer edits and labels follow the check box.
    void EnableHeaderFooterTexts(bool enable);
};

// The cursor and image dialogs: one page, poster (with its size and proportions), thumbnails
// (cursor dialog only), header and footer.
class CPrintOptionsPosterDialog : public CPrintOptionsDialog {
    Q_OBJECT
public:
    ~CPrintOptionsPosterDialog() override;
    void OnCommand(int id, int code, QWidget* control) override;

    int m_nPrintType = -1;  // 0 one page, 1 poster, 2 thumbnails
    int m_nPosterWidth = 0;
    int m_nPosterHeight = 0;
    int m_bConstrainProportions = 0;
    int m_nRefWidth = 0;
    int m_nRefHeight = 0;
    int m_nPendingEdit = 0;  // 1 the width edit had the focus last, 2 the height edit

    // Focus changes of the size edits (the dialog's own filter calls these).
    void OnSizeEditFocus(int id, bool gained);

protected:
    CPrintOptionsPosterDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ApplyEnablingRule();
    void HeightFromWidth();
    // After a refused size: the edit that has the focus again is the one being edited.
    void KeepEditOfRefusedSize();
    void WidthFromHeight();
    QLineEdit* SizeEdit(int id) const;
    QObject* m_pFocusFilter = nullptr;
};

class CDialPrintOptionsCursor : public CPrintOptionsPosterDialog {
    Q_OBJECT
public:
    explicit CDialPrintOptionsCursor(QWidget* parent = nullptr);
};

class CDialPrintOptionsImage : public CPrintOptionsPosterDialog {
    Q_OBJECT
public:
    explicit CDialPrintOptionsImage(QWidget* parent = nullptr);
};

// Item lists: all or selected items, the item size (0.8, 1.6, 2.4 or 3.2 inches).
class CDialPrintOptionsList : public CPrintOptionsDialog {
    Q_OBJECT
public:
    explicit CDialPrintOptionsList(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;

    int m_nSelection = -1;  // 0 all, 1 selected
    int m_nItemSize = -1;   // 0 very small .. 3 large

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ApplyEnablingRule();
};

// Cursor libraries and program files: all or selected cursors.
class CDialPrintOptionsLibrary : public CPrintOptionsDialog {
    Q_OBJECT
public:
    explicit CDialPrintOptionsLibrary(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;

    int m_nSelection = -1;  // 0 all, 1 selected

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
