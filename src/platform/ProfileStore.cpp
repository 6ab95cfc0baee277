#include "platform/ProfileStore.h"

#include <QFile>
#include <QDataStream>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>

#include "platform/QtConvert.h"
#include "platform/RegularFileQt.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SharedFile.h"

namespace {

QString StandardFile(const QString& relative) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + relative;
}

QString g_appIni;
QString g_makerIni;
std::unique_ptr<CProfileStore> g_app;
std::unique_ptr<CProfileStore> g_maker;

// QSettings takes '/' and '\' in a key as group separators: keep names whole.
QString EscapeName(QString name) {
    // Most names need nothing (the exit saves hundreds of them).
    if (!name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        return name;
    name.replace(QLatin1Char('%'), QLatin1String("%25"));
    name.replace(QLatin1Char('/'), QLatin1String("%2F"));
    name.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return name;
}

// The INI text of the settings, as the toolkit's INI reader takes it and its writer would write
// it: the file is written by the program's own save (which keeps its names, owner, mode and
// access list), never by the toolkit's, which replaces it by a new file.

// A key as the reader gives it: no leading, trailing or doubled '/'.
QString NormalizedKey(const QString& key) {
    QString normal;
    normal.reserve(key.size());
    for (QChar c : key)
        if (c != QLatin1Char('/') || (!normal.isEmpty() && !normal.endsWith(QLatin1Char('/')))) normal += c;
    if (normal.endsWith(QLatin1Char('/'))) normal.chop(1);
    return normal;
}

// Removes `key` and every key below it, as the reader's removal of a group does.
void RemoveWithItsGroup(QVariantMap& values, const QString& key) {
    values.remove(key);
    const QString prefix = key + QLatin1Char('/');
    for (auto it = values.lowerBound(prefix); it != values.end() && it.key().startsWith(prefix);) it = values.erase(it);
}

char HexDigit(uint n) { return "0123456789ABCDEF"[n & 15]; }

// A section or value name: letters, digits, '_', '-' and '.' as they are, '/' as '\', the rest
// as %XX or %UXXXX.
void AppendIniKey(const QString& key, QByteArray& out) {
    for (QChar qc : key) {
        const uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += HexDigit(c >> 4);
            out += HexDigit(c);
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += HexDigit(c >> shift);
        }
    }
}

