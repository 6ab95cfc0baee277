#pragma once
// The program chooser of the File Associations page: the installed programs (the desktop's
// application entries) with their icons and names, and Other Program to browse for any other.

#include "ui/VtDialog.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One listed program, read from a desktop entry.
class CProgramEntry {
public:
    // Reads the entry file. It is not usable when it cannot be read, is not an application, is
    // hidden (Hidden, NoDisplay), has no Exec or names a program that is not there.
    explicit CProgramEntry(const QString& desktopFile);

    QString m_strDesktopFile;
    QString m_strPath;              // the program file
    QStringList m_arrArguments;     // the Exec line's other arguments (file codes included)
    QString m_strProductName;       // Name
    QString m_strInternalName;      // the program's file name
    QIcon m_icon;
    bool m_bNotUsable = false;

    // "Name (program)", or whichever exists.
    QString DisplayText() const;
    // The command a file type gets: the program quoted, then its arguments, the file as %1.
    QString CommandText() const;
};

// The usable programs of the applications folders (a user's entry hides the system's of the
// same id), sorted by name, byte-wise.
std::vector<std::unique_ptr<CProgramEntry>> EnumDesktopPrograms(const QStringList& applicationFolders);
// Those of this session's folders.
std::vector<std::unique_ptr<CProgramEntry>> EnumDesktopPrograms();

// The command a type gets for a program chosen by its path: "\"path\" %1".
QString ProgramCommandText(const QString& path);

// How Other Program asks for a program file (title, starting folder, filter; the chosen files,
// empty when cancelled). The shell installs its own file prompt, which tests answer; without
// one nothing is chosen.
using ProgramFilePrompt =
    std::function<QStringList(const QString& title, const QString& folder, const QString& filter)>;
void SetProgramFilePrompt(ProgramFilePrompt prompt);

class CDialChangeViewer : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialChangeViewer(QWidget* parent = nullptr);

    const std::vector<std::unique_ptr<CProgramEntry>>* m_pPrograms = nullptr;  // not owned
    int m_nEditorMode = 0;                                                     // 0 viewer, else editor
    QString m_strChosenPath;
    // The command of the chosen program (its entry's arguments, or "\"path\" %1" when browsed).
    QString m_strChosenCommand;

    // The line chosen last (for the process).
    static int s_nLastChosenLine;

    void OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void TakeSelectedLine();
    void OnOtherProgram();
    bool m_bFilled = false;
};
