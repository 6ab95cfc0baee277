#pragma once
// Typed resources by (type, name), each either a text name or an integer id. A lookup asks the
// installed language pack first and the program's own resources second, so that a partial
// translation still finds everything it does not carry. Both sources are installed from outside
// (the interface installs its Qt resource files, tests install in-memory sources), which keeps
// this code free of Qt.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Standard resource type ids.
inline constexpr uint16_t RT_CURSOR = 1;
inline constexpr uint16_t RT_BITMAP = 2;
inline constexpr uint16_t RT_ICON = 3;
inline constexpr uint16_t RT_MENU = 4;
inline constexpr uint16_t RT_DIALOG = 5;
inline constexpr uint16_t RT_STRING = 6;
inline constexpr uint16_t RT_RCDATA = 10;
inline constexpr uint16_t RT_GROUP_CURSOR = 12;
inline constexpr uint16_t RT_GROUP_ICON = 14;
inline constexpr uint16_t RT_VERSION = 16;

// A resource type or name: an integer id or a text name.
class ResId {
public:
    ResId(uint32_t id) : m_value(id) {}  // NOLINT: ids convert implicitly, as in the resource calls
    ResId(std::string name) : m_value(std::move(name)) {}
    ResId(const char* name) : m_value(std::string(name)) {}

    bool IsInt() const { return std::holds_alternative<uint32_t>(m_value); }
    uint32_t Id() const { return IsInt() ? std::get<uint32_t>(m_value) : 0; }
    const std::string& Name() const;

    // The path segment of this id in a resource tree: a text name as it stands, an id in decimal,
    // except the standard type ids, which use their names without "RT_" ("GROUP_ICON").
    std::string PathSegment(bool isType) const;

    bool operator==(const ResId&) const = default;

private:
    std::variant<uint32_t, std::string> m_value;
};

// One source of resources: the bytes of (type, name), or nullopt when it has none.
using ResourceSource = std::function<std::optional<std::vector<uint8_t>>(const ResId& type, const ResId& name)>;

namespace orv {

// Install (or, with an empty function, remove) the program's resources and the language pack.
void SetProgramResources(ResourceSource source);
void SetLanguagePackResources(ResourceSource source);

enum class ResourceOrigin { none, languagePack, program };

// Where (type, name) would be taken from.
ResourceOrigin FindResourceOrigin(const ResId& type, const ResId& name);

}  // namespace orv

// The bytes of a resource: from the language pack when it has it, else from the program.
std::optional<std::vector<uint8_t>> LoadResourceBytes(const ResId& type, const ResId& name);

// A language module's version as the program compares it with its own version string:
// "%02d.%d%d" of major, minor and build ("06.33" for 6.3.3).
std::string FormatModuleVersion(int major, int minor, int build);

// True when a module version text "major.minor.build[.revision]" is present, its major part is
// not 0, and its formatted form equals `programVersion`.
bool CheckModuleVersion(const std::string& moduleVersion, const std::string& programVersion);
