// orvprobe reader for cursor libraries and programs (modules with an "MZ" header): every image of
// every cursor, then of every icon, as the module readers find them.

#include "FormatProbe.h"
#include "library/ModuleCursors.h"
#include "platform/core/Progress.h"

namespace {

void AddGroups(const IconGroupArray& groups, bool cursors, std::vector<orvprobe::ProbeImage>& images) {
    for (const auto& group : groups) {
        const char* kind = !cursors ? "icon" : group->m_bAnimated ? "ani-frame" : "cursor";
        for (const auto& image : group->m_arrImages) {
            orvprobe::ProbeImage probe;
            if (!orvprobe::formats::ToProbe(image->RenderDib32(), kind, probe)) continue;
            probe.bpp = image->GetBitCount();
            probe.hotspotX = cursors ? image->m_wHotSpotX : 0;
            probe.hotspotY = cursors ? image->m_wHotSpotY : 0;
            probe.frames = group->m_bAnimated ? group->GetImageCount() : 1;
            images.push_back(std::move(probe));
        }
    }
}

bool ProbeCul(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "MZ", 2)) return false;
    g_bShowProgress = false;
    IconGroupArray cursors, icons;
    const ModuleReadResult cursorResult = LoadModuleCursors(cursors, file);
    const ModuleReadResult iconResult = LoadModuleIcons(icons, file);
    if (cursorResult == ModuleReadResult::Unreadable && iconResult == ModuleReadResult::Unreadable &&
        cursors.empty() && icons.empty()) {
        error = "not a readable module";
        return true;
    }
    // A module read only in part is refused, as the program refuses to take it for whole.
    if (cursorResult == ModuleReadResult::Partial || iconResult == ModuleReadResult::Partial) {
        error = "the module is cut short or damaged: read only in part";
        return true;
    }
    AddGroups(cursors, true, images);
    AddGroups(icons, false, images);
    if (images.empty()) error = "no cursors or icons in the module";
    return true;
}

}  // namespace

ORVPROBE_REGISTER(cul, ProbeCul);
