#include "cursor/CursorFormatFiles.h"

#include <new>

#include "cursor/AniFile.h"

uint64_t FormatImageBytes(const CCursorObject& format) {
    return format.m_iconImage.m_dwResourceSize + format.m_bmpImage.ByteCount() + format.m_bmpMask.ByteCount();
}

bool FormatsFromImages(IconImageList& images, CursorObjectList& formats, orv::CursorImageBudget& budget) {
    for (auto& image : images) {
        if (!image) continue;
        auto format = std::make_unique<CCursorObject>(*image);
        image.reset();
        if (!budget.Take(FormatImageBytes(*format))) return false;
        formats.push_back(std::move(format));
    }
    return true;
}

bool ReadAniFromHandle(FileHandle handle, CursorObjectList& formats, std::string& title, std::string& author,
                       int& defaultRate) {
    IconImageList steps;
    if (!ReadAniImagesFromHandle(handle, steps, title, author, defaultRate)) return false;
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
    std::vector<std::unique_ptr<CIconImage>> rendered;
    std::vector<const CIconImage*> images;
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
