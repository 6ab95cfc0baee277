#pragma once
// The program's settings: sections of named integer, string and binary values, kept in INI
// files under the user's config folder (the program's own key: Vantrel/Orvanet.ini; the
// maker-wide key shared by the maker's programs: Vantrel.ini). Every write reaches the file at
// once unless a CProfileStore::Batch is open, which writes once when it closes; a value the store
// holds already is not written again. Another instance of the program may write the same file:
// a write puts this run's changes over the file as it is now, and one instance at a time reads
// and writes it (orv::SharedFileLock). The file is written by the program's save
// (orv::WriteFileAtomically), which keeps what the file is: its other names, owner, mode and
// access list.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace orv {
class SharedFileLock;
}

class CProfileStore {
public:
    // A store over one INI file.
    explicit CProfileStore(const QString& iniPath);
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // The writes answer whether the file took the value. Each failure is told to the user by the
    // write failure handler below (the file and the cause), so a caller need not look at it.

    // The default when the value is missing or not an integer.
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);

    // The default when the value is missing or holds binary data. A text with bytes that are no
    // UTF-8 (a file name's) is stored as its bytes and reads back as it was written.
    QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {}) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    // False when the value is missing or not binary.
    bool GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data);

    // Removes one value (nothing when it is missing).
    bool DeleteProfileEntry(const QString& section, const QString& entry);

    bool HasSection(const QString& section) const;
    // The value is there (of any kind, empty or not).
    bool HasEntry(const QString& section, const QString& entry) const;
    // The file as it is now, read into a store of its own that never writes it (another instance
    // of the program may have written the file since this store read it); null when there is no
    // file or it cannot be read. A file that holds the same bytes as at the last call gives the same
    // store. Called within a batch, it holds the file for this process until the batch's write;
    // null when another instance held it past the wait (the batch's write is then refused).
    std::shared_ptr<const CProfileStore> FileAsItIsNow() const;
    // The last write of the file failed (it holds what it held before).
    bool WriteFailed() const { return m_bFailed; }
    QString FileName() const;
    // Why the file was not read, in words (a pipe, a folder or a device in its place, a size no
    // settings file has, a last line cut short), or empty. Such a store holds its values in memory only: it never reads
    // nor writes over what bears the file's name, and every write of it fails.
    QString ReadRefusal() const { return m_strRefusal; }
    // The lines of the file, as read, that hold no value (junk, a value without a name, a
    // comment): the settings' next write leaves them out.
    QStringList LinesLeftOut() const { return m_astrLinesLeftOut; }

    // Holds back the writes to the file until it goes away (for a save of many values). Over two
    // stores it writes both files at the same time (each write waits for the disk twice). Once
    // FileAsItIsNow has read the file in a batch, the file is held until the batch's write, so
    // that the write goes over what was read.
    class Batch {
    public:
        explicit Batch(CProfileStore& store);
        Batch(CProfileStore& store, CProfileStore& other);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CProfileStore& m_store;
        CProfileStore* m_other = nullptr;
    };

private:
    // A batch over the store starts and ends (the end lets go of the file).
    void BeginBatch();
    void EndBatch();
    QString Key(const QString& section, const QString& entry) const;
    bool Write(const QString& key, const QVariant& value);
    bool Flush();
    // Tells the failure handler about the write that just failed.
    void ReportFailure();
    // Holds the file for this process. Once another instance held it past the whole wait, the
    // store does not wait for it again until it has had it: it tries once.
    std::unique_ptr<orv::SharedFileLock> HoldFile() const;
    // Why the write may not go on under `lock` (another instance holds the file), or empty.
    QString HeldRefusal(const orv::SharedFileLock& lock) const;

    // Reads the values of the file, none when the file is refused; lines of the file the reader
    // would misplace are left out.
    void OpenSettings();

    QString m_strPath;
    QString m_strRefusal;
    QStringList m_astrLinesLeftOut;
    // The values as this run sees them, and the names of those changed (set or removed) since
    // the file last took them: only those go over the file as it is then.
    QVariantMap m_values;
    QSet<QString> m_changed;
    mutable std::unique_ptr<orv::SharedFileLock> m_pBatchLock;
    // Why another instance's hold on the file was refused after the whole wait, while this store
    // has not had the file since; empty otherwise.
    mutable QString m_strHeldElsewhere;
    bool m_bUnreadLines = false;  // the file holds lines the reader did not understand
    // FileAsItIsNow's last store and the bytes it was read from.
    mutable std::shared_ptr<const CProfileStore> m_pNow;
    mutable QByteArray m_nowBytes;
    int m_batchDepth = 0;
    bool m_bUnwritten = false;    // values set since the last write
    bool m_bFailed = false;       // the last write of the file failed
    bool m_bFailureNew = false;   // that failure is still to be told
    QString m_strFailure;         // why the last write failed, in words
};

// Called on the writing thread for each write of a store that fails (once for a batch): the
// file's name and the cause in words. The old file stays as it was.
void SetProfileWriteFailureHandler(std::function<void(const QString& file, const QString& cause)> handler);

// Called on the writing thread each time a store gave up its wait for its file, which another
// instance held past the whole wait (tests count the waits). Empty: nothing.
void SetProfileHeldFileHook(std::function<void(const QString& file)> hook);

// Values of the program's "specs" section: the text (the default when missing), and writing
// one (false when the file could not be written).
QString GetSpecsProfileString(const QString& name, const QString& defaultValue);
bool WriteSpecsProfileString(const QString& name, const QString& value);

// The two stores are made on first use and used from the interface thread only.
// The program's own settings (Vantrel/Orvanet.ini under the config folder).
CProfileStore& GetAppProfile();
// The maker-wide settings shared by the maker's programs (Vantrel.ini under the config folder).
CProfileStore& GetMakerProfile();

// Points both stores at other files (tests); empty paths go back to the standard files.
void SetProfileFilesForTesting(const QString& appIni, const QString& makerIni);
