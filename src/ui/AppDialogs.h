#pragma once
// Small modal dialogs of the application: About, "Save Changes?", the revert prompt, the two
// "File not found" questions, the "Load Error" dialog that asks for a new location of an item,
// and three offered dialogs (a radio choice, option flags, find criteria).

#include "ui/FileQuestionDialog.h"
#include "ui/VtDialog.h"

#include <functional>

class CDialAbout : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAbout(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

class CDialRadioChoice : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRadioChoice(QWidget* parent = nullptr);
    int m_nChoice = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// 6 save, 7 discard, 2 abandon the close.
class CDialSaveChanges : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialSaveChanges(QWidget* parent = nullptr);
    QString m_strDocument;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// 1 create a new document under the name, 5148 no, 2 Escape.
class CDialFileNotFound : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFileNotFound(QWidget* parent = nullptr);
    QString m_strPath;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    CDialFileNotFound(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    bool OnInitDialog() override;
};

// The same question for a missing cursor library.
class CDialFileNotFound2 : public CDialFileNotFound {
    Q_OBJECT
public:
    explicit CDialFileNotFound2(QWidget* parent = nullptr);
};

class CDialOptionFlags : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialOptionFlags(QWidget* parent = nullptr);
    int m_flags[19] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Retry (1) takes the edited path; Cancel (2) leaves the member as the caller set it.
class CLoadErrorDialog : public CVtDialog {
    Q_OBJECT
public:
    explicit CLoadErrorDialog(QWidget* parent = nullptr);
    QString m_strPath;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void OnBrowse();
};

// Reverts only on 6 ("&Yes").
class CDialRevert : public CFileQuestionDialog {
    Q_OBJECT
public:
    explicit CDialRevert(QWidget* parent = nullptr);
};

class CDialFindCriteria : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFindCriteria(QWidget* parent = nullptr);
    QString m_strAuthor;
    QString m_strDescription;
    QString m_strKeyword;
    QString m_strName;
    int m_nType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Shows the "Load Error" dialog with the path; 1 and the edited path after Retry, else 0 and
// the path unchanged.
int AskForFileLocation(QString& path);

// The program's single-file open dialog as the "Load Error" dialog's Browse uses it: title,
// starting path, Qt filter and its preselected entry; answers the chosen file or an empty
// text. Without an installed one the standard file dialog runs.
using OpenFileHandler = std::function<QString(QWidget* parent, const QString& title, const QString& start,
                                              const QString& filter, const QString& selectedFilter)>;
void SetOpenFileHandler(OpenFileHandler handler);
// The open-file filter list ("description|patterns|...") Browse offers, with its fourth entry
// preselected; the application installs the one of File > Open.
void SetFileLocationFilter(std::function<QString()> pipeFilter);
