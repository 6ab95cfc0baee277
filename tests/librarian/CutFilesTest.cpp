// Files cut short, of every format the program reads, as the writers of the project, ImageMagick
// and Pillow write them: each cut (in the header, in the middle, in the last bytes) is refused on
// every path that reads it, alike and as a file that is no picture at all: opened, dropped on
// the frame, as a tile of a File Browser and of the librarian, by Batch Create Static Cursors,
// and by the probe tool. The whole files read on every path.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <QTest>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <memory>

#include "browse/BrowseFixtures.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFixtures.h"
#include "cursor/CurIcoFile.h"
#include "editor/CursorEditorKinds.h"
#include "formats/GifWrite.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/MetafileFixture.h"
#include "formats/PngFile.h"
#include "formats/PsdWrite.h"
#include "image/BmpFile.h"
#include "image/DibRows.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandIds.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A 24-bit picture of 61 x 47 with detail everywhere, so that every cut loses pixels.
PackedDib Picture() {
    PackedDib dib = CreateDib(61, 47, 24);
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    uint32_t state = 12345;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) {
            state = state * 1103515245u + 12345u;
            uint8_t* p = bits + stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            p[0] = static_cast<uint8_t>(x * 4 + (state >> 28));
            p[1] = static_cast<uint8_t>(y * 5 + (state >> 24));
            p[2] = static_cast<uint8_t>((x ^ y) * 3);
        }
    return dib;
}

bool Run(const std::string& command) { return orvtest::RunCommand(command + " >/dev/null 2>&1") == 0; }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// ImageMagick writes `file` from a PNG of the picture with these options.
bool Magick(const fs::path& png, const fs::path& file, const std::string& options) {
    return orvtest::HasProgram("convert") && Run("convert " + Quoted(png) + " " + options + " " + Quoted(file));
}

bool Pillow(const fs::path& png, const fs::path& file, const std::string& arguments) {
    const std::string python = orvtest::PythonWithPillow();
    return !python.empty() && Run(python + " -c \"from PIL import Image; Image.open('" + png.string() +
                                  "').convert('RGB').save('" + file.string() + "'" + arguments + ")\"");
}

Bytes IconFile(bool animated, const fs::path& file) {
    const std::unique_ptr<CIconImage> a = cursortest::MakeImage(32, 32, 8, 5, 3, 4);
    const std::unique_ptr<CIconImage> b = cursortest::MakeImage(32, 32, 4, 6, 3, 4);
    const CIconImage* images[] = {a.get(), b.get()};
    const bool ok = animated ? SaveAniFile(file, images, "t", "a") : SaveCurFile(file, images);
    return ok ? orvtest::ReadAll(file) : Bytes{};
}

