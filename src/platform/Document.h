#pragma once
// CDocument: the data behind one or more views, created by a CDocTemplate. Reading and writing
// go through Serialize with a CArchive bound to the file; a save writes a temporary file and
// replaces the old one only when complete and still as it was (WriteDocumentFile). When its last
// view goes away (or OnCloseDocument runs) the document leaves its template and is deleted from
// the event loop.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/CmdTarget.h"

class CArchive;
class CDocTemplate;

// What a file on disk was when it was last read or written here: another program that writes
// or replaces it changes one of these. The digest of its bytes tells a touch (a new time, the same
// bytes) from a change.
struct DiskFileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    // Of the bytes of a regular file that could be read whole; empty otherwise.
    QByteArray digest;
    bool operator==(const DiskFileStamp&) const = default;
};
// The file's stamp with the digest of its bytes; a fifo or device is never read.
DiskFileStamp ReadDiskFileStamp(const QString& path);
// Whether a file that is there now is not the one stamped: written, replaced or put in place of
// a missing one since. A file that is gone is not changed (a save recreates it), nor is one whose
// bytes are those stamped, whatever its time says; `refreshed`, when given, then takes its stamp
// as it is now.
bool IsChangedSince(const DiskFileStamp& stamp, const QString& path, DiskFileStamp* refreshed = nullptr);
// Asks whether a save may write over `path`, which another program changed: true on Yes. The
// application installs the program's own question box; without it a plain one asks.
bool AskOverwriteChangedFile(const QString& path);
QString ChangedFileQuestionText(const QString& path);
// After a save of `path` that failed: when another program changed the file while it was being
// written (the new content then waits beside it), that question is asked now. Yes puts the new
// file in place (written); No, or `ask` false for a save the user stopped, removes it (declined).
// notChanged for any other failure, or when the new file cannot be put in place (the cause is
// then noted for the failure message).
enum class ChangedDuringSave { notChanged, written, declined };
ChangedDuringSave SettleChangedDuringSave(const QString& path, bool ask = true);
// After a save of `path` that failed: the message for what stood at the name and refused the
// write (a file made read-only meanwhile, a folder), in the program's words; empty for any other
// failure, whose message the caller has.
QString SaveRefusalText(const QString& path);
// The one way a document's file is written: `write` (run on this thread) puts the new file in place
// only when the file is still as it was when the write began; one another program changed during
// the write is asked about then, the new file waiting beside it (SettleChangedDuringSave). declined:
// the user kept the other program's file, which needs no message; failed: the cause is noted.
enum class DocumentWrite { written, declined, failed };
DocumentWrite WriteDocumentFile(const QString& path, const std::function<bool()>& write);
void SetChangedFileQuestion(std::function<bool(const QString& path)> ask);
class CMDIChildWnd;
class CObject;
class CView;

class CDocument : public QObject, public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path and, from its file name, the title; adds the path to the recent-file list
    // (through the hook the application installs) when asked.
    virtual void SetPathName(const QString& path, bool addToMRU = true);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const QList<CView*>& GetViews() const { return m_viewList; }
    CView* GetFirstView() const { return m_viewList.isEmpty() ? nullptr : m_viewList.first(); }
    // Calls OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, intptr_t hint = 0, CObject* hintObject = nullptr);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Closes every frame showing the document, empties it and deletes it (later, from the
    // event loop). Safe to call more than once.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);

    // Asks whether to save a modified document; false when the user cancels or the save fails.
    virtual bool SaveModified();

    // A close of the document runs: its question is open (or answered while a close of several
    // documents asks about the others), or it is closing. A close that meets it (one started from
    // the event loop of that question) asks nothing, saves nothing and closes nothing.
    bool IsCloseRunning() const { return m_nCloseHolds > 0 || m_bClosing; }
    // Marks a close of the document as running while it lives.
    class CloseHold {
    public:
        explicit CloseHold(CDocument* doc);
        ~CloseHold();
        CloseHold(CloseHold&& other) noexcept : m_pDoc(std::move(other.m_pDoc)) { other.m_pDoc = nullptr; }
        CloseHold(const CloseHold&) = delete;
        CloseHold& operator=(const CloseHold&) = delete;
        CloseHold& operator=(CloseHold&&) = delete;

    private:
        QPointer<CDocument> m_pDoc;
    };
    // SaveModified for a close of this document: false, with nothing asked, when a close of it
    // already runs.
    bool SaveModifiedForClose();
    // Saves under `path`, or under a name the user chooses when it is empty; with `replace`
    // the document takes the new path.
    virtual bool DoSave(const QString& path, bool replace = true);
    // Saves under the document's path, asking for a name when it has none or the file is read-only.
    virtual bool DoFileSave();

    // The application's recent-file list.
    static void SetRecentFileHook(std::function<void(const QString&)> hook);
    // The application's save dialog for documents without one of their own: it asks, before it
    // gives a name that is taken, whether to write over that file (and looks again after the
    // answer). Without one, such documents are not saved under a new name.
    static void SetSaveAsNameHook(std::function<bool(QString& path)> hook);

    // The document's file as read or last written here: taken whenever the path is set (after an
    // open or a save) and after each write of the document's own file.
    void RememberDiskFile();
    const DiskFileStamp& GetDiskStamp() const { return m_diskStamp; }
    // Another program changed the document's own file at `path` since it was read or written here.
    // A file only touched is not changed: its new stamp is taken.
    bool IsDiskFileChanged(const QString& path) const;
    // Before a save writes over the document's own file: when another program changed it, asks
    // whether to write over it. False (No) leaves the file and the modified mark as they are.
    bool ConfirmOverwriteChangedFile(const QString& path);

protected:
    // The save-as name; false when the user cancels.
    virtual bool PromptSaveFileName(QString& path);
    // Tells the user that reading or writing the file failed.
    virtual void ReportSaveLoadFailure(const QString& path, bool saving);
    void UpdateFrameTitles();

private:
    friend class CDocTemplate;
    friend class CView;

    QString m_strTitle;
    QString m_strPathName;
    QString m_strStampPath;
    mutable DiskFileStamp m_diskStamp;
    bool m_bModified = false;
    bool m_bClosing = false;
    int m_nCloseHolds = 0;
    CDocTemplate* m_pDocTemplate = nullptr;
    QList<CView*> m_viewList;
};
