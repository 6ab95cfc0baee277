#pragma once
// The questions and messages of the application shell, behind one interface so that a caller
// that must not block can answer them without a window. The default shows the program's own
// dialogs (tests answer those through the toolkit's modal hook). Answers use the button ids of the message boxes (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).

#include "ui/FileFilter.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QPrinter;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class CAppPrompts {
public:
    virtual ~CAppPrompts() = default;
    // A message box; a text may carry a title before a '|'. flags: a button type (MB_OK 0,
    // MB_YESNO 4, MB_YESNOCANCEL 3, ...) with an icon (0x10 stop, 0x30 exclamation, 0x40
    // information); the answer is the id of the button pressed.
    virtual int Message(const QString& text, uint32_t flags);
    // The About box.
    virtual void About();
    // The language module refused for its version: its name and the version the program expects.
    virtual void LanguageVersion(const QString& moduleName, const QString& version);
    // "Save Changes?" with the document's name: Yes, No or Cancel.
    virtual int SaveChanges(const QString& path);
    // The file name a cursor is saved under (in/out path; caption and filter string ids; default
    // extension "cur" or "ani"); false when cancelled.
    virtual bool SaveCursorAs(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt);
    // "Overwrite this Cursor file?" with the file's size and date lines: Yes, No or Cancel.
    virtual int OverwriteCursor(const QString& path, const QString& sizeLine, const QString& dateLine);
    // A cursor or library that is missing: IDOK creates a new one under that path.
    virtual int FileNotFound(const QString& path, bool library);
    // The project type question (0 static, 1 animated); false when cancelled. The cursor editor's
    // chooser answers dontAskAgain from its "Do not prompt" box; the shell's own question has no
    // such box and leaves it as it is.
    virtual bool AskCursorType(int& type, bool& dontAskAgain);
    // The project type of an image from a host plug-in (0 static, 1 animated; dialog 1492, never
    // the editor's chooser); false when cancelled.
    virtual bool TransferCursorType(int& type);
    // What to do with an image from a host plug-in (0 new cursor, 1 new image, 2 paste into the
    // active editor) and whether to ask again ("Do not prompt in the future"); false when
    // cancelled.
    virtual bool TransferOptions(bool editorActive, int& action, bool& dontPrompt);
    // Files to open (empty when cancelled); typeIndex (1-based, in and out) the type chosen, when
    // given.
    virtual QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                                  int* typeIndex = nullptr);
    // File > Open's files (empty when cancelled): also the typed name of a missing cursor file,
    // which opening offers to create; typeIndex (1-based) in and out.
    virtual QStringList OpenDocuments(const QString& title, const QString& folder, const QString& filter,
                                      int& typeIndex);
    // The address of a file to download (empty when cancelled).
    virtual QString DownloadAddress();
    // Downloads an address into a file; false when cancelled or failed (the file is then gone).
    virtual bool Download(const QString& url, const QString& localFile);
    // Opens an address or a file in the desktop's own program.
    virtual bool OpenExternally(const QString& target);
    // File > Printer Settings: the printer and its options for the prints that follow; false
    // when cancelled.
    virtual bool PrinterSettings(QPrinter& printer);

    // ----- file dialogs with the preview panel and the save dialog's type list
    // One file to open (empty when cancelled); typeIndex (1-based) in and out.
    virtual QString OpenFile(const QString& title, const QString& folder, const QString& filter, int& typeIndex);
    // The name to save under: the proposed name in, the chosen one out (its extension in step
    // with the chosen type, typeIndex 1-based in and out); an existing file is confirmed when
    // `confirmOverwrite`. False when cancelled; `path` then holds the folder browsed to.
    virtual bool SaveFileAs(QString& path, const QString& title, const QString& pipeFilter, int& typeIndex,
                            bool confirmOverwrite);
};

CAppPrompts& Prompts();
// Installs other prompts (null: the default ones). The caller keeps ownership.
void SetPrompts(CAppPrompts* prompts);
