/*
 * Turns cursor files and animations into lists of CCursorObject formats, writes formats back as an
 * animated cursor, and picks the distinct still images out of an animation. Animations are first
 * read as one image per step and then converted by FormatsFromImages, while static files decode
 * straight into formats. Both ways count each format in a budget as soon as it is made.
 */
#include "cursor/CursorFormatFiles.h"

#include <new>
#include <set>
#include <tuple>

#include "cursor/AniFile.h"
#include "platform/core/Progress.h"

// Adds the images riding along and both bitmaps to the resource size, which is all that
// ReadCurIcoFromMemory counts, so the same file can reach the cap earlier here.
uint64_t FormatImageBytes(const CCursorObject& format) {
    return format.m_iconImage.m_dwResourceSize + format.m_iconImage.OtherImageBytes() + format.m_bmpImage.ByteCount() + format.m_bmpMask.ByteCount();
}

bool FormatsFromImages(IconImageList& images, CursorObjectList& formats, orv::CursorImageBudget& budget,
                       bool progress) {
    AniStepsProgress shown(progress, images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        shown.Done(i);
        if (orv::ReadStopped()) return false;
        auto& image = images[i];
        if (!image) continue;
        auto format = std::make_unique<CCursorObject>(*image);
        // Frees the source at once, so that the list of images shrinks while the list of formats
        // grows. The emptied slots stay in `images` as nulls, also after a failure.
        image.reset();
        if (!budget.Take(FormatImageBytes(*format))) return false;
        formats.push_back(std::move(format));
    }
    return true;
}

namespace {

bool ReadFormats(const uint8_t* data, size_t size, bool animated, CursorFileFormats& out) {
    // Entries may share one large stream and steps one frame: a small file must not make the
    // formats take all memory.
    orv::CursorImageBudget budget;
    if (animated) {
        AniContents ani;
        if (!ParseAni(data, size, ani, false, true) || !FormatsFromImages(ani.steps, out.formats, budget, true))
            return false;
        out.title = ani.title;
        out.author = ani.author;
        out.defaultRate = ani.defaultRate;
        // An animation that parses but yields no format counts as a failed read.
        return !out.formats.empty();
    }
    CursorFileHeader header;
    if (!ReadCursorFileHeader(data, size, header)) return false;
    for (uint16_t i = 0; i < header.count; ++i) {
        const CursorDirEntry entry = ReadCursorDirEntry(data + kCursorDirHeaderBytes + kCursorDirEntryBytes * size_t{i});
        auto format = std::make_unique<CCursorObject>();
        // The tests depend on their order: the offset is checked before it is subtracted from the
        // size, and the bytes are counted once the format has been read.
        if (entry.imageOffset >= size ||
            !format->ReadFromMemory(data + entry.imageOffset, size - entry.imageOffset, entry.bytesInRes,
                                    header.type == kIconFileType ? entry.hotSpotY : 0) ||
            !budget.Take(FormatImageBytes(*format)))
            return false;
        format->m_iconImage.m_wHotSpotX = entry.hotSpotX;
        format->m_iconImage.m_wHotSpotY = entry.hotSpotY;
        out.formats.push_back(std::move(format));
    }
    return true;
}

}  // namespace

bool ReadCursorFileFormats(const uint8_t* data, size_t size, bool animated, CursorFileFormats& out) {
    out = CursorFileFormats{};
    bool ok = false;
    try {
        ok = ReadFormats(data, size, animated, out);
    } catch (const std::bad_alloc&) {
    }
    // ReadFormats appends as it goes: if the third of three entries fails, two formats are already
    // in `out`. They are dropped here, so a caller gets the complete result or an empty one.
    if (!ok) out = CursorFileFormats{};
    return ok;
}

bool ReadAniFromHandle(FileHandle handle, CursorObjectList& formats, std::string& title, std::string& author,
                       int& defaultRate) {
    IconImageList steps;
    if (!ReadAniImagesFromHandle(handle, steps, title, author, defaultRate)) return false;
    // Gathered apart from the caller's list, so a spent budget or a stopped read returns with
    // `formats` unchanged.
    CursorObjectList made;
    try {
        orv::CursorImageBudget budget;
        if (!FormatsFromImages(steps, made, budget)) return false;
    } catch (const std::bad_alloc&) {
    }
    for (auto& format : made) formats.push_back(std::move(format));
    return true;
}

bool WriteAniToHandle(FileHandle handle, CursorObjectList& formats, const std::string& title, const std::string& author,
                      bool render) {
    // Owns the rendered copies until the write at the end is done, since `images` only borrows
    // them. Growth of this vector moves the owning pointers, not the images they point to.
    std::vector<std::unique_ptr<CIconImage>> rendered;
    std::vector<const CIconImage*> images;
    // Every image is collected before anything is written, so a missing format or a failed
    // rendering leaves the handle untouched.
    for (auto& format : formats) {
        if (!format) return false;
        if (!render) {
            if (!format->UpdateIconImage()) return false;
            images.push_back(&format->m_iconImage);
            continue;
        }
        std::unique_ptr<CIconImage> copy = format->RenderIconImage();
        if (!copy) return false;
        images.push_back(copy.get());
        rendered.push_back(std::move(copy));
    }
    return WriteAniImagesToHandle(handle, images, title, author);
}

// Keeps one image for each combination of width, height and bit count, the first one met, while
// `total` counts the duplicates too. Two frames that each hold 32x32 and 48x48 at 32 bits give a
// total of 4 and two kept images, both from the frame visited first. After a failure `kept` holds
// what was gathered so far.
bool StaticImagesOfAnimation(std::span<const CIconImage* const> frames, size_t first, IconImageList& kept,
                             size_t& total, std::vector<size_t>* keptFrames) {
    kept.clear();
    total = 0;
    if (keptFrames) keptFrames->clear();
    std::set<std::tuple<int, int, int>> sizes;
    auto keep = [&](std::unique_ptr<CIconImage> image, size_t from) {
        if (!sizes.insert({image->m_nWidth, image->m_nHeight, image->GetBitCount()}).second) return;
        kept.push_back(std::move(image));
        if (keptFrames) keptFrames->push_back(from);
    };
    if (first >= frames.size()) first = 0;
    // The chosen frame goes first so that its images win over equal formats elsewhere: `first` = 2
    // of four frames gives the order 2, 0, 1, 3.
    std::vector<size_t> order{first};
    for (size_t i = 0; i < frames.size(); ++i)
        if (i != first) order.push_back(i);
    try {
        for (const size_t i : order) {
            // With no frames `order` still holds 0, so the index has to be checked here.
            const CIconImage* frame = i < frames.size() ? frames[i] : nullptr;
            if (!frame) continue;
            ++total;
            auto own = std::make_unique<CIconImage>();
            if (!own->CopyFrom(*frame)) return false;
            // The other images are decoded and kept one by one below; left attached, they would be
            // carried a second time by this copy.
            own->m_pOtherImages.reset();
            keep(std::move(own), i);
            if (!frame->m_pOtherImages) continue;
            for (const FrameOtherImage& other : *frame->m_pOtherImages) {
                ++total;
                auto image = std::make_unique<CIconImage>();
                if (!image->ReadFromMemory(other.bytes.data(), other.bytes.size(), other.bytes.size(), 0)) return false;
                // The hot spot lies in the stored directory entry, at the same offsets that
                // ReadCursorDirEntry uses.
                image->m_wHotSpotX = orv::ReadLe16(other.entry.data() + 4);
                image->m_wHotSpotY = orv::ReadLe16(other.entry.data() + 6);
                keep(std::move(image), i);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