bool IsHexDigit(uint c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A value's text: control characters, quotes and backslashes escaped, quoted when it holds a
// separator or starts or ends with a space. The binary forms ("@ByteArray(...)") keep to ASCII.
void AppendIniString(const QString& text, QByteArray& out) {
    const bool binary = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
                        text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    bool quoted = false;
    bool escapeNextIfHex = false;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (QChar qc : text) {
        const uint c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') quoted = true;
        if (escapeNextIfHex && IsHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
            case '\0': out += "\\0"; escapeNextIfHex = true; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '"':
            case '\\':
                out += '\\';
                out += static_cast<char>(c);
                break;
            default:
                if (c <= 0x1F || (c >= 0x7F && binary)) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeNextIfHex = true;
                } else if (!binary) {
                    out += QByteArray(utf8(QStringView(&qc, 1)));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (quoted || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value other than a list as the reader reads it back: its type in an "@...(...)" form where
// the text alone would not tell it.
QString IniValueText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
        }
        case QMetaType::QString:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
        case QMetaType::Float:
        case QMetaType::Double: {
            QString text = value.toString();
            if (text.contains(QChar::Null)) return QLatin1String("@String(") + text + QLatin1Char(')');
            if (text.startsWith(QLatin1Char('@'))) text.prepend(QLatin1Char('@'));
            return text;
        }
        case QMetaType::QRect: {
            const QRect r = value.toRect();
            return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
        }
        case QMetaType::QSize: {
            const QSize size = value.toSize();
            return QString::asprintf("@Size(%d %d)", size.width(), size.height());
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QString::asprintf("@Point(%d %d)", p.x(), p.y());
        }
        default: {
            const bool dateTime = value.typeId() == QMetaType::QDateTime;
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
            return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(bytes.constData(), bytes.size()) +
                   QLatin1Char(')');
        }
    }
}

void AppendIniValue(const QVariant& value, QByteArray& out) {
    if (value.typeId() != QMetaType::QStringList) return AppendIniString(IniValueText(value), out);
    // A list is its texts between commas; an empty one reads back as no value.
    const QStringList list = value.toStringList();
    if (list.isEmpty()) out += "@Invalid()";
    for (qsizetype k = 0; k < list.size(); ++k) {
        if (k != 0) out += ", ";
        AppendIniString(list[k], out);
    }
}

// The whole file: a section head for each section (the part of a key before its first '/'), keys
// outside any section under [General], a blank line between sections, each value on a line.
QByteArray IniText(const QVariantMap& values) {
    QMap<QString, QList<QVariantMap::const_iterator>> sections;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        sections[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }
    QByteArray text;
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        QByteArray head;
        AppendIniKey(section.key(), head);
        if (head.isEmpty())
            head = "[General]";
        else if (head.compare("general", Qt::CaseInsensitive) == 0)
            head = "[%General]";
        else
            head = '[' + head + ']';
        if (!text.isEmpty()) text += '\n';
        text += head + '\n';
        for (const QVariantMap::const_iterator& it : section.value()) {
            const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
            AppendIniKey(slash < 0 ? it.key() : it.key().mid(slash + 1), text);
            text += '=';
            AppendIniValue(it.value(), text);
            text += '\n';
        }
    }
    return text;
}

// The store holds `value` under `key` already, so that writing it would give the same file.
// Values read from the file are text; binary values and lists keep their own types.
bool Holds(const QVariantMap& values, const QString& key, const QVariant& value) {
    const QVariant held = values.value(key);
    if (!held.isValid()) return false;
    if (held.typeId() == value.typeId()) return held == value;
    return value.typeId() == QMetaType::Int && held.typeId() == QMetaType::QString && held.toString() == value.toString();
}

// Every value of an INI file as the reader takes it, and whether it met lines it did not understand.
QVariantMap ValuesOfFile(const QString& path, bool* unreadLines = nullptr) {
    const QSettings file(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : file.allKeys()) values.insert(key, file.value(key));
    if (unreadLines) *unreadLines = file.status() == QSettings::FormatError;
    return values;
}

// Qt's INI writer ends every line with a line break: a file whose text goes on after the last one
// was cut short (a writer that crashed, a copy that stopped) and its last value is not whole.
// Binary junk there is no value cut short: it is left out as a line the reader does not understand.
bool IsCutShort(const QByteArray& bytes) {
    QByteArray tail = bytes.sliced(bytes.lastIndexOf('\n') + 1);
    if (tail.trimmed().isEmpty()) return false;
    // The cut may fall inside a character.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, tail.size()); ++back) {
        const auto lead = static_cast<uint8_t>(tail[tail.size() - back]);
        if ((lead & 0xC0) == 0x80) continue;
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > back) tail.chop(back);
        break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(tail);
    if (utf8.hasError()) return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r')) || c.unicode() == 0x7F;
    });
}

QString CutShortWords() { return QStringLiteral("it is damaged or cut short (its last line is not whole)"); }

// The hidden copies a save of `file` keeps of the old settings while it writes, left by a run
// that was killed meanwhile (".name.XXXXXXXX.kept").
void RemoveKeptCopies(const std::filesystem::path& file) {
    const std::string prefix = "." + file.filename().string() + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 13 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".kept"))
            continue;
        const std::string number = name.substr(prefix.size(), 8);
        if (number.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        std::error_code removed;
        std::filesystem::remove(entry.path(), removed);
    }
}

// Reads at most `limit` bytes of an open regular file: asked for more than the file holds, the
// read would first make room for all of it (megabytes at every read of a small file).
QByteArray ReadUpTo(QFile& file, qint64 limit) { return file.read(std::min(limit, file.size() + 1)); }

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString ReadOnlyFileWords(int error) { return QStringLiteral("the file is read-only (%1)").arg(SystemText(error)); }

