#pragma once
// Properties of librarian items (and of search results): a sheet with the facts of one file or
// the count and size of several, and, while item information is kept, the texts the librarian
// stores beside each file in its ".ii" file (author, keywords, description).

#include <QString>

#include <string>
#include <vector>

#include "ui/VtPropertySheet.h"

class CExplorerElement;
class CExplorerListCtrl;

// The page that was active when a sheet was last closed with OK; the next sheet opens on it.
extern int g_nItemPropLastPage;

class CItemPropImage : public CVtPropertyPage {
    Q_OBJECT
public:
    CItemPropImage();
    QString m_strColors, m_strSize, m_strLocation, m_strFormat, m_strMemory, m_strFileName, m_strFileSize,
        m_strModified;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CItemPropSelection : public CVtPropertyPage {
    Q_OBJECT
public:
    CItemPropSelection();
    QString m_strItems, m_strTotalSize;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CItemPropIdentite : public CVtPropertyPage {
    Q_OBJECT
public:
    CItemPropIdentite();
    QString m_strAuthor, m_strKeywords;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CItemPropCommentaire : public CVtPropertyPage {
    Q_OBJECT
public:
    CItemPropCommentaire();
    QString m_strDescription;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CItemPropertySheet : public CVtPropertySheet {
    Q_OBJECT
public:
    // `selection`: several files (the Selection page instead of the file's facts).
    explicit CItemPropertySheet(int selection, QWidget* parent = nullptr);

    CItemPropImage m_pageImage;
    CItemPropSelection m_pageSelection;
    CItemPropIdentite m_pageIdentite;
    CItemPropCommentaire m_pageCommentaire;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(QWidget* focus, QKeyEvent* event) override;
};

// The texts a sheet shows for several files: the first file's, each emptied where another file
// differs.
struct ItemTexts {
    std::string author, keywords, description;
};
ItemTexts CommonItemTexts(const std::vector<CExplorerElement*>& files);
// An information file that could not be written (or, `unreadable`, was left as it is because it
// could not be read): the item's path and the reason (EBADMSG: damaged), with the write's own
// words when it had them (a folder or a file made read-only at the name meanwhile).
struct ItemTextsRefused {
    std::string path;
    int error = 0;
    bool unreadable = false;
    QString words{};
};
// Gives every file each text that was changed from `start`, over what its information file holds
// now, and writes it; the others stay as they are on disk.
// Only files (never folders or the parent entry) are written; returns how many were written. A
// file whose information file cannot be written keeps its old texts and goes into `refused`.
int ApplyItemTexts(const std::vector<CExplorerElement*>& files, const ItemTexts& start, const ItemTexts& edited,
                   std::vector<ItemTextsRefused>* refused = nullptr);
// What the user is told of them: each item named with its reason, and that the texts were not kept.
QString ItemTextsRefusedText(const std::vector<ItemTextsRefused>& refused);

// Properties of the list's selected files: the sheet, then the texts written on OK. With no file
// selected, the information about the selected folders stands in for the desktop's own sheet.
// False when nothing was shown.
bool ShowItemProperties(CExplorerListCtrl& list, const std::string& librarianRoot);
// Properties of a folder (the tree's): the folder information.
void ShowFolderProperties(const std::string& folder);
