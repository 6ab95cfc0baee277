#include "platform/ProfileStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <system_error>

#include "platform/QtConvert.h"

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

// The store holds `value` under `key` already, so that writing it would give the same file.
// Values read from the file are text; binary values and lists keep their own types.
bool Holds(const QSettings& settings, const QString& key, const QVariant& value) {
    const QVariant held = settings.value(key);
    if (!held.isValid()) return false;
    if (held.typeId() == value.typeId()) return held == value;
    return value.typeId() == QMetaType::Int && held.typeId() == QMetaType::QString && held.toString() == value.toString();
}

// Qt's INI writer puts each value on a line of its own, ended by a line break (besides section
// heads in brackets and blank lines): a file cut short holds fewer such lines than values.
bool HoldsAValueLineEach(const std::filesystem::path& file, qsizetype values) {
    QFile f(orv::PathToQString(file));
    if (!f.open(QIODevice::ReadOnly)) return values == 0 && !f.exists();
    const QByteArray text = f.readAll();
    qsizetype lines = 0;
    for (qsizetype start = 0, end; (end = text.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = text.sliced(start, end - start).trimmed();
        if (!line.isEmpty() && !line.startsWith('[')) ++lines;
    }
    return lines == values;
}

// A second name for `file` beside it (a hard link, so that nothing is written), under which the
// old settings outlive a save that replaced them; empty when there is no file or no link.
std::filesystem::path KeepUnderSecondName(const std::filesystem::path& file) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.kept", static_cast<unsigned>(rd()));
        const std::filesystem::path kept = file.parent_path() / ("." + file.filename().string() + suffix);
        if (::link(file.c_str(), kept.c_str()) == 0) return kept;
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace

CProfileStore::CProfileStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

CProfileStore::~CProfileStore() = default;

CProfileStore::Batch::~Batch() {
    const bool store = --m_store.m_batchDepth == 0;
    const bool other = m_other && --m_other->m_batchDepth == 0;
    if (store && other && m_store.m_bUnwritten && m_other->m_bUnwritten) {
        // The store is used by one thread at a time: the other file is written beside this one.
        auto written = std::async(std::launch::async, [this] { m_other->Flush(); });
        m_store.Flush();
        written.wait();
        return;
    }
    if (store) m_store.Flush();
    if (other) m_other->Flush();
}

QString CProfileStore::Key(const QString& section, const QString& entry) const {
    return EscapeName(section) + QLatin1Char('/') + EscapeName(entry);
}

bool CProfileStore::Flush() {
    if (m_batchDepth > 0) return true;
    m_bUnwritten = false;
    // Qt saves through a temporary file, but the last part of it reaches the disk only as the file
    // closes, and a failure there (a full disk, the file size limit) goes unnoticed: the cut file
    // replaces the old one. The old file is kept until the new one is known whole and put back
    // when it is not; a new file that is cut goes.
    std::error_code ec;
    std::filesystem::path file = orv::QStringToPath(FileName());
    if (std::filesystem::is_symlink(file, ec)) file = std::filesystem::canonical(file, ec);  // Qt writes there
    const bool existed = std::filesystem::exists(file, ec);
    const std::filesystem::path kept = existed ? KeepUnderSecondName(file) : std::filesystem::path();
    m_settings->sync();
    const bool claimed = m_settings->status() == QSettings::NoError;
    m_bFailed = !claimed || !HoldsAValueLineEach(file, m_settings->allKeys().size());
    if (!kept.empty()) {
        if (m_bFailed)
            std::filesystem::rename(kept, file, ec);
        else
            std::filesystem::remove(kept, ec);
    } else if (m_bFailed && claimed && !existed) {
        std::filesystem::remove(file, ec);
    }
    return !m_bFailed;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return defaultValue;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

bool CProfileStore::Write(const QString& key, const QVariant& value) {
    // A value the file holds already is not written again (the exit saves every setting, most
    // of them unchanged); after a failed write every value is written, so that the failure shows.
    if (!m_bFailed && m_settings->status() == QSettings::NoError && Holds(*m_settings, key, value)) return true;
    m_settings->setValue(key, value);
    m_bUnwritten = true;
    return Flush();
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int value) {
    return Write(Key(section, entry), value);
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const {
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return defaultValue;
    // A value holding commas reads back from INI as a list; it was one string when written.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    return Write(Key(section, entry), value);
}

bool CProfileStore::DeleteProfileEntry(const QString& section, const QString& entry) {
    if (!m_settings->contains(Key(section, entry))) return true;
    m_settings->remove(Key(section, entry));
    m_bUnwritten = true;
    return Flush();
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const {
    const QVariant v = m_settings->value(Key(section, entry));
    if (v.typeId() != QMetaType::QByteArray) return false;
    data = v.toByteArray();
    return true;
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data) {
    return Write(Key(section, entry), data);
}

bool CProfileStore::HasSection(const QString& section) const {
    return m_settings->childGroups().contains(EscapeName(section));
}

QString CProfileStore::FileName() const { return m_settings->fileName(); }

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
