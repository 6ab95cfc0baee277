#pragma once
// The Qt sources of the resource lookup (platform/core/ResourceStore.h).
//
// Program resources: the compiled-in resource file res/orvanet.qrc, one file per resource at
// :/res/<TYPE>/<name> (TYPE and name as ResId::PathSegment gives them, e.g. :/res/GROUP_ICON/1).
//
// Language pack: an external binary resource file (.rcc) laid out as
//   version.txt          the module version, "major.minor.build[.revision]" ("6.3.3.0")
//   strings.txt          its string table, "id<TAB>text" lines as res/strings/*.txt
//   res/<TYPE>/<name>    resources it translates
// It is accepted only when its version, formatted "%02d.%d%d", equals the program's version
// string; then its strings and resources are looked up before the program's.

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/core/ResourceStore.h"

namespace orv {

// Makes the compiled-in resources the program's resource source.
void InstallProgramResources();

enum class LanguagePackResult { loaded, missing, refused, failed };

// Loads the pack at `rccPath` (removing a pack loaded before): missing when the file does not
// exist, refused when its version does not match `programVersion` (or it has none), failed when
// it is not a resource file.
LanguagePackResult LoadLanguagePack(const QString& rccPath, const QString& programVersion);

// Back to the program's own resources and strings.
void UnloadLanguagePack();
bool IsLanguagePackLoaded();

// A resource's bytes as a QByteArray (pack first, then program).
std::optional<QByteArray> LoadResourceData(const ResId& type, const ResId& name);

}  // namespace orv