// Why the file could not be written, in words: what the writer of the file could not do. The
// save makes a new file in its folder (only a file with other names is written in place), so the
// folder must take files.
QString DescribeWriteFailure(const std::filesystem::path& file, qint64 bytes) {
    const std::filesystem::path folder = file.parent_path();
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return QStringLiteral("a folder has its name (%1)").arg(SystemText(EISDIR));
    const int folderError = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (folderError != 0)
        return QStringLiteral("its folder %1 cannot be used (%2)").arg(orv::PathToQString(folder), SystemText(folderError));
    if (::access(folder.c_str(), W_OK) != 0)
        return QStringLiteral("its folder %1 cannot be written to (%2)").arg(orv::PathToQString(folder), SystemText(errno));
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) return ReadOnlyFileWords(errno);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(bytes) > limit.rlim_cur)
        return QStringLiteral("the settings are larger than this session's file size limit of %1 bytes (%2)")
            .arg(static_cast<qulonglong>(limit.rlim_cur))
            .arg(SystemText(EFBIG));
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) < bytes)
        return SystemText(ENOSPC);
    const orv::FileErrorNote& note = orv::LastFileError();
    if (note.error != 0) return QString::fromStdString(orv::FileRefusalWords(note));
    return QStringLiteral("the file could not be written whole");
}

// Writes `bytes` as a new file at `path`; the error number of what failed, 0 when it is there whole.
// Written with the system's calls so that the cause of a short write (the file size limit, a full
// disk) is the system's, not a buffer's.
int WriteWhole(const QString& path, const QByteArray& bytes) {
    const std::filesystem::path file = orv::QStringToPath(path);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Every value the program stores is an entry of a section, named in plain text: a key outside
// any section, or one holding control characters or bytes that were no text, is what the reader
// made of lines it did not understand (a file of binary junk).
bool IsUnderstoodKey(const QString& key) {
    if (!key.contains(QLatin1Char('/'))) return false;
    return std::none_of(key.begin(), key.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter;
    });
}

// A line the reader would misplace rather than leave out: a section head without its closing
// bracket (the reader opens a section of that name, which every value after it would go to) and
// a value without a name.
bool IsMisreadLine(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    if (text.startsWith('[')) return !text.contains(']');
    return text.startsWith('=');
}

// A line the INI reader takes no value from, which its writer therefore leaves out: not blank,
// not a section head, and no "name=value" (a comment is none either).
bool HoldsNoValue(const QByteArray& line) {
    if (IsMisreadLine(line)) return true;
    const QByteArray text = line.trimmed();
    return !text.isEmpty() && !text.startsWith('[') && (text.startsWith(';') || !text.contains('='));
}

std::function<void(const QString&, const QString&)> g_failureHandler;
std::function<void(const QString&)> g_heldFileHook;

// A text holding bytes that were no UTF-8 (a file name's, kept as lone surrogates): the INI writer
// would put U+FFFD in their place, so such a text is stored as its bytes.
bool HoldsRawBytes(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
    return false;
}

}  // namespace

void SetProfileHeldFileHook(std::function<void(const QString& file)> hook) { g_heldFileHook = std::move(hook); }

void SetProfileWriteFailureHandler(std::function<void(const QString& file, const QString& cause)> handler) {
    g_failureHandler = std::move(handler);
}

CProfileStore::CProfileStore(const QString& iniPath) : m_strPath(iniPath) { OpenSettings(); }