// An FLC animation of two frames of 40 x 30 byte runs, with its size in its header.
Bytes FlcFile() {
    auto le16 = [](Bytes& b, int v) { b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
    auto le32 = [&](Bytes& b, uint32_t v) { le16(b, static_cast<int>(v & 0xFFFF)), le16(b, static_cast<int>(v >> 16)); };
    Bytes f;
    le32(f, 0);
    le16(f, 0xAF12);
    le16(f, 2);
    le16(f, 40);
    le16(f, 30);
    le16(f, 8);
    le16(f, 0);
    le32(f, 70);
    f.resize(128, 0);
    for (int frame = 0; frame < 2; ++frame) {
        Bytes run;
        for (int y = 0; y < 30; ++y) {
            run.push_back(0);
            for (int x = 0; x < 40; ++x) run.insert(run.end(), {static_cast<uint8_t>(0xFF), static_cast<uint8_t>(x + y + frame)});
        }
        Bytes chunk;
        le32(chunk, static_cast<uint32_t>(6 + run.size()));
        le16(chunk, 15);
        chunk.insert(chunk.end(), run.begin(), run.end());
        le32(f, static_cast<uint32_t>(16 + chunk.size()));
        le16(f, 0xF1FA);
        le16(f, 1);
        f.resize(f.size() + 8, 0);
        f.insert(f.end(), chunk.begin(), chunk.end());
    }
    const auto size = static_cast<uint32_t>(f.size());
    for (int i = 0; i < 4; ++i) f[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return f;
}

// An ILBM of 40 x 30 pixels in eight planes, rows coded as literal ByteRun1 runs.
Bytes IlbmFile() {
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    };
    Bytes bmhd(20, 0);
    bmhd[1] = 40, bmhd[3] = 30, bmhd[8] = 8, bmhd[10] = 1;
    Bytes cmap(768);
    for (size_t i = 0; i < cmap.size(); ++i) cmap[i] = static_cast<uint8_t>(i * 7);
    Bytes body;
    for (int y = 0; y < 30; ++y)
        for (int plane = 0; plane < 8; ++plane) {
            body.push_back(5);  // six literal bytes: the 48 bits of a plane row of 40 pixels
            for (int i = 0; i < 6; ++i) body.push_back(static_cast<uint8_t>(y * 31 + plane * 7 + i * 13));
        }
    Bytes form = {'I', 'L', 'B', 'M'};
    for (auto [id, data] : {std::pair<const char*, const Bytes*>{"BMHD", &bmhd}, {"CMAP", &cmap}, {"BODY", &body}}) {
        form.insert(form.end(), id, id + 4);
        be32(form, static_cast<uint32_t>(data->size()));
        form.insert(form.end(), data->begin(), data->end());
    }
    Bytes file = {'F', 'O', 'R', 'M'};
    be32(file, static_cast<uint32_t>(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

// One real file of a format as a writer writes it, and how many bytes of its end may be
// missing before its picture does: the last cut takes `tail` bytes more than that.
struct Source {
    std::string name;  // the file name, which gives the format by its extension
    std::function<bool(const fs::path& file)> write;
    size_t optional = 0;  // end bytes a careful reader does without (a trailer, a footer)
    std::set<std::string> paths = {};  // the paths that read the format, when not all do
};

std::vector<Source> Sources(const fs::path& png) {
    const auto picture = std::make_shared<const PackedDib>(Picture());
    auto bytes = [](Bytes b) { return [b](const fs::path& f) { return !b.empty() && (orvtest::WriteAll(f, b), true); }; };
    std::vector<Source> s = {
        // The project's own writers.
        {"own.png", [=](const fs::path& f) { return WritePngFile(*picture, f.string()) == 0; }},
        {"own.jpg", [=](const fs::path& f) { return WriteJpegFile(*picture, f.string(), 80) == 0; }},
        {"own.gif",
         [=](const fs::path& f) { return WriteGifFile(*picture, f.string(), 256, nullptr, 0, 128, true, false, 0, -1) == 0; },
         1},  // the trailer byte
        {"own.bmp", [=](const fs::path& f) { return WriteBmpFile(*picture, f) == 0; }},
        {"own.psd", [=](const fs::path& f) { return WritePsdFile(*picture, f.string()) == 0; }},
        {"own.jp2", [=](const fs::path& f) { return WriteJpeg2000File(*picture, f.string(), 0) == 0; }},
        {"own.cur", [](const fs::path& f) { return !IconFile(false, f).empty(); }},
        {"own.ani", [](const fs::path& f) { return !IconFile(true, f).empty(); }},
        {"anim.flc", bytes(FlcFile())},
        {"planes.lbm", bytes(IlbmFile())},
        // A drawing, which the probe tool does not read.
        {"drawing.wmf",
         bytes(metatest::Wmf().Brush(0x0000FF).Select(0).Rectangle(5, 5, 30, 20).Rectangle(2, 2, 9, 9).Placeable(0, 0, 40, 30, 96)),
         0, {"open", "drop", "browser tile", "librarian tile", "batch cursor"}},

        // ImageMagick.
        {"im.jpg", [=](const fs::path& f) { return Magick(png, f, "-quality 85"); }},
        {"im-progressive.jpg", [=](const fs::path& f) { return Magick(png, f, "-interlace Plane"); }},
        {"im.png", [=](const fs::path& f) { return Magick(png, f, "-interlace PNG"); }},
        {"im.gif", [=](const fs::path& f) { return Magick(png, f, ""); }, 1},  // the trailer byte
        {"im-rle8.bmp", [=](const fs::path& f) { return Magick(png, f, "-colors 200 -compress RLE"); }},
        // Its last bytes are the colour description (white point and primaries) of the picture.
        {"im.tif", [=](const fs::path& f) { return Magick(png, f, "-compress lzw"); }, 66},
        {"im.pcx", [=](const fs::path& f) { return Magick(png, f, ""); }},
        {"im.psd", [=](const fs::path& f) { return Magick(png, f, ""); }, 1},  // a pad byte
        {"im-rle.tga", [=](const fs::path& f) { return Magick(png, f, "-compress RLE"); }},
        {"im.tga", [=](const fs::path& f) { return Magick(png, f, "-compress None"); }},
        {"im-mapped-rle.tga", [=](const fs::path& f) { return Magick(png, f, "-colors 256 -compress RLE"); }},
        {"im.jp2", [=](const fs::path& f) { return Magick(png, f, ""); }},
        // An image pack whose last sector follows its stored images.
        {"im.pcd", [=](const fs::path& f) { return Magick(png, f, "-resize 768x512!"); }, 2048},
        // A 32-bit icon ends with its AND mask, which its alpha makes unused.
        {"im.ico", [=](const fs::path& f) { return Magick(png, f, "-resize 32x32"); }, 128},
        // Pillow.
        {"pil.jpg", [=](const fs::path& f) { return Pillow(png, f, ""); }},
        {"pil-progressive.jpg", [=](const fs::path& f) { return Pillow(png, f, ", progressive=True"); }},
        {"pil.png", [=](const fs::path& f) { return Pillow(png, f, ""); }},
        {"pil-rle.tga", [=](const fs::path& f) { return Pillow(png, f, ", compression='tga_rle'"); }, 26},  // the footer
        {"pil.tif", [=](const fs::path& f) { return Pillow(png, f, ""); }},
        {"pil.pcx", [=](const fs::path& f) { return Pillow(png, f, ""); }},
        {"pil.jp2", [=](const fs::path& f) { return Pillow(png, f, ""); }},
        {"pil.icns", [=](const fs::path& f) { return Pillow(png, f, ""); }, 0, {"probe"}},
    };
    return s;
}

struct File {
    std::string name;  // in the folder: "<cut>-<source>.<ext>", one stem each
    std::string ext;
    std::string cut;  // "whole", "trailing" (bytes after its end), "head", "middle", "end", or
                      // "text" for no picture at all
    std::set<std::string> paths;  // as its source's
};

// What one path made of a file: a document opened ("doc"), or what the user was told.
std::string Told(CDocument* doc, const QStringList& messages, const std::vector<int>& dialogs, const QString& path) {
    if (doc) return "doc";
    std::string told;
    for (QString m : messages) told += "message: " + m.replace(path, "<file>").toStdString() + "; ";
    for (int id : dialogs) told += "dialog " + std::to_string(id) + "; ";
    return told;
}

// A drag from the file manager over the frame, dropped where it entered.
void DropOn(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Heartbeats until the list has made every tile.
bool TilesDone(const std::function<void()>& step, const CExplorerListCtrl& list) {
    for (int i = 0; i < 400; ++i) {
        step();
        QApplication::processEvents();
        if (list.Model()->rowCount() > 0 && list.m_bThumbnailsDone) return true;
        QTest::qWait(25);
    }
    return false;
}

std::string TileOf(const CExplorerListCtrl& list, const std::string& name) {
    const int row = list.FindRowByName(name);
    if (row < 0) return "no row";
    const CExplorerElement* e = list.Model()->Element(row);
    return e->m_bLoadError ? "error " + GetTileStatusText(*e, name) : "shown";
}

class CutFiles : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 700, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Cut";
        ASSERT_TRUE(QDir().mkpath(folder));
        SetModalDialogHook([this](CVtDialog& d) {
            dialogs.push_back(d.GetTemplateId());
            if (accept) d.OnCommand(IDOK, BN_CLICKED, nullptr);
            else static_cast<QDialog&>(d).reject();
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    // Opens, or drops, one file; what came of it. Documents are closed again.
    std::string Read(const QString& path, bool drop) {
        box.prompts.messages.clear();
        dialogs.clear();
        const int before = box.OpenCount();
        CDocument* doc = nullptr;
        if (drop) {
            DropOn(&box.Frame(), path);
            (void)QTest::qWaitFor([&] { return box.OpenCount() > before; }, 200);
            if (box.OpenCount() > before) doc = box.app->MainFrame()->ActiveChildFrame()->GetActiveDocument();
        } else {
            doc = box.app->OpenDocumentFile(path);
        }
        const std::string told = Told(doc, box.prompts.messages, dialogs, path);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        return told;
    }
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    std::vector<int> dialogs;
    bool accept = false;
};

}  // namespace

// One format's writer at a time, each its own test: the formats together take minutes.
TEST_P(CutFiles, EveryReaderAndEveryPathRefuseThemAlike) {
    const fs::path dir = orv::QStringToPath(folder);
    orvtest::TempDir work;
    const fs::path png = work / "picture.png";
    ASSERT_EQ(WritePngFile(Picture(), png.string()), 0);
    const std::vector<Source> sources = Sources(png);
    const auto s = std::find_if(sources.begin(), sources.end(), [](const Source& x) { return x.name == GetParam(); });
    ASSERT_NE(s, sources.end());
    std::vector<File> files;
    const fs::path whole = work / s->name;
    ASSERT_TRUE(s->write(whole)) << "cannot write " << s->name;
    const Bytes bytes = orvtest::ReadAll(whole);
    const size_t n = bytes.size();
    ASSERT_GT(n, s->optional + 64) << s->name;
    std::string stem = s->name;
    const std::string ext = whole.extension().string().substr(1);
    std::replace(stem.begin(), stem.end(), '.', '-');
    const std::pair<const char*, size_t> cuts[] = {{"whole", n}, {"head", 20}, {"middle", n / 2}, {"end", n - s->optional - 3}};
    for (auto [where, keep] : cuts) {
        files.push_back({std::string(where) + "-" + stem + "." + ext, ext, where, s->paths});
        orvtest::WriteAll(dir / files.back().name, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
    }
    files.push_back({"trailing-" + stem + "." + ext, ext, "trailing", s->paths});
    Bytes longer = bytes;
    longer.insert(longer.end(), 100, 0x55);
    orvtest::WriteAll(dir / files.back().name, longer);
    // Not a picture at all, under the same extension: what every path says of a file it cannot read.
    const std::string text = "text-" + ext + "." + ext;
    files.push_back({text, ext, "text", s->paths});
    orvtest::WriteText(dir / text, "no picture here, only words");
    for (const File& f : files) browsetest::AgeFile(dir / f.name, 100);

    // path -> file -> what came of it
    std::map<std::string, std::map<std::string, std::string>> seen;
    for (const File& f : files) {
        const QString path = folder + "/" + QString::fromStdString(f.name);
        seen["open"][f.name] = Read(path, false);
        seen["drop"][f.name] = Read(path, true);
        std::string out;
        const int exit = orvtest::RunCommand(std::string(ORVPROBE_PATH) + " " + Quoted(dir / f.name) + " " +
                                             Quoted(work / "probe") + " 2>&1", &out);
        seen["probe"][f.name] = exit == 0 ? "read" : "refused";
    }

    // The librarian's tiles of the folder.
    libtest::ShowPathInFrame(box, *bar, folder);
    ASSERT_TRUE(TilesDone([&] { bar->IdleStep(); }, *bar->FileList()));
    for (const File& f : files) seen["librarian tile"][f.name] = TileOf(*bar->FileList(), f.name);

    // A File Browser on the folder, its tiles, then every file selected and Batch Create Static
    // Cursors from Selection chosen in its menu, with the dialog's OK.
    CDocument* browserDoc = box.app->OpenDocumentFile(folder);
    ASSERT_TRUE(browserDoc);
    auto* browser = dynamic_cast<CExplorerView*>(browserDoc->GetFirstView());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(TilesDone([&] { browser->IdleStep(); }, *browser->List()));
    for (const File& f : files) seen["browser tile"][f.name] = TileOf(*browser->List(), f.name);
    std::set<std::string> before;
    for (const auto& entry : fs::directory_iterator(dir)) before.insert(entry.path().filename().string());
    QAbstractItemView* items = browser->List()->CurrentView();
    items->setFocus();
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    box.prompts.messages.clear();
    dialogs.clear();
    accept = true;
    const bool chosen = apptest::ChooseMenuCommand(box.Frame(), 33310);
    accept = false;
    // The batch offers nothing for a selection of files it does not read.
    const bool batchReads = s->paths.empty() || s->paths.count("batch cursor");
    if (batchReads) {
        EXPECT_TRUE(chosen);
        EXPECT_FALSE(dialogs.empty()) << "the batch's options";
    }
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir))
        if (!before.count(entry.path().filename().string())) made.insert(entry.path().stem().string());
    for (const File& f : files) {
        const std::string fileStem = fs::path(f.name).stem().string();
        seen["batch cursor"][f.name] = made.count(fileStem) || made.count(fileStem + " (2)") ? "made" : "none";
    }

    // Every path reads the whole file of a format it reads, also with bytes after its end, and
    // refuses every cut as it refuses a file that is no picture at all.
    for (const auto& [pathName, outcomes] : seen) {
        for (const File& f : files) {
            SCOPED_TRACE(pathName + ": " + f.name);
            const std::string& got = outcomes.at(f.name);
            const bool readsFormat = f.paths.empty() || f.paths.count(pathName);
            if ((f.cut == "whole" || f.cut == "trailing") && readsFormat) {
                EXPECT_TRUE(got == "doc" || got == "read" || got == "shown" || got == "made") << got;
            } else if (f.cut != "text") {
                EXPECT_EQ(got, outcomes.at(text)) << "refused as a file that is no picture";
            }
        }
    }
    // The refusals themselves: a picture's Load Error prompt, the cursor reader's message, an
    // Error tile, no cursor made, the probe's failure.
    const std::string cursorMessage = "message: Error while reading the specified cursor file. The file does not contains "
                                      "cursors, has an invalid format or is corrupted.; ";
    if (s->paths.empty()) {
        const std::string told = ext == "cur" || ext == "ani" ? cursorMessage : "dialog 1296; ";
        EXPECT_EQ(seen["open"][text], told);
        EXPECT_EQ(seen["drop"][text], told);
        EXPECT_EQ(seen["browser tile"][text], "error Error");
        EXPECT_EQ(seen["librarian tile"][text], "error Error");
    }
    EXPECT_EQ(seen["batch cursor"][text], "none");
    EXPECT_EQ(seen["probe"][text], "refused");
}

namespace {

std::vector<std::string> SourceNames() {
    std::vector<std::string> names;
    for (const Source& s : Sources({})) names.push_back(s.name);
    return names;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Writers, CutFiles, ::testing::ValuesIn(SourceNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });
