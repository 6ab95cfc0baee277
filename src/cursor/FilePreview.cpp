/*
 * Turns a path into one picture by asking for the file's category and kind, then taking one of two
 * routes. Cursors and icons are parsed as an icon group and a single image is rendered with alpha,
 * while pictures go through the image readers and are converted to 32 bits. Animated kinds try the
 * frame strip first and fall back to the single picture when no strip can be made.
 */
#include "cursor/FilePreview.h"

#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "cursor/IconGroup.h"
#include "image/Filmstrip.h"
#include "util/FileTypes.h"

namespace {

// The frames of an animation side by side, when the file has frames enough for a strip.
bool LoadStrip(const std::string& path, CDIB& out) {
    PackedDib strip = LoadImageFileAsDib(path);
    if (strip.IsNull()) return false;
    out.Attach(std::move(strip));
    return !out.IsEmpty();
}

}  // namespace

bool LoadFilePreviewDib(const std::string& path, CDIB& out) {
    out.Clear();
    if (path.empty()) return false;
    int kind = FILEKIND_NONE;
    const int category = GetFileCategory(path, &kind);

    if ((category == FILECAT_ICON || category == FILECAT_CURSOR) &&
        (kind == FILEKIND_ANI || kind == FILEKIND_CUR || kind == FILEKIND_ICO)) {
        CIconGroup group;
        if (!group.LoadFromFile(path) || group.GetImageCount() == 0) return false;
        if (kind == FILEKIND_ANI && LoadStrip(path, out)) return true;
        // The sort runs by depth ascending, then size descending, so the last image is the
        // smallest of the deepest ones: from 32-bit images of 48, 32 and 16 pixels it is the 16.
        group.SortImages();
        const CIconImage* best = group.GetImage(group.GetImageCount() - 1);
        if (!best) return false;
        CCursorObject format(*best);
        format.GetDibWithAlpha(out, true);
        return !out.IsEmpty();
    }
    if (category == FILECAT_IMAGE) {
        if ((kind == FILEKIND_GIF || kind == FILEKIND_FLI || kind == FILEKIND_FLC) && LoadStrip(path, out)) return true;
        out.LoadFromFile(path);
        if (out.IsEmpty()) return false;
        out.ConvertTo32(CursorModelSettings().UseTransparentColorToCreateCursorFromImage != 0,
                        CursorModelSettings().UseTransparentColorToCreateCursorFromImageValue);
        return !out.IsEmpty();
    }
    return false;
}
