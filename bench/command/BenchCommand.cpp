// orv_benchcmd: the program's side of the whole-process benchmarks. Each operation reads files,
// does one piece of work and writes what the peer's command writes, so that both sides are timed
// from start to exit on the same files.
//
//   bmp-copy IN OUT              read a BMP, write it again
//   diffuse IN OUT               error diffusion onto the standard 256-colour palette
//   quantize IN OUT              octree reduction to 256 colours
//   resample IN SIDE OUT         resample to SIDE x SIDE
//   convolve IN PRESET OUT       a convolution filter preset
//   composite A.png B.png        B over A with both alphas (nothing written, as convert null:)
//   blend A.png B.png            B's alpha drawn onto an opaque A (nothing written)
//   rotate A.png                 a quarter turn clockwise (nothing written)
//   read-png A.png...            read PNG files into bitmaps (the base of the three above)
//   ico-x IN OUTDIR              every image of a .cur/.ico file as a PNG file
//   ani-x IN OUTDIR              every frame of an animated cursor as a PNG file
//   ico-c OUT PNG...             an icon file of 32-bit images made from PNG files
//   ani-c OUT PNG...             an animated cursor of 32-bit frames made from PNG files
//   module-x IN OUTDIR           every image of every cursor and icon of a module as a PNG file
//   cul-cells IN                 open a cursor library and draw every cursor's 48x48 cell
//   vio-flatten IN.vio OUT.bmp   read an image project, compose its first image, write it
//   module-cursor IN CUR OUT     replace cursor 1 of a PE module by the image of a .cur file and
//                                write the module, with the data after its image, atomically
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/IconPng.h"
#include "formats/PngFile.h"
#include "image/AlphaBlend.h"
#include "image/BmpFile.h"
#include "image/ConvolutionFilters.h"
#include "image/DeviceBitmap.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"
#include "image/MaskConversions.h"
#include "image/Octree.h"
#include "image/Resample.h"
#include "image/RotateFlip.h"
#include "imagedoc/core/ImageObject.h"
#include "library/AnyFileCursors.h"
#include "library/ModuleCursors.h"
#include "library/ResourceUpdate.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"
#include "util/FileBytes.h"

namespace fs = std::filesystem;

