/*
 * Turns edited cursor groups into resource changes on a PE module and has the module rebuilt,
 * either in memory or into a file. Both entry points begin an update that loads the existing
 * resources, pass it to one shared queueing step and only then lay out the result. That step first
 * deletes images that have fallen out of use, then walks the groups and writes the modified ones.
 * A static cursor becomes a directory plus one resource per image, tied together by image ids, so
 * ids must be assigned before the directory is built. An animated cursor becomes a single
 * resource.
 */
#include "library/ProgramCursorWriter.h"

#include <algorithm>
#include <set>
#include <string>

#include "cursor/AniFile.h"
#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "library/ResourceUpdate.h"

namespace {

// Keeps only the low 16 bits of v, so a 32-bit field takes two calls, low word first.
void PutProgramLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The key the cursor was read under; false when it has none (an empty name): writing it under
// another key would add a cursor beside the old one instead of replacing it.
bool ProgramResourceName(const CIconGroup& group, orv::ResourceId& name) {
    // A text name wins over the number when a group carries both.
    if (!group.m_strResourceName.empty()) {
        name = orv::ResourceId(group.m_strResourceName);
        return true;
    }
    // ResourceId keeps 16 bits of its number: without this check 0x10001 would silently become the
    // key 1.
    if (group.m_nResourceId < 0 || group.m_nResourceId > 0xFFFF) return false;
    name = orv::ResourceId(group.m_nResourceId);
    return true;
}

}  // namespace

// Writes a 6-byte header (reserved, type 2 for cursors, image count) and 14 bytes per image. On
// false, dir may hold the images handled so far, so callers must not use it.
bool BuildProgramCursorDirectory(const CIconGroup& group, std::vector<uint8_t>& dir) {
    dir.clear();
    PutProgramLe16(dir, 0);
    PutProgramLe16(dir, 2);
    PutProgramLe16(dir, static_cast<uint32_t>(group.GetImageCount()));
    for (int i = 0; i < group.GetImageCount(); ++i) {
        const CIconImage& image = *group.GetImage(i);
        if (!image.HasBlock() || image.m_nResourceId < 1 || image.m_nResourceId > 0xFFFF) return false;
        // The hot spot is two 16-bit words in front of the image in its RT_CURSOR data, hence 4
        // bytes more than the image block.
        const uint64_t size = image.m_dwResourceSize + 4;
        if (size > 0xFFFFFFFFu) return false;
        PutProgramLe16(dir, static_cast<uint32_t>(image.m_nWidth));
        // The stored height counts the colour rows and the mask rows below them: a 32 x 32 cursor
        // is entered as 32 and 64.
        PutProgramLe16(dir, static_cast<uint32_t>(image.m_nHeight) * 2);
        PutProgramLe16(dir, 1);
        PutProgramLe16(dir, orv::CulBitCount(image));
        // The size is split into words: 0x12345 is stored as 0x2345, then 0x0001.
        PutProgramLe16(dir, static_cast<uint32_t>(size));
        PutProgramLe16(dir, static_cast<uint32_t>(size >> 16));
        PutProgramLe16(dir, static_cast<uint32_t>(image.m_nResourceId));
    }
    return true;
}

// Images with a negative id are not in the module yet and are skipped. Frames of animated cursors
// live inside their ANI data and have no RT_CURSOR resource to list.
std::vector<std::pair<int, int>> CollectProgramImageIds(const std::vector<const CIconGroup*>& groups) {
    std::vector<std::pair<int, int>> ids;
    for (const CIconGroup* group : groups) {
        if (group->m_bAnimated) continue;
        for (int i = 0; i < group->GetImageCount(); ++i)
            if (group->GetImage(i)->m_nResourceId >= 0)
                ids.emplace_back(group->GetImage(i)->m_nResourceId, group->GetImage(i)->m_nResourceLanguage);
    }
    return ids;
}