void CProfileStore::OpenSettings() {
    const std::filesystem::path path = orv::QStringToPath(m_strPath);
    {
        // No other instance writes the file meanwhile, so a copy kept now is one a killed run left.
        const orv::SharedFileLock lock(path);
        if (lock.Refusal().empty()) RemoveKeptCopies(path);
    }
    // A pipe in the file's place would hold the reader until something writes into it, a device
    // would be read without end: neither is read, and the values live in memory only.
    m_strRefusal = QString::fromStdString(orv::UnreadableFileWords(path, orv::kMaxConfigFileBytes));
    if (m_strRefusal.isEmpty()) {
        // A file that may not be read (mode 000) would read as no settings at all, and the first
        // write would replace it with defaults: it is refused the same way.
        const int fd = orv::OpenRegularFileForRead(path);
        if (fd >= 0)
            ::close(fd);
        else if (errno != ENOENT && errno != ENOTDIR)
            m_strRefusal = QStringLiteral("it cannot be read (%1)").arg(SystemText(errno));
    }
    if (!m_strRefusal.isEmpty()) return;
    QFile file(m_strPath);
    if (!orv::OpenRegularFileForRead(file)) return;
    const QByteArray bytes = ReadUpTo(file, static_cast<qint64>(orv::kMaxConfigFileBytes));
    // What follows the cut is not known: the file is left as it is for the user to mend.
    if (IsCutShort(bytes)) {
        m_strRefusal = CutShortWords();
        return;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& line : lines)
        if (HoldsNoValue(line)) m_astrLinesLeftOut << QString::fromUtf8(line.trimmed());
    if (std::none_of(lines.begin(), lines.end(), IsMisreadLine)) {
        m_values = ValuesOfFile(m_strPath, &m_bUnreadLines);
        return;
    }
    // Read again without the misread lines, so that the values after them stay in their section;
    // the next write of the file leaves those lines out, as it does every line not understood.
    QTemporaryDir folder;
    QByteArray kept;
    for (const QByteArray& line : lines)
        if (!IsMisreadLine(line)) kept += line + '\n';
    const QString copy = folder.filePath(QStringLiteral("read.ini"));
    // A copy cut short (a file size limit, a full disk there) would drop the values after the
    // cut, and the next save with them. Read as it stands, the file's values after those lines
    // would go: such a file is left as it is, as one that cannot be read is.
    const int error = folder.isValid() ? WriteWhole(copy, kept) : EIO;
    if (error != 0) {
        m_strRefusal = QStringLiteral("it holds lines the reader does not understand, and the copy without them "
                                      "could not be written (%1)")
                           .arg(QString::fromStdString(orv::FileErrorWords(error)));
        return;
    }
    const QVariantMap asRead = ValuesOfFile(m_strPath, &m_bUnreadLines);
    m_values = ValuesOfFile(copy);
    // The file takes the values as understood at the next write, and loses the misread ones (a
    // value without a name is one of its section's: its removal takes the section with it).
    for (const QString& key : asRead.keys()) m_changed.insert(key);
    for (const QString& key : m_values.keys()) m_changed.insert(key);
    m_bUnreadLines = true;
}

CProfileStore::~CProfileStore() = default;

CProfileStore::Batch::Batch(CProfileStore& store) : m_store(store) { m_store.BeginBatch(); }

CProfileStore::Batch::Batch(CProfileStore& store, CProfileStore& other) : Batch(store) {
    if (&other == &store) return;
    m_other = &other;
    other.BeginBatch();
}

void CProfileStore::BeginBatch() { ++m_batchDepth; }

void CProfileStore::EndBatch() {
    if (m_batchDepth == 0) m_pBatchLock.reset();
}

CProfileStore::Batch::~Batch() {
    const bool store = --m_store.m_batchDepth == 0;
    const bool other = m_other && --m_other->m_batchDepth == 0;
    if (store && other && m_store.m_bUnwritten && m_other->m_bUnwritten) {
        // The store is used by one thread at a time: the other file is written beside this one.
        auto written = std::async(std::launch::async, [this] { m_other->Flush(); });
        m_store.Flush();
        written.wait();
    } else {
        if (store) m_store.Flush();
        if (other) m_other->Flush();
    }
    m_store.EndBatch();
    if (m_other) m_other->EndBatch();
    // Said here, on the caller's thread, once both files are done.
    if (store) m_store.ReportFailure();
    if (other) m_other->ReportFailure();
}

void CProfileStore::ReportFailure() {
    if (!m_bFailed || !m_bFailureNew || m_batchDepth > 0) return;
    m_bFailureNew = false;
    if (g_failureHandler) g_failureHandler(FileName(), m_strFailure);
}

QString CProfileStore::Key(const QString& section, const QString& entry) const {
    return EscapeName(section) + QLatin1Char('/') + EscapeName(entry);
}