namespace {

bool WriteBmp(const PackedDib& dib, const char* path) { return dib && WriteBmpFile(dib, path) == kBmpWriteOk; }

// Every image rendered to 32 bits, written as one batch of PNG files named by `name`.
template <class Images, class Name>
bool WritePngs(const Images& images, const fs::path& dir, const Name& name) {
    fs::create_directories(dir);
    std::vector<PackedDib> dibs;
    for (const auto& image : images) dibs.push_back(image->RenderDib32());
    std::vector<PngFileJob> jobs;
    for (size_t i = 0; i < dibs.size(); ++i) jobs.push_back({&dibs[i], (dir / name(i + 1)).string()});
    return WritePngFiles(jobs) == jobs.size();
}

bool WritePngs(const IconImageList& images, const fs::path& dir, const std::string& stem) {
    return WritePngs(images, dir, [&](size_t n) { return stem + "_" + std::to_string(n) + ".png"; });
}

// The colour bitmap of a PNG, and its alpha as grey levels (the editor's pair form).
bool ColourAndAlpha(const char* png, DeviceBitmap& colour, DeviceBitmap* alpha) {
    const PackedDib dib = ReadPngFile(png);
    if (!dib || !Dib32ToBitmap(dib, colour)) return false;
    if (!alpha) return true;
    *alpha = DeviceBitmap::Create(colour.Width(), colour.Height(), 32);
    for (int y = 0; y < colour.Height(); ++y)
        for (int x = 0; x < colour.Width(); ++x) alpha->SetRaw(x, y, (colour.GetRaw(x, y) >> 24) * 0x010101u);
    return true;
}

bool Run(const std::vector<std::string>& a) {
    const std::string& op = a[0];
    const size_t n = a.size();
    if (op == "bmp-copy" && n == 3) return WriteBmp(ReadDibFile(a[1]), a[2].c_str());
    if (op == "diffuse" && n == 3) {
        CPalette p;
        CreateStandardPalette(p);
        return WriteBmp(DiffuseDibToPalette(ReadDibFile(a[1]), p.Get(), 256, true), a[2].c_str());
    }
    if (op == "quantize" && n == 3) return WriteBmp(ReduceDibToOptimal8(ReadDibFile(a[1]), true, false), a[2].c_str());
    if (op == "resample" && n == 4) {
        const int side = std::stoi(a[2]);
        return WriteBmp(ResampleDib(ReadDibFile(a[1]), side, side), a[3].c_str());
    }
    if (op == "convolve" && n == 4) {
        PackedDib dib = ReadDibFile(a[1]);
        return dib && ApplyFilterToDib(dib, std::stoi(a[2]), -1, -1, -1, -1) && WriteBmp(dib, a[3].c_str());
    }
    if (op == "composite" && n == 3) {
        DeviceBitmap bottom, bottomAlpha, top, topAlpha;
        return ColourAndAlpha(a[1].c_str(), bottom, &bottomAlpha) && ColourAndAlpha(a[2].c_str(), top, &topAlpha) &&
               CompositeImageMaskOnDC(bottom, bottomAlpha, 0, 0, top.Width(), top.Height(), top, topAlpha, true, false,
                                      false);
    }
    if (op == "blend" && n == 3) {
        DeviceBitmap ground;
        const PackedDib top = ReadPngFile(a[2]);
        return ColourAndAlpha(a[1].c_str(), ground, nullptr) && top &&
               AlphaBlendDibWithOpacity(ground, 0, 0, 0, 0, top, 0, 0, 0, 0, 255);
    }
    if (op == "rotate" && n == 2) {
        DeviceBitmap picture;
        return ColourAndAlpha(a[1].c_str(), picture, nullptr) && !RotateBitmap270(picture).IsNull();
    }
    if (op == "read-png" && n >= 2) {
        for (size_t i = 1; i < n; ++i) {
            DeviceBitmap picture;
            if (!ColourAndAlpha(a[i].c_str(), picture, nullptr)) return false;
        }
        return true;
    }
    if (op == "ico-x" && n == 3) {
        IconImageList images;
        return ReadCurIcoFile(a[1], images) && WritePngs(images, a[2], fs::path(a[1]).stem().string());
    }
    if (op == "ani-x" && n == 3) {
        IconImageList images;
        return ReadAniFileImages(a[1], &images, false, nullptr, nullptr) > 0 &&
               WritePngs(images, a[2], fs::path(a[1]).stem().string());
    }
    if ((op == "ico-c" || op == "ani-c") && n >= 3) {
        IconImageList images;
        for (size_t i = 2; i < n; ++i) {
            std::vector<uint8_t> bytes;
            if (!orv::ReadFileBytes(a[i], bytes)) return false;
            int w = 0, h = 0;
            size_t blockSize = 0;
            PackedDib block = ReadPngIconImage(bytes.data(), bytes.size(), 32, w, h, blockSize);
            if (!block) return false;
            auto image = std::make_unique<CIconImage>();
            image->SetFormat(w, h, 0, true);
            image->m_hResource = std::move(block);
            images.push_back(std::move(image));
        }
        if (op == "ani-c") return SaveAniFile(a[1], ImagePointers(images), "Bench", "Orvanet");
        return SaveCurFile(a[1], ImagePointers(images));
    }
    if (op == "module-x" && n == 3) {
        IconGroupArray cursors, icons;
        LoadModuleCursors(cursors, a[1]);
        LoadModuleIcons(icons, a[1]);
        if (cursors.empty() && icons.empty()) return false;
        std::vector<const CIconImage*> images;
        for (const IconGroupArray* groups : {&cursors, &icons})
            for (const auto& group : *groups)
                for (const auto& image : group->m_arrImages) images.push_back(image.get());
        return WritePngs(images, a[2], [](size_t n) { return std::to_string(n) + ".png"; });
    }
    if (op == "cul-cells" && n == 2) {
        IconGroupArray groups;
        if (LoadCursorsFromFile(groups, a[1]) <= 0) return false;
        DeviceBitmap cell = DeviceBitmap::Create(48, 48, DeviceBitmap::kDisplayBits);
        for (const auto& group : groups) {
            const int format = group->FindBestFormat(2, 3);
            if (format < 0) return false;
            cell.FillRaw(Rect(0, 0, 48, 48), 0xFFFFFF);
            group->GetImage(format)->DrawFitted(cell, 0, 0, 48, 48);
        }
        return true;
    }
    // Image projects: the file's layers composed as the program shows them.
    if (op == "vio-flatten" && n == 3) {
        std::vector<uint8_t> bytes;
        ImageObjectFile file;
        if (!orv::ReadFileBytes(a[1], bytes) || !ReadImageObject(bytes, file) || file.images.empty()) return false;
        file.images.front()->Recompose();
        return WriteBmp(file.images.front()->m_dibComposite, a[2].c_str());
    }
    if (op == "module-cursor" && n == 4) {
        std::vector<uint8_t> cur;
        if (!orv::ReadFileBytes(a[2], cur) || cur.size() < 22) return false;
        // The .cur image after its directory entry, with the hot spot in front, as RT_CURSOR keeps it.
        std::vector<uint8_t> image = {cur[10], cur[11], cur[12], cur[13]};
        image.insert(image.end(), cur.begin() + 22, cur.end());
        orv::ResourceUpdate update;
        return update.BeginFile(a[1], false) && update.Update(1, 1, 0x409, image.data(), image.size()) &&
               update.WriteImageFile(a[3], {}, true);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    g_bShowProgress = false;
    if (argc < 2) {
        std::fputs("usage: orv_benchcmd OPERATION ARGS... (see the source's head)\n", stderr);
        return 2;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!Run(args)) {
        std::fprintf(stderr, "orv_benchcmd: %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
