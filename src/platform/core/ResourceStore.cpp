/*
 * Keeps two replaceable lookup functions behind one reader-writer lock and asks the pack's before
 * the program's. Loading and origin queries hold the lock shared while a source runs, and
 * installing takes it exclusively, so a source is not swapped out in the middle of a call. The
 * version functions at the end stand apart and touch none of this state.
 */
#include "platform/core/ResourceStore.h"

#include <charconv>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace {
// A source runs with this held, so it must not install sources or start another lookup on the same
// thread: std::shared_mutex cannot be locked again by its holder.
std::shared_mutex g_mutex;
ResourceSource g_program;
ResourceSource g_pack;

const char* StandardTypeName(uint32_t id) {
    switch (id) {
        case RT_CURSOR: return "CURSOR";
        case RT_BITMAP: return "BITMAP";
        case RT_ICON: return "ICON";
        case RT_MENU: return "MENU";
        case RT_DIALOG: return "DIALOG";
        case RT_STRING: return "STRING";
        case RT_RCDATA: return "RCDATA";
        case RT_GROUP_CURSOR: return "GROUP_CURSOR";
        case RT_GROUP_ICON: return "GROUP_ICON";
        case RT_VERSION: return "VERSION";
        default: return nullptr;
    }
}

// A source that is not installed answers like one that has nothing. An empty byte vector still
// counts as found and ends the search.
std::optional<std::vector<uint8_t>> Ask(const ResourceSource& source, const ResId& type, const ResId& name) {
    if (!source) return std::nullopt;
    return source(type, name);
}
}  // namespace

const std::string& ResId::Name() const {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    return IsInt() ? empty : std::get<std::string>(m_value);
}

// Id 3 gives "ICON" as a type but "3" as a name; 11 has no case above and stays "11" either way.
std::string ResId::PathSegment(bool isType) const {
    if (!IsInt()) return Name();
    if (isType)
        if (const char* name = StandardTypeName(Id())) return name;
    return std::to_string(Id());
}

namespace orv {

void SetProgramResources(ResourceSource source) {
    std::unique_lock lock(g_mutex);
    g_program = std::move(source);
}

void SetLanguagePackResources(ResourceSource source) {
    std::unique_lock lock(g_mutex);
    g_pack = std::move(source);
}

ResourceOrigin FindResourceOrigin(const ResId& type, const ResId& name) {
    std::shared_lock lock(g_mutex);
    if (Ask(g_pack, type, name)) return ResourceOrigin::languagePack;
    if (Ask(g_program, type, name)) return ResourceOrigin::program;
    return ResourceOrigin::none;
}

}  // namespace orv

std::optional<std::vector<uint8_t>> LoadResourceBytes(const ResId& type, const ResId& name) {
    std::shared_lock lock(g_mutex);
    if (auto bytes = Ask(g_pack, type, name)) return bytes;
    return Ask(g_program, type, name);
}

std::string FormatModuleVersion(int major, int minor, int build) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%d%d", major, minor, build);
    return buf;
}

bool CheckModuleVersion(const std::string& moduleVersion, const std::string& programVersion) {
    int parts[3] = {0, 0, 0};
    const char* p = moduleVersion.data();
    const char* end = p + moduleVersion.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || parts[i] < 0 || parts[i] > 0xFFFF) return false;  // 16-bit fields
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return false;
            ++p;
        }
    }
    if (p != end && *p != '.') return false;  // an optional revision may follow
    if (parts[0] == 0) return false;
    return FormatModuleVersion(parts[0], parts[1], parts[2]) == programVersion;
}
