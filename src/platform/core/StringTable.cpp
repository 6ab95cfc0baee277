#include "platform/core/StringTable.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace orv {
namespace detail {
extern const BuiltinString kBuiltinStrings[];
extern const unsigned kBuiltinStringCount;
}  // namespace detail

namespace {
std::shared_mutex g_overrideMutex;
StringOverride g_override;

const char* FindBuiltin(uint32_t id) {
    const auto* begin = detail::kBuiltinStrings;
    const auto* end = begin + detail::kBuiltinStringCount;
    const auto* it = std::lower_bound(begin, end, id,
                                      [](const detail::BuiltinString& s, uint32_t v) { return s.id < v; });
    return (it != end && it->id == id) ? it->text : nullptr;
}

std::optional<std::string> FromOverride(uint32_t id) {
    std::shared_lock lock(g_overrideMutex);
    if (!g_override) return std::nullopt;
    return g_override(id);
}
}  // namespace

void SetStringOverride(StringOverride lookup) {
    std::unique_lock lock(g_overrideMutex);
    g_override = std::move(lookup);
}

std::string LoadString(uint32_t id) {
    if (auto text = FromOverride(id)) return *text;
    const char* builtin = FindBuiltin(id);
    return builtin ? std::string(builtin) : std::string();
}

bool HasString(uint32_t id) {
    return FromOverride(id).has_value() || FindBuiltin(id) != nullptr;
}

}  // namespace orv
