/*
 * Feeds the core resource lookup from Qt's resource system through one kind of source function
 * used under two roots: the empty root for the compiled-in files and a root of its own for a
 * language pack. Loading a pack registers its file, checks its version, and only then installs its
 * strings and resources; g_packFile keeps the path, which unregistering needs again.
 */
#include "platform/ResourceStoreQt.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include "platform/core/StringTable.h"

// Outside any namespace, as the resource initialiser requires.
static void InitProgramResourceFile() { Q_INIT_RESOURCE(orvanet); }

namespace orv {
namespace {

const QString kPackRoot = QStringLiteral("/orv-language-pack");
QString g_packFile;  // registered pack file, empty when none

std::optional<QByteArray> ReadQtResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Type GROUP_ICON and name 1 give :/res/GROUP_ICON/1 under the empty root and
// :/orv-language-pack/res/GROUP_ICON/1 under the pack's.
QString ResourcePath(const QString& root, const ResId& type, const ResId& name) {
    return QStringLiteral(":") + root + QStringLiteral("/res/") + QString::fromStdString(type.PathSegment(true)) +
           QLatin1Char('/') + QString::fromStdString(name.PathSegment(false));
}

ResourceSource SourceUnder(const QString& root) {
    return [root](const ResId& type, const ResId& name) -> std::optional<std::vector<uint8_t>> {
        auto data = ReadQtResource(ResourcePath(root, type, name));
        if (!data) return std::nullopt;
        return std::vector<uint8_t>(data->begin(), data->end());
    };
}

}  // namespace

void InstallProgramResources() {
    InitProgramResourceFile();
    SetProgramResources(SourceUnder(QString()));
}

void UnloadLanguagePack() {
    // The overrides go first, so that no lookup is sent to the pack's root once its file is
    // unregistered.
    SetStringOverride({});
    SetLanguagePackResources({});
    if (!g_packFile.isEmpty()) QResource::unregisterResource(g_packFile, kPackRoot);
    g_packFile.clear();
}

bool IsLanguagePackLoaded() { return !g_packFile.isEmpty(); }

LanguagePackResult LoadLanguagePack(const QString& rccPath, const QString& programVersion) {
    UnloadLanguagePack();
    if (!QFileInfo(rccPath).isFile()) return LanguagePackResult::missing;
    if (!QResource::registerResource(rccPath, kPackRoot)) return LanguagePackResult::failed;
    // Set before the version check, since UnloadLanguagePack unregisters only the file named here.
    g_packFile = rccPath;

    const auto version = ReadQtResource(QStringLiteral(":") + kPackRoot + QStringLiteral("/version.txt"));
    if (!version || !CheckModuleVersion(version->trimmed().toStdString(), programVersion.toStdString())) {
        UnloadLanguagePack();
        return LanguagePackResult::refused;
    }

    const auto stringsText = ReadQtResource(QStringLiteral(":") + kPackRoot + QStringLiteral("/strings.txt"));
    // A pack without strings.txt is parsed as empty text and still loads. The shared pointer lets
    // every copy of the override function use one table and keeps it alive.
    auto strings = std::make_shared<const std::map<uint32_t, std::string>>(
        ParseStringTableText(stringsText ? std::string_view(stringsText->constData(), size_t(stringsText->size()))
                                         : std::string_view()));
    SetStringOverride([strings](uint32_t id) -> std::optional<std::string> {
        auto it = strings->find(id);
        if (it == strings->end()) return std::nullopt;
        return it->second;
    });
    SetLanguagePackResources(SourceUnder(kPackRoot));
    return LanguagePackResult::loaded;
}

std::optional<QByteArray> LoadResourceData(const ResId& type, const ResId& name) {
    auto bytes = LoadResourceBytes(type, name);
    if (!bytes) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

}  // namespace orv
