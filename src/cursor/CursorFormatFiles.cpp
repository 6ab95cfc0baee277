#include "cursor/CursorFormatFiles.h"

#include <new>

#include "cursor/AniFile.h"

bool ReadAniFromHandle(FileHandle handle, CursorObjectList& formats, std::string& title, std::string& author,
                       int& defaultRate) {
    IconImageList steps;
    if (!ReadAniImagesFromHandle(handle, steps, title, author, defaultRate)) return false;
    try {
        for (const auto& step : steps)
            if (step) formats.push_back(std::make_unique<CCursorObject>(*step));
    } catch (const std::bad_alloc&) {
        return true;
    }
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