bool CProfileStore::Flush() {
    if (m_batchDepth > 0) return true;
    m_bUnwritten = false;
    // Nothing to write (a batch of values the file holds already).
    if (m_changed.isEmpty() && !m_bFailed) return true;
    std::error_code ec;
    std::filesystem::path file = orv::QStringToPath(FileName());
    // Held from the read of the file as it is now to its write. A batch that read the file holds
    // it already, or was refused it: then the write is refused without another wait.
    const std::unique_ptr<orv::SharedFileLock> own = m_pBatchLock ? nullptr : HoldFile();
    const QString held = HeldRefusal(own ? *own : *m_pBatchLock);
    // What bears the file's name is no settings file (now, or since the start): nothing replaces it.
    QString unreadable = !m_strRefusal.isEmpty() ? m_strRefusal : held;
    if (unreadable.isEmpty())
        unreadable = QString::fromStdString(orv::UnreadableFileWords(file, orv::kMaxConfigFileBytes));
    // The user's mark that the file stays as it is, whoever runs the program: a new file would go
    // through the folder, past it.
    if (unreadable.isEmpty() && orv::IsReadOnlyFile(file)) unreadable = ReadOnlyFileWords(EACCES);
    if (unreadable.isEmpty()) {
        QFile now(m_strPath);
        if (orv::OpenRegularFileForRead(now) && IsCutShort(ReadUpTo(now, static_cast<qint64>(orv::kMaxConfigFileBytes))))
            unreadable = CutShortWords();
    }
    if (!unreadable.isEmpty()) {
        // A folder is told as the writer meets it.
        const QString cause = std::filesystem::is_directory(file, ec) ? DescribeWriteFailure(file, 0) : unreadable;
        m_bFailureNew = true;
        m_bFailed = true;
        m_strFailure = cause;
        return false;
    }
    // The file as it is now (another instance may have written it), with this run's changes over
    // it. Read by its bytes: the toolkit's reader keeps what it read of a name and reads it again
    // only when its size or time changed, which two writes within a tick of the clock may not do.
    const std::shared_ptr<const CProfileStore> now = FileAsItIsNow();
    QVariantMap values = now ? now->m_values : ValuesOfFile(m_strPath);
    // Removals first: one may take a whole section with it.
    for (const QString& key : std::as_const(m_changed))
        if (!m_values.contains(key)) RemoveWithItsGroup(values, NormalizedKey(key));
    for (const QString& key : std::as_const(m_changed))
        if (m_values.contains(key)) values.insert(NormalizedKey(key), m_values.value(key));
    // What the reader did not understand is dropped, as a bad line is, not carried on.
    values.removeIf([](const auto& item) { return !IsUnderstoodKey(item.key()); });
    // Through the program's save, which keeps the file's other names, owner, mode and access list.
    const QByteArray text = IniText(values);
    orv::ClearFileError();
    if (!orv::WriteFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.constData()),
                                                  static_cast<size_t>(text.size())))) {
        m_bFailed = true;
        m_strFailure = DescribeWriteFailure(file, text.size());
        m_bFailureNew = true;
        return false;
    }
    m_bFailed = false;
    // The file holds this run's values and what others wrote: this run sees it as it is now.
    m_changed.clear();
    m_values = std::move(values);
    m_bUnreadLines = false;
    return true;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    const QVariant v = m_values.value(Key(section, entry));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return defaultValue;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

bool CProfileStore::Write(const QString& key, const QVariant& value) {
    // A value the file holds already is not written again (the exit saves every setting, most
    // of them unchanged); after a failed write every value is written, so that the failure shows.
    if (!m_bFailed && !m_bUnreadLines && Holds(m_values, key, value)) return true;
    m_values.insert(key, value);
    m_changed.insert(key);
    m_bUnwritten = true;
    const bool written = Flush();
    ReportFailure();
    return written;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int value) {
    return Write(Key(section, entry), value);
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const {
    const QVariant v = m_values.value(Key(section, entry));
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        const QString text = orv::ToQString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return HoldsRawBytes(text) ? text : defaultValue;
    }
    if (!v.isValid()) return defaultValue;
    // A value holding commas reads back from INI as a list; it was one string when written.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    if (HoldsRawBytes(value)) return Write(Key(section, entry), QByteArray::fromStdString(orv::ToStdString(value)));
    return Write(Key(section, entry), value);
}

