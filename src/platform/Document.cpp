/*
 * Reads, writes and closes documents, and notices when another program has changed a file in
 * between. A stamp of the file (its entry plus a digest of its bytes) is taken when the path is
 * set and after each write; a save compares it before writing, and the write itself is guarded
 * against changes made meanwhile. Saving runs from DoFileSave through DoSave and OnSaveDocument to
 * WriteDocumentFile. Closing asks through SaveModifiedForClose first, then OnCloseDocument
 * detaches the views and leaves the deletions to the event loop.
 */
#include "platform/Document.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CommandIds.h"
#include "platform/DialogGuard.h"
#include "platform/DocTemplate.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/View.h"
#include "platform/core/Archive.h"
#include "platform/core/AtomicSave.h"

namespace {
// Shared by all documents. Without the first, no recent file is reported; without the second,
// saving under a chosen name fails unless PromptSaveFileName is overridden; without the third, a
// plain message box asks.
std::function<void(const QString&)> g_recentFileHook;
std::function<bool(QString&)> g_saveAsNameHook;
std::function<bool(const QString&)> g_changedFileQuestion;

DiskFileStamp StampOf(const struct stat& st) {
    DiskFileStamp stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005. The cast comes
    // first so that the product is computed in 64 bits.
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return stamp;
}

// The stamp without the digest: what the file's entry says.
DiskFileStamp StatStamp(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(orv::ToStdString(path).c_str(), &st) != 0) return {};
    return StampOf(st);
}

// Leaves the digest out, since a stamp from StatStamp has none and would otherwise differ from
// every full one.
bool SameEntry(const DiskFileStamp& a, const DiskFileStamp& b) {
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs && a.inode == b.inode &&
           a.device == b.device;
}

}  // namespace

DiskFileStamp ReadDiskFileStamp(const QString& path) {
    // The name's own bytes (the toolkit's encoding would read a name that is not UTF-8 as another).
    const QByteArray name = QByteArray::fromStdString(orv::ToStdString(path));
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) return {};
    DiskFileStamp stamp = StampOf(st);
    if (!S_ISREG(st.st_mode)) return stamp;
    // Opened without waiting: a fifo put in the file's place meanwhile has no writer to wait for.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return stamp;
    // The name may lead to another file than it did at the first stat, so the opened file is
    // looked at again. From here on the entry data and the digest describe the same open file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return stamp;
    }
    stamp = StampOf(st);
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    char buffer[65536];
    bool whole = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again. Any other error leaves the digest empty,
        // so that the hash of a part is not taken for that of the whole file.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) whole = false;
        if (got <= 0) break;
        hash.addData(QByteArrayView(buffer, got));
    }
    ::close(fd);
    if (whole) stamp.digest = hash.result();
    return stamp;
}

bool IsChangedSince(const DiskFileStamp& stamp, const QString& path, DiskFileStamp* refreshed) {
    const DiskFileStamp entry = StatStamp(path);
    if (!entry.exists || SameEntry(entry, stamp)) return false;
    // A different size settles it without reading the file. Without a digest in the stamp nothing
    // can show that the bytes are the same, so a differing entry counts as changed.
    if (!stamp.exists || stamp.digest.isEmpty() || entry.size != stamp.size) return true;
    // A new time or another inode over the same bytes: touched, or copied back as it was.
    DiskFileStamp now = ReadDiskFileStamp(path);
    if (now.digest.isEmpty() || now.digest != stamp.digest) return true;
    if (refreshed) *refreshed = std::move(now);
    return false;
}

void SetChangedFileQuestion(std::function<bool(const QString&)> ask) { g_changedFileQuestion = std::move(ask); }

QString ChangedFileQuestionText(const QString& path) {
    return QStringLiteral("The file \"%1\" was changed by another program since it was opened or last saved.\n"
                          "Do you want to write your changes over it?")
        .arg(path);
}

ChangedDuringSave SettleChangedDuringSave(const QString& path, bool ask) {
    // A copy, so that both paths stay usable after the note is cleared and the question has run.
    const orv::FileErrorNote note = orv::LastFileError();
    std::error_code ec;
    const std::filesystem::path target = orv::QStringToPath(path);
    // Through a link the save went to the file it points to.
    if (!note.changedMeanwhile || note.keptPath.empty() ||
        (note.path != target.string() && note.path != std::filesystem::weakly_canonical(target, ec).string()))
        return ChangedDuringSave::notChanged;
    orv::ClearFileError();
    if (ask && AskOverwriteChangedFile(path))
        return orv::PutKeptSaveInPlace(note.keptPath, note.path) ? ChangedDuringSave::written : ChangedDuringSave::notChanged;
    orv::DiscardKeptSave(note.keptPath);
    return ChangedDuringSave::declined;
}

