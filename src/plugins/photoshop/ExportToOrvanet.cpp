// The export plug-in: hands the image open in the host (or its selected area) to the main
// program through the transfer file.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/photoshop/ExportInterface.h"
#include "plugins/transfer/MainProgram.h"
#include "plugins/transfer/TransferFile.h"

namespace {

constexpr const char* kCaption = "Vantrel Orvanet Plug-in";
constexpr const char* kAboutText = "Export to Vantrel Orvanet\nHands the image to Vantrel Orvanet.\n\nVantrel Software";
constexpr int32_t kMaxDataLimit = 524288;

void MessageBox(const ExportPlatformData* platform, const char* text, int32_t icon) {
    if (platform && platform->messageBox) platform->messageBox(text, kCaption, icon);
    else std::fprintf(stderr, "%s: %s\n", kCaption, text);
}

// The host asks for nothing more.
void ClearDataRequest(ExportRecord& r) {
    r.theRect = {0, 0, 0, 0};
    r.data = nullptr;
}

bool Aborted(const ExportRecord& r) { return r.abortProc && r.abortProc(); }

// How the image's planes become the transfer file's pixels: which planes are asked for and how
// many bytes each pixel takes in the file. Grey becomes R = G = B, as the program reads three or
// four bytes a pixel; planes past the colour and its alpha are left with the host.
struct PixelLayout {
    int32_t planes = 0;
    uint32_t bytesPerPixel = 0;
    bool grey = false;
};

bool LayoutFor(const ExportRecord& r, PixelLayout& layout) {
    if (r.imageMode == kExportModeRGB && r.planes >= 3) {
        layout.planes = std::min<int32_t>(r.planes, 4);
        layout.bytesPerPixel = static_cast<uint32_t>(layout.planes);
        return true;
    }
    if (r.imageMode == kExportModeGrayScale && r.planes >= 1) {
        layout.planes = std::min<int32_t>(r.planes, 2);
        layout.bytesPerPixel = layout.planes == 2 ? 4 : 3;
        layout.grey = true;
        return true;
    }
    return false;
}

// The area to export: the selection when the host reports one, else the whole image; clamped to
// the image. False when nothing is left.
bool ExportArea(const ExportRecord& r, ExportRect& area) {
    area = {0, 0, r.imageSize.v, r.imageSize.h};
    const ExportRect& s = r.selection;
    if (s.top != 0 || s.left != 0 || s.bottom != 0 || s.right != 0) {
        area.top = std::max(area.top, s.top);
        area.left = std::max(area.left, s.left);
        area.bottom = std::min(area.bottom, s.bottom);
        area.right = std::min(area.right, s.right);
    }
    return area.bottom > area.top && area.right > area.left;
}

void ConvertRow(const uint8_t* in, uint8_t* out, uint32_t width, const PixelLayout& layout) {
    if (!layout.grey) {
        std::copy_n(in, size_t{width} * layout.bytesPerPixel, out);
        return;
    }
    for (uint32_t x = 0; x < width; ++x, out += layout.bytesPerPixel) {
        out[0] = out[1] = out[2] = in[0];
        if (layout.planes == 2) out[3] = in[1];
        in += layout.planes;
    }
}

int16_t Start(ExportRecord& r) {
    // Bitmap images and modes whose planes are not colours the program reads are refused.
    PixelLayout layout;
    if (r.imageMode == kExportModeBitmap || !LayoutFor(r, layout)) return kExportBadMode;
    ExportRect area{};
    if (!ExportArea(r, area) || r.advanceState == nullptr) return kExportBadParameters;

    bool running = false;
    std::string program;
    if (!FindMainProgram(running, program)) {
        MessageBox(r.platformData, kCannotLocateMessage, kExportIconError);
        return kExportUserCanceled;
    }
    const uint32_t width = static_cast<uint32_t>(area.right - area.left);
    const uint32_t height = static_cast<uint32_t>(area.bottom - area.top);
    if (width > kTransferMaxSide || height > kTransferMaxSide) {
        MessageBox(r.platformData, kTransferTooLargeMessage, kExportIconNone);
        return kExportUserCanceled;
    }

    TransferFileWriter file;
    // The writer's words: what could not be made, or the write that failed and why.
    auto failed = [&]() {
        file.Discard();
        ClearDataRequest(r);
        MessageBox(r.platformData, file.FailureMessage().c_str(), kExportIconNone);
        return kExportUserCanceled;
    };
    auto stopped = [&](int16_t result) {
        file.Discard();
        ClearDataRequest(r);
        return result;
    };
    if (!file.Create() || !file.WriteHeader(width, height, layout.bytesPerPixel)) return failed();

    const int64_t rowBytes = int64_t{width} * layout.planes;
    const int32_t rowsPerStrip =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.maxData} / width / layout.planes, 1, height));
    std::vector<uint8_t> row(size_t{width} * layout.bytesPerPixel);
    for (int32_t top = area.top; top < area.bottom; top += rowsPerStrip) {
        if (Aborted(r)) return stopped(kExportUserCanceled);
        const int32_t bottom = std::min(top + rowsPerStrip, area.bottom);
        r.theRect = {top, area.left, bottom, area.right};
        r.loPlane = 0;
        r.hiPlane = static_cast<int16_t>(layout.planes - 1);
        r.data = nullptr;
        const int16_t error = r.advanceState();
        if (error != kExportNoErr) return stopped(error);
        if (r.data == nullptr || r.rowBytes < rowBytes) return stopped(kExportBadParameters);
        const auto* strip = static_cast<const uint8_t*>(r.data);
        for (int32_t y = top; y < bottom; ++y) {
            if (r.progressProc) r.progressProc(y - area.top, static_cast<int32_t>(height));
            if (Aborted(r)) return stopped(kExportUserCanceled);
            ConvertRow(strip + int64_t{y - top} * r.rowBytes, row.data(), width, layout);
            if (!file.Write(row.data(), row.size())) return failed();
        }
    }
    if (r.progressProc) r.progressProc(static_cast<int32_t>(height), static_cast<int32_t>(height));
    ClearDataRequest(r);
    std::string path;
    if (!file.Commit(path)) return failed();
    // A running program picks the file up by itself. One that cannot be started is said, and its
    // file goes: nobody would take it.
    if (int cause = 0; !running && !StartMainProgram(program, path, cause)) {
        ::unlink(path.c_str());
        MessageBox(r.platformData, StartFailureMessage(program, cause).c_str(), kExportIconError);
        return kExportUserCanceled;
    }
    return kExportNoErr;
}