namespace {

// Queues the changes of RebuildProgramModule on the begun update; 0 or an error code.
int QueueProgramCursors(orv::ResourceUpdate& update, const std::vector<CIconGroup*>& groups,
                        std::vector<std::pair<int, int>>& imageIds, const std::function<void(size_t, size_t)>& progress) {
    // Checked before anything is queued: with no groups, every id in imageIds would count as
    // unused and be deleted.
    if (groups.empty()) return kExeErrNoCursors;

    // Images no cursor uses any longer go.
    std::vector<std::pair<int, int>> unused = imageIds;
    for (const CIconGroup* group : groups) {
        if (group->m_bAnimated) continue;
        for (int i = 0; i < group->GetImageCount(); ++i) {
            const int id = group->GetImage(i)->m_nResourceId;
            auto it = std::find_if(unused.begin(), unused.end(), [id](const auto& p) { return p.first == id; });
            if (id >= 0 && it != unused.end()) unused.erase(it);
        }
    }
    // Null data with size 0 is the update's delete request. A key that does not exist is no error.
    for (const auto& [id, language] : unused)
        if (!update.Update(orv::ResourceId(1), orv::ResourceId(id), static_cast<uint16_t>(language), nullptr, 0))
            return kExeErrImage;
    // Collected from all groups, modified or not, before new ids are given out, so that a new
    // image cannot take an id that a later group already uses. From here on imageIds describes the
    // new state, also when a later step returns an error.
    imageIds = CollectProgramImageIds(std::vector<const CIconGroup*>(groups.begin(), groups.end()));
    std::set<int> taken;
    for (const auto& p : imageIds) taken.insert(p.first);

    for (size_t k = 0; k < groups.size(); ++k) {
        CIconGroup& group = *groups[k];
        // Told before unmodified groups are skipped, so the count runs through to the total.
        if (progress) progress(k + 1, groups.size());
        if (!group.m_bModified) continue;
        if (group.m_nResourceLanguage < 0 || group.m_nResourceLanguage > 0xFFFF) return kExeErrImageId;
        const uint16_t language = static_cast<uint16_t>(group.m_nResourceLanguage);
        orv::ResourceId name;
        if (!ProgramResourceName(group, name)) return kExeErrImageId;
        // All frames go into one resource under the animated type. No directory and no image ids
        // are involved.
        if (group.m_bAnimated) {
            std::vector<const CIconImage*> frames;
            for (int i = 0; i < group.GetImageCount(); ++i) frames.push_back(group.GetImage(i));
            std::vector<uint8_t> ani;
            if (!WriteAniToMemory(ani, frames, group.m_strTitle, group.m_strAuthor)) return kExeErrAniData;
            if (!update.Update(orv::ResourceId(orv::kCulAnimatedType), name, language, ani.data(),
                               ani.size()))
                return kExeErrAddAni;
            continue;
        }
        // New images need their ids now, because the directory stores them and refuses an id below
        // 1. With 1, 2 and 4 in use, two new images get 3 and 5. Ids deleted above can be taken
        // again, since the update drops a resource as soon as it is told to.
        for (int i = 0; i < group.GetImageCount(); ++i) {
            CIconImage& image = *group.GetImage(i);
            if (image.m_nResourceId >= 0) continue;
            // An id the module still holds in another language is not free: the reader gives a
            // directory entry every language of its id, so the cursor would gain that image.
            int id = 1;
            while (id <= 65534 && (taken.count(id) || update.HasResource(orv::ResourceId(1), orv::ResourceId(id)))) ++id;
            // The search stops at 65535 when 1 to 65534 are all held, so that value means no id
            // was found.
            if (id > 65534) return kExeErrImageId;
            taken.insert(id);
            image.m_nResourceId = id;
            image.m_nResourceLanguage = group.m_nResourceLanguage;
            imageIds.emplace_back(id, group.m_nResourceLanguage);
        }
        std::vector<uint8_t> dir;
        if (!BuildProgramCursorDirectory(group, dir)) return kExeErrImageData;
        // Type 12 is RT_GROUP_CURSOR. An existing directory with the same name and language is
        // replaced.
        if (!update.Update(orv::ResourceId(12), name, language, dir.data(), dir.size()))
            return kExeErrDirectory;
        // Writes old and new images alike. Each goes under its own language, which for an image
        // already in the module may differ from the group's, so that it replaces the existing
        // resource.
        for (int i = 0; i < group.GetImageCount(); ++i) {
            const CIconImage& image = *group.GetImage(i);
            std::vector<uint8_t> data;
            if (image.m_nResourceLanguage < 0 || image.m_nResourceLanguage > 0xFFFF) return kExeErrImageId;
            if (!orv::AppendCursorResource(image, data)) return kExeErrImageData;
            if (!update.Update(orv::ResourceId(1), orv::ResourceId(image.m_nResourceId),
                               static_cast<uint16_t>(image.m_nResourceLanguage), data.data(), data.size()))
                return kExeErrImage;
        }
    }
    return 0;
}

}  // namespace

// Takes the module by value so that callers can move it in. `out` is not touched until the changes
// are queued without error. Data after the image is not carried over, apart from COFF symbol and
// string tables.
int RebuildProgramModule(std::vector<uint8_t> module, const std::vector<CIconGroup*>& groups,
                         std::vector<std::pair<int, int>>& imageIds, std::vector<uint8_t>& out,
                         const std::function<void(size_t, size_t)>& progress) {
    orv::ResourceUpdate update;
    if (!update.BeginImage(std::move(module), false)) return kExeErrBegin;
    if (const int error = QueueProgramCursors(update, groups, imageIds, progress)) return error;
    if (!update.BuildImage(out)) return kExeCommitFailed;
    return 0;
}

// The update keeps the source open until it goes out of scope, because large unchanged resources
// are copied from it only during the write. `refusal` is written only when the source cannot be
// taken.
int SaveProgramModule(const std::filesystem::path& source, const std::vector<CIconGroup*>& groups,
                      std::vector<std::pair<int, int>>& imageIds, const std::filesystem::path& target,
                      const std::function<void(size_t, size_t)>& progress, orv::UpdateRefusal* refusal) {
    orv::ResourceUpdate update;
    if (!update.BeginFile(source, false)) {
        if (refusal) *refusal = update.Refusal();
        return kExeErrBegin;
    }
    if (const int error = QueueProgramCursors(update, groups, imageIds, progress)) return error;
    // The empty path is enough because the update already holds the source open; true keeps the
    // data after the image.
    if (!update.WriteImageFile(target, {}, true)) return kExeCommitFailed;
    return 0;
}