QString SaveRefusalText(const QString& path) {
    const orv::FileErrorNote& note = orv::LastFileError();
    if (note.error == 0 || !note.writing) return {};
    if (note.madeReadOnly) return QStringLiteral("\"%1\" was made read-only meanwhile: it was not written over.").arg(path);
    if (note.notAFile) return QStringLiteral("\"%1\" cannot be written: it is a folder, not a file.").arg(path);
    return {};
}

DocumentWrite WriteDocumentFile(const QString& path, const std::function<bool()>& write) {
    {
        // The guard covers the write alone. It ends with this block, before the user is asked and
        // a kept file may be put in place.
        const orv::GuardAgainstChangesMeanwhile guard;
        if (write()) return DocumentWrite::written;
    }
    switch (SettleChangedDuringSave(path)) {
        case ChangedDuringSave::written: return DocumentWrite::written;
        case ChangedDuringSave::declined: return DocumentWrite::declined;
        case ChangedDuringSave::notChanged: break;
    }
    return DocumentWrite::failed;
}

bool AskOverwriteChangedFile(const QString& path) {
    if (g_changedFileQuestion) return g_changedFileQuestion(path);
    return QMessageBox::warning(nullptr, QString(), ChangedFileQuestionText(path), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

CDocument::CDocument() {
    // Code of its own that runs a dialog may still hold it when a nested command closes it.
    KeepAliveInNestedLoops(this);
    addCommand(ID_FILE_CLOSE, [this] {
        // The hold taken inside SaveModifiedForClose is released by the time it returns; from
        // there m_bClosing marks the close as running.
        if (SaveModifiedForClose()) OnCloseDocument();
    });
    addCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    addCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
}

CDocument::~CDocument() {
    // Views that outlive the document must not call back into it.
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetRecentFileHook(std::function<void(const QString&)> hook) { g_recentFileHook = std::move(hook); }

void CDocument::SetSaveAsNameHook(std::function<bool(QString& path)> hook) { g_saveAsNameHook = std::move(hook); }

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::SetPathName(const QString& path, bool addToMRU) {
    m_strPathName = path;
    // Must follow the assignment above, as the stamp is taken of m_strPathName.
    RememberDiskFile();
    SetTitle(QFileInfo(path).fileName());
    if (addToMRU && g_recentFileHook) g_recentFileHook(path);
}

void CDocument::RememberDiskFile() {
    m_strStampPath = m_strPathName;
    m_diskStamp = ReadDiskFileStamp(m_strPathName);
}

bool CDocument::IsDiskFileChanged(const QString& path) const {
    if (path.isEmpty() || m_strStampPath.isEmpty()) return false;
    // The stamp speaks for the document's own file only, so a save to another name is not
    // compared. Absolute paths are used so that a relative and a full spelling of one file still
    // match.
    if (path != m_strStampPath && QFileInfo(path).absoluteFilePath() != QFileInfo(m_strStampPath).absoluteFilePath())
        return false;
    // When only the time or inode differs, m_diskStamp takes the new entry, and the next check
    // need not read the file again. That is why the member is mutable.
    return IsChangedSince(m_diskStamp, path, &m_diskStamp);
}

bool CDocument::ConfirmOverwriteChangedFile(const QString& path) {
    // A folder in the file's place is not a changed file to write over: the save refuses it in
    // words.
    struct stat st {};
    if (::stat(orv::QStringToPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (!IsDiskFileChanged(path)) return true;
    if (!AskOverwriteChangedFile(path)) return false;
    // Asked once: a save that fails after this Yes does not ask again for the same change.
    m_diskStamp = ReadDiskFileStamp(path);
    return true;
}

void CDocument::UpdateFrameTitles() {
    for (CView* view : m_viewList)
        if (CMDIChildWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle();
}

void CDocument::AddView(CView* view) {
    if (!view || m_viewList.contains(view)) return;
    // A view has one document at a time. Taking the last view from another document closes that
    // document, through RemoveView.
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_viewList.append(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    if (!m_viewList.removeOne(view)) return;
    view->m_pDocument = nullptr;
    if (m_viewList.isEmpty() && !m_bClosing) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, intptr_t hint, CObject* hintObject) {
    // A copy, so that an OnUpdate which adds or removes a view does not change the list being
    // walked.
    const QList<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path) {
    // The file is loaded before DeleteContents, so one that cannot be read leaves the present
    // contents alone.
    auto bytes = CArchive::LoadFile(orv::QStringToPath(path));
    if (!bytes) {
        ReportSaveLoadFailure(path, false);
        return false;
    }
    DeleteContents();
    SetModifiedFlag(true);  // dirty while half-read
    try {
        CArchive ar(CArchive::load, std::move(*bytes));
        ar.SetFilePath(orv::QStringToPath(path));
        Serialize(ar);
    } catch (const CArchiveException&) {
        DeleteContents();
        ReportSaveLoadFailure(path, false);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path) {
    // Serialize fills the archive first and SaveToFile runs afterwards, so an exception while
    // storing returns before the file is written.
    CArchive ar(CArchive::store);
    ar.SetFilePath(orv::QStringToPath(path));
    try {
        Serialize(ar);
    } catch (const CArchiveException&) {
        ReportSaveLoadFailure(path, true);
        return false;
    }
    const DocumentWrite written = WriteDocumentFile(path, [&] { return ar.SaveToFile(orv::QStringToPath(path)); });
    // A declined write returns false as well, but without a message, as the user chose it.
    if (written == DocumentWrite::failed) ReportSaveLoadFailure(path, true);
    if (written != DocumentWrite::written) return false;
    // Under another name the old stamp stays; DoSave then calls SetPathName when the document
    // takes that name, and this stamps the new file.
    if (path == m_strPathName) RememberDiskFile();
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    if (m_bClosing) return;
    m_bClosing = true;
    const QList<CView*> views = m_viewList;
    // Emptied before the frames go, so that a RemoveView from a dying view finds nothing and
    // starts no second close.
    m_viewList.clear();
    // A set, because several views can share one frame, which is to be hidden and scheduled for
    // deletion once.
    QSet<CMDIChildWnd*> frames;
    for (CView* view : views) {
        view->m_pDocument = nullptr;
        if (CMDIChildWnd* frame = view->GetParentFrame()) frames.insert(frame);
    }
    // The frames go from the event loop: one of them may be running the close that got us here.
    for (CMDIChildWnd* frame : frames) {
        frame->hide();
        frame->deleteLater();
    }
    DeleteContents();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
    deleteLater();
}

void CDocument::Serialize(CArchive&) {}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    const QString name = m_strTitle.isEmpty() ? m_strPathName : m_strTitle;
    switch (QMessageBox::question(nullptr, QString(), QStringLiteral("Save changes to %1?").arg(name),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        // Yes lets the close go on only if the save succeeded; a cancelled file name or a failed
        // write keeps the document open.
        case QMessageBox::Yes: return DoFileSave();
        case QMessageBox::No: return true;
        default: return false;
    }
}

CDocument::CloseHold::CloseHold(CDocument* doc) : m_pDoc(doc) {
    // A count rather than a flag, so holds can overlap: with two alive, the end of one leaves 1
    // and the close still counts as running.
    if (m_pDoc) ++m_pDoc->m_nCloseHolds;
}

CDocument::CloseHold::~CloseHold() {
    // The QPointer is null if the document was deleted while the hold lived, and also after a
    // move.
    if (m_pDoc) --m_pDoc->m_nCloseHolds;
}

bool CDocument::SaveModifiedForClose() {
    // Tested before the hold is taken, since the hold itself makes IsCloseRunning true.
    if (IsCloseRunning()) return false;
    const CloseHold hold(this);
    return SaveModified();
}

bool CDocument::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        // The present path, or the title of a document without one, is what the prompt starts
        // from. A name that comes back from it does not pass through ConfirmOverwriteChangedFile.
        target = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        if (!PromptSaveFileName(target)) return false;
    } else if (!ConfirmOverwriteChangedFile(target)) {
        return false;
    }
    if (!OnSaveDocument(target)) return false;
    // Only after the write succeeded, so a failed save leaves the document with its old path and
    // title.
    if (replace) SetPathName(target);
    return true;
}

bool CDocument::DoFileSave() {
    // The empty path makes DoSave ask for a name.
    if (m_strPathName.isEmpty() || orv::IsReadOnlyFile(orv::ToStdString(m_strPathName))) return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CDocument::PromptSaveFileName(QString& path) { return g_saveAsNameHook && g_saveAsNameHook(path); }

void CDocument::ReportSaveLoadFailure(const QString&, bool) {}
