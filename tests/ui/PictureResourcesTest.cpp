// Every picture a dialog template, caption, toolbar or bar names exists as a compiled-in resource
// of the size its frame gives. The names are read from the sources themselves, so a new template
// that names a picture nobody drew fails here instead of showing an empty frame.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <set>

#include "common/TestSupport.h"
#include "ui/DialogTemplate.h"

namespace {

QString SourceRoot() {
    return QString::fromStdString(orvtest::DataFile("x").parent_path().parent_path().parent_path().string());
}

QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList Files(const QString& folder, const QStringList& patterns) {
    QStringList out;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

// "TYPE/name" -> the file every .qrc of the program gives it; a name two files claim is a fault.
struct Resources {
    std::map<QString, QString> files;
    QStringList conflicts;
};

const Resources& CompiledResources() {
    static const Resources res = [] {
        Resources r;
        const QString root = SourceRoot();
        QStringList qrcs = Files(root + QStringLiteral("/src"), {QStringLiteral("*.qrc")});
        qrcs << root + QStringLiteral("/res/orvanet.qrc");
        for (const QString& qrc : qrcs) {
            QFile f(qrc);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QXmlStreamReader xml(&f);
            QString prefix;
            while (!xml.atEnd()) {
                if (!xml.readNextStartElement()) continue;
                if (xml.name() == QStringLiteral("qresource")) prefix = xml.attributes().value("prefix").toString();
                if (xml.name() != QStringLiteral("file")) continue;
                const QString alias = xml.attributes().value("alias").toString();
                const QString file = QFileInfo(QFileInfo(qrc).dir(), xml.readElementText()).canonicalFilePath();
                if (prefix != QStringLiteral("/res") || alias.isEmpty()) continue;
                auto [it, added] = r.files.emplace(alias, file);
                if (!added && it->second != file) r.conflicts << alias + QStringLiteral(": ") + it->second + " / " + file;
            }
        }
        return r;
    }();
    return res;
}

QImage LoadResourcePicture(const QString& name) {
    const auto& files = CompiledResources().files;
    for (const char* type : {"PNG/", "JPEG/"}) {
        auto it = files.find(QString::fromLatin1(type) + name);
        if (it != files.end()) return QImage(it->second);
    }
    return {};
}

// A picture static: "IMAGE|name|stretch|frames|period|first" in a frame of cx x cy dialog units.
struct PictureRef {
    QString text;
    int cx = 0, cy = 0;
    QString where;
};

// Picture statics that templates build through helpers, with the frame the helper gives them.
const std::vector<PictureRef> kHelperPictures = {
    {"IMAGE|doc_cur|1", 20, 20, "file associations"},   {"IMAGE|doc_ani|1", 20, 20, "file associations"},
    {"IMAGE|doc_cul|1", 20, 20, "file associations"},   {"IMAGE|doc_cur|1", 16, 16, "overwrite cursor"},
    {"IMAGE|doc_img|1", 16, 16, "overwrite image"},     {"IMAGE|doc_cul|1", 16, 16, "library warnings"},
    {"IMAGE|doc_exe|1", 16, 16, "library warnings"},    {"IMAGE|libexport|1", 40, 40, "add cursors"},
    {"IMAGE|addlib|1", 40, 40, "add cursors"},          {"IMAGE|trash|1", 40, 40, "deleted items"},
    {"IMAGE|symbols_notes|0|4|0|3", 12, 12, "library warnings"},
    {"IMAGE|symbols_notes|0|4|0|0", 12, 12, "library warnings"},
};

// Header logos named at run time rather than in a caption literal.
const QStringList kBuiltCaptionLogos = {"PHOTOSHOPPLUGIN", "ILLUSTRATORPLUGIN"};

// Pictures loaded by name whose windows draw their own when the program has none: the start-up
// picture (a "LOGO" would also stand in for the About box's "logo", names ignoring case).
const QStringList kDrawnWhenMissing = {"LOGO"};

// Strips of the toolbars and bars, with the cell each one is cut into.
struct StripRef {
    const char* name;
    int cellW, cellH;
};
const std::vector<StripRef> kBarStrips = {
    {"MAIN_TOOLBAR_NORMAL_ALPHA", 26, 26}, {"MAIN_TOOLBAR_HOT_ALPHA", 26, 26}, {"MAIN_TOOLBAR_DISABLED_ALPHA", 26, 26},
    {"SMALL_TOOLBAR", 19, 18},             {"RSS_TOOLBAR_RGBA", 168, 18},      {"COLORTOOLS", 16, 15},
    {"PREVIEWCARET", 65, 65},              {"50PERCENTS", 28, 14},             {"PREVIEWCHANGEBACK", 27, 20},
    {"PREVIEWTESTCURSOR", 27, 20},         {"PREVIEWPLAYPAUSE", 27, 20},       {"LAYER_ICONS", 18, 18},
    {"ICONOVERLAYSMALL", 11, 11},          {"NEW", 34, 14},                    {"UIGRAPHICS", 320, 200},
    {"SNAPSHOTBACK", 16, 16},              {"FRAMESEL", 420, 100},              {"VISTACOMPRESSED", 18, 18},
    {"NEWLOGOVANTRELSMALL", 120, 30},      {"NEWLOGOVANTRELLARGE", 150, 38},   {"DIALOGSVISTA", 200, 150},
    {"DIALOGSXP", 200, 150},
};

struct Scan {
    std::vector<PictureRef> pictures;  // with a literal frame (cx 0 when the helper table gives it)
    QStringList withoutId;             // picture statics of id -1, which the toolkit leaves alone
    std::set<QString> captionLogos;
    std::set<QString> loadedNames;     // LoadPngPicture(QStringLiteral("...")) outside the toolkit
};

const Scan& ScanSources() {
    static const Scan scan = [] {
        Scan s;
        const QRegularExpression picture(
            QStringLiteral(R"re("(IMAGE\|[^"]*)"(?:\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\))?)re"));
        const QRegularExpression noId(QStringLiteral(R"re(\(\s*-1\s*,\s*"(IMAGE\|[^"]*)")re"));
        const QRegularExpression logo(QStringLiteral(R"re(/l:([A-Za-z0-9_]+))re"));
        const QRegularExpression loaded(QStringLiteral(R"re(Load(?:Png|Jpeg)Picture\(QStringLiteral\("([^"]+)"\)\))re"));
        const QString root = SourceRoot() + QStringLiteral("/src");
        for (const QString& file : Files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            // Comments describe the markup; only code names pictures.
            QString text = ReadText(file);
            text.remove(QRegularExpression(QStringLiteral(R"re((?m)^\s*//[^\n]*)re")));
            const QString where = file.mid(root.size() + 1);
            for (auto it = picture.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(1) == QStringLiteral("IMAGE|")) continue;  // the markup itself, in the toolkit
                s.pictures.push_back({m.captured(1), m.captured(4).toInt(), m.captured(5).toInt(), where});
            }
            for (auto it = noId.globalMatch(text); it.hasNext();) s.withoutId << where + ": " + it.next().captured(1);
            for (auto it = logo.globalMatch(text); it.hasNext();) s.captionLogos.insert(it.next().captured(1));
            for (auto it = loaded.globalMatch(text); it.hasNext();) s.loadedNames.insert(it.next().captured(1));
        }
        return s;
    }();
    return scan;
}

TEST(PictureResources, NoTwoFilesClaimOneResourceName) {
    EXPECT_TRUE(CompiledResources().conflicts.isEmpty()) << CompiledResources().conflicts.join('\n').toStdString();
    // Pictures are found by name without regard to case, JPEG before PNG.
    std::map<QString, QString> pictures;
    for (const auto& [alias, file] : CompiledResources().files) {
        const QString type = alias.section(u'/', 0, 0), name = alias.section(u'/', 1);
        if (type != QStringLiteral("PNG") && type != QStringLiteral("JPEG")) continue;
        auto [it, added] = pictures.emplace(name.toLower(), file);
        EXPECT_TRUE(added || it->second == file) << alias.toStdString() << " shadows another picture";
    }
}

TEST(PictureResources, EveryTemplatePictureExistsAtTheSizeOfItsFrame) {
    const Scan& scan = ScanSources();
    ASSERT_GT(scan.pictures.size(), 50u) << "the sources were not found under " << SourceRoot().toStdString();
    EXPECT_TRUE(scan.withoutId.isEmpty()) << "never made into pictures:\n" << scan.withoutId.join('\n').toStdString();
    for (PictureRef ref : scan.pictures) {
        if (ref.cx == 0) {
            bool known = false;
            for (const PictureRef& h : kHelperPictures)
                if (h.text == ref.text) {
                    known = true;
                    ref.cx = std::max(ref.cx, h.cx);
                    ref.cy = std::max(ref.cy, h.cy);
                }
            if (!known) {
                ADD_FAILURE() << ref.where.toStdString() << ": " << ref.text.toStdString()
                              << " has no frame here; add the frame its helper gives it to kHelperPictures";
                continue;
            }
        }
        SCOPED_TRACE(ref.where.toStdString() + ": " + ref.text.toStdString());
        const QStringList fields = ref.text.split(u'|');
        const QString name = fields.value(1);
        const int frames = std::max(1, fields.value(3).toInt());
        const QImage image = LoadResourcePicture(name);
        if (image.isNull()) {
            ADD_FAILURE() << "no picture resource " << name.toStdString();
            continue;
        }
        // The control draws PNG pictures only when they carry alpha.
        if (CompiledResources().files.count(QStringLiteral("PNG/") + name)) {
            EXPECT_TRUE(image.hasAlphaChannel());
        }
        EXPECT_EQ(image.width() % frames, 0) << image.width() << " pixels do not cut into " << frames << " frames";
        const QRect frame = orv::ui::MapDialogRect(QRect(0, 0, ref.cx, ref.cy));
        const int w = image.width() / frames, h = image.height();
        // Not spilling over its neighbours, and not a speck in an empty box.
        EXPECT_LE(w, frame.width() * 115 / 100 + 1) << w << "x" << h << " in " << frame.width() << "x" << frame.height();
        EXPECT_LE(h, frame.height() * 115 / 100 + 1) << w << "x" << h << " in " << frame.width() << "x" << frame.height();
        EXPECT_GE(std::min(w, h) * 2, std::min(frame.width(), frame.height()))
            << w << "x" << h << " in " << frame.width() << "x" << frame.height();
    }
}

TEST(PictureResources, EveryCaptionLogoExistsAndLeavesRoomForTheHeading) {
    std::set<QString> names = ScanSources().captionLogos;
    ASSERT_FALSE(names.empty());
    for (const QString& n : kBuiltCaptionLogos) names.insert(n);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage logo = LoadResourcePicture(name);
        if (logo.isNull()) {
            ADD_FAILURE() << "no header logo";
            continue;
        }
        // Drawn at (8, 12); the heading begins at x 150.
        EXPECT_LE(logo.width(), 142);
        EXPECT_LE(logo.height(), 44);
        EXPECT_GE(logo.width(), 64);
        EXPECT_TRUE(logo.hasAlphaChannel());
    }
}

TEST(PictureResources, EveryBarStripExistsInWholeCells) {
    std::set<QString> listed;
    for (const StripRef& strip : kBarStrips) {
        SCOPED_TRACE(strip.name);
        listed.insert(QString::fromLatin1(strip.name));
        const QImage image = LoadResourcePicture(QString::fromLatin1(strip.name));
        if (image.isNull()) {
            ADD_FAILURE() << "no strip";
            continue;
        }
        EXPECT_EQ(image.width() % strip.cellW, 0) << image.width();
        EXPECT_EQ(image.height() % strip.cellH, 0) << image.height();
    }
    // Pictures loaded by name in code: the strips above, or at least present.
    for (const QString& name : ScanSources().loadedNames) {
        if (listed.count(name) || kDrawnWhenMissing.contains(name)) continue;
        EXPECT_FALSE(LoadResourcePicture(name).isNull()) << name.toStdString();
    }
}

}  // namespace