void Finish(ExportRecord& r) {
    ExportScriptParameters* script = r.scriptParameters;
    if (script == nullptr || script->writer == nullptr || !script->writer->open || !script->writer->close) return;
    // The module has no options: its descriptor is empty.
    if (void* writer = script->writer->open()) script->writer->close(writer, &script->descriptor);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) extern const ExportModuleResource PluginResource;
const ExportModuleResource PluginResource = {
    "Export", "Export to Vantrel Orvanet...", "PluginMain"};

__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* record, intptr_t*, int16_t* result) {
    if (result == nullptr) return;
    if (record == nullptr) {
        *result = kExportBadParameters;
        return;
    }
    *result = kExportNoErr;
    auto& r = *static_cast<ExportRecord*>(record);
    switch (selector) {
        case kExportSelectorAbout:
            MessageBox(static_cast<ExportAboutRecord*>(record)->platformData, kAboutText, kExportIconNone);
            break;
        case kExportSelectorPrepare:
            r.maxData = std::min(r.maxData, kMaxDataLimit);
            break;
        case kExportSelectorStart:
            *result = Start(r);
            ClearDataRequest(r);
            break;
        case kExportSelectorContinue:
            ClearDataRequest(r);
            *result = kExportUserCanceled;
            break;
        case kExportSelectorFinish:
            Finish(r);
            break;
        default:
            *result = kExportBadParameters;
            break;
    }
}

}  // extern "C"