bool CProfileStore::DeleteProfileEntry(const QString& section, const QString& entry) {
    const QString key = Key(section, entry);
    if (!m_values.contains(key)) return true;
    m_values.remove(key);
    m_changed.insert(key);
    m_bUnwritten = true;
    const bool written = Flush();
    ReportFailure();
    return written;
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const {
    const QVariant v = m_values.value(Key(section, entry));
    if (v.typeId() != QMetaType::QByteArray) return false;
    data = v.toByteArray();
    return true;
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data) {
    return Write(Key(section, entry), data);
}

bool CProfileStore::HasSection(const QString& section) const {
    const QString prefix = EscapeName(section) + QLatin1Char('/');
    const auto first = m_values.lowerBound(prefix);
    return first != m_values.end() && first.key().startsWith(prefix);
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const {
    return m_values.contains(Key(section, entry));
}

std::unique_ptr<orv::SharedFileLock> CProfileStore::HoldFile() const {
    using namespace std::chrono_literals;
    auto lock = std::make_unique<orv::SharedFileLock>(orv::QStringToPath(m_strPath),
                                                      m_strHeldElsewhere.isEmpty() ? orv::kSharedFileLockWait : 0ms);
    if (lock->Refusal().empty()) {
        m_strHeldElsewhere.clear();
    } else if (m_strHeldElsewhere.isEmpty()) {
        m_strHeldElsewhere = QString::fromStdString(lock->Refusal());
        if (g_heldFileHook) g_heldFileHook(FileName());
    }
    return lock;
}

QString CProfileStore::HeldRefusal(const orv::SharedFileLock& lock) const {
    return lock.Refusal().empty() ? QString() : m_strHeldElsewhere;
}

std::shared_ptr<const CProfileStore> CProfileStore::FileAsItIsNow() const {
    if (!m_strRefusal.isEmpty()) return nullptr;
    // Within a batch, what is read now is what the batch's write goes over.
    if (m_batchDepth > 0 && !m_pBatchLock) m_pBatchLock = HoldFile();
    // Another instance holds the file: what it holds now is not known.
    if (m_pBatchLock && !m_pBatchLock->Refusal().empty()) return nullptr;
    QFile file(m_strPath);
    if (!orv::OpenRegularFileForRead(file)) return nullptr;
    // No more than a settings file may hold: one grown past it is not read (as at the start).
    const QByteArray bytes = ReadUpTo(file, static_cast<qint64>(orv::kMaxConfigFileBytes) + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > static_cast<qint64>(orv::kMaxConfigFileBytes)) return nullptr;
    if (m_pNow && bytes == m_nowBytes) return m_pNow;
    m_pNow.reset();
    // Read from a copy: the reader takes a file by its name, and the store reads it at once.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("now.ini"));
    if (!folder.isValid() || WriteWhole(copy, bytes) != 0) return nullptr;
    auto now = std::make_shared<CProfileStore>(copy);
    if (!now->m_strRefusal.isEmpty()) return nullptr;
    m_pNow = now;
    m_nowBytes = bytes;
    return now;
}

QString CProfileStore::FileName() const { return m_strPath; }

CProfileStore& GetAppProfile() {
    if (!g_app) g_app = std::make_unique<CProfileStore>(g_appIni.isEmpty() ? StandardFile("Vantrel/Orvanet.ini") : g_appIni);
    return *g_app;
}

CProfileStore& GetMakerProfile() {
    if (!g_maker) g_maker = std::make_unique<CProfileStore>(g_makerIni.isEmpty() ? StandardFile("Vantrel.ini") : g_makerIni);
    return *g_maker;
}

void SetProfileFilesForTesting(const QString& appIni, const QString& makerIni) {
    g_app.reset();
    g_maker.reset();
    g_appIni = appIni;
    g_makerIni = makerIni;
}

QString GetSpecsProfileString(const QString& name, const QString& defaultValue) {
    return GetAppProfile().GetProfileString(QStringLiteral("specs"), name, defaultValue);
}

bool WriteSpecsProfileString(const QString& name, const QString& value) {
    return GetAppProfile().WriteProfileString(QStringLiteral("specs"), name, value);
}
