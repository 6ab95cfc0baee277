// Program files whose resources are followed by debug information, as MinGW links DLLs that keep
// it: a cursor replaced by a larger one grows the resource section where it is, and the debug
// sections move up after it; no second resource section is left in the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "cursor/CurIcoFile.h"
#include "library/ModuleCursors.h"
#include "library/PeImage.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "ui/VtDialog.h"

using namespace libuitest;

namespace {

const QByteArray kNames(".debug_info\0_DllMain\0", 21);  // the section's name at 4 in the string table

quint32 Le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint32 AlignTo(quint32 v, quint32 a) { return (v + a - 1) / a * a; }

// A discardable DWARF section "/4" above the module's last section (the header has room for one
// more entry), 3 COFF symbols and the string table that spells its name after the image.
QByteArray WithDebugSections(QByteArray module) {
    const quint32 pe = Le32(module, 0x3C), fh = pe + 4, opt = fh + 20;
    const quint16 count = qFromLittleEndian<quint16>(module.constData() + fh + 2);
    const quint32 table = opt + qFromLittleEndian<quint16>(module.constData() + fh + 16);
    const quint32 last = table + 40 * (count - 1);
    quint32 va = AlignTo(Le32(module, last + 12) + std::max(Le32(module, last + 8), Le32(module, last + 16)), 0x1000);
    module.resize(AlignTo(quint32(module.size()), 0x200), '\0');
    const struct {
        const char* name;
        int size;
        char fill;
    } added[] = {{"/4", 0x1234, 'I'}};
    quint32 at = table + 40 * count;
    for (const auto& s : added) {
        if (at + 40 > Le32(module, opt + 60)) return {};  // no room left in the header
        char header[40] = {};
        std::memcpy(header, s.name, std::strlen(s.name));
        const quint32 raw = AlignTo(quint32(s.size), 0x200);
        qToLittleEndian<quint32>(quint32(s.size), header + 8);
        qToLittleEndian<quint32>(va, header + 12);
        qToLittleEndian<quint32>(raw, header + 16);
        qToLittleEndian<quint32>(quint32(module.size()), header + 20);
        qToLittleEndian<quint32>(0x42000040, header + 36);  // discardable, readable, initialized data
        module.replace(at, 40, QByteArray(header, 40));
        module += QByteArray(s.size, s.fill) + QByteArray(raw - s.size, '\0');
        va = AlignTo(va + quint32(s.size), 0x1000);
        at += 40;
    }
    qToLittleEndian<quint16>(quint16(count + std::size(added)), module.data() + fh + 2);
    qToLittleEndian<quint32>(va, module.data() + opt + 56);  // SizeOfImage
    qToLittleEndian<quint32>(quint32(module.size()), module.data() + fh + 8);
    qToLittleEndian<quint32>(3, module.data() + fh + 12);
    for (int i = 0; i < 3; ++i) module += QByteArray(".text\0\0\0", 8) + QByteArray(10, char(i + 1));
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(4 + kNames.size()), size.data());
    return module + size + kNames;
}

orv::PeImage Headers(const QByteArray& file) {
    orv::PeImage pe;
    EXPECT_TRUE(pe.Parse(std::span(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()))));
    return pe;
}

QStringList SectionNames(const orv::PeImage& pe) {
    QStringList names;
    for (const orv::PeSection& s : pe.m_sections) names << QString::fromStdString(s.m_strName);
    return names;
}

QByteArray SectionBytes(const QByteArray& file, const orv::PeSection& s) {
    return file.mid(s.m_nPointerToRawData, s.m_nSizeOfRawData);
}

class ProgramDebugSections : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    }
    CFileExeView* Open(const QString& path) {
        CDocument* doc = box.app->OpenDocumentFile(path);
        QCoreApplication::processEvents();
        return doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
    }
    QString CurFile(const std::string& name, int side, uint32_t seed) {
        std::vector<uint8_t> bytes;
        const auto image = cursortest::MakeImage(side, side, 32, seed);
        const CIconImage* images[] = {image.get()};
        EXPECT_TRUE(WriteCurToMemory(bytes, images));
        return box.File(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    // Program File > Replace Cursor... on row `row` with `cur`, through the menu bar.
    void Replace(CFileExeView& view, int row, const QString& cur) {
        view.List().DeselectAll();
        view.List().SetSel(row, true);
        view.List().setFocus();
        apptest::AnswerSaveDialog(cur);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33385));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view.GetDocument()->IsModified()) << box.prompts.messages.join("\n").toStdString();
    }
    // The saved file as the program's reader, wrestool and a reader that takes the first ".rsrc"
    // of the section table see it: each must find the replaced cursor's image.
    void ExpectReadersSee(const QString& path, const std::vector<uint8_t>& image, const QByteArray& source) {
        const QByteArray saved = FileBytes(path);
        const orv::PeImage was = Headers(source), now = Headers(saved);
        EXPECT_EQ(SectionNames(now), SectionNames(was));
        EXPECT_EQ(SectionNames(now).count(QStringLiteral(".rsrc")), 1);
        const int rsrc = int(SectionNames(now).indexOf(QStringLiteral(".rsrc")));
        ASSERT_GE(rsrc, 0);
        EXPECT_EQ(now.Directory(orv::kPeDirResource).m_nRva, now.m_sections[size_t(rsrc)].m_nVirtualAddress);
        EXPECT_TRUE(SectionBytes(saved, now.m_sections[size_t(rsrc)])
                        .contains(QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()))));
        // Only the resources grew; the sections around them kept their bytes.
        const qsizetype growth = qsizetype(now.m_sections[size_t(rsrc)].m_nSizeOfRawData) -
                                 qsizetype(was.m_sections[size_t(rsrc)].m_nSizeOfRawData);
        EXPECT_EQ(saved.size(), source.size() + growth);
        for (size_t i = 0; i < was.m_sections.size(); ++i)
            if (int(i) != rsrc) EXPECT_EQ(SectionBytes(saved, now.m_sections[i]), SectionBytes(source, was.m_sections[i]));
        EXPECT_EQ(saved.mid(now.m_nPointerToSymbolTable), source.mid(was.m_nPointerToSymbolTable));

        IconGroupArray read;
        ASSERT_EQ(LoadModuleCursors(read, orv::QStringToPath(path)), ModuleReadResult::Cursors);
        ASSERT_EQ(read.size(), 2u);
        bool found = false;
        for (const auto& g : read)
            for (int i = 0; i < g->GetImageCount(); ++i) {
                std::vector<uint8_t> bytes;
                g->GetImage(i)->AppendTo(bytes);
                found |= bytes == image;
            }
        EXPECT_TRUE(found);
        QProcess wrestool;
        wrestool.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), path});
        if (wrestool.waitForStarted(20000)) {
            ASSERT_TRUE(wrestool.waitForFinished(20000));
            const QString listing = QString::fromLocal8Bit(wrestool.readAllStandardOutput());
            EXPECT_EQ(listing.count(QStringLiteral("--type=12")), 2) << listing.toStdString();
            EXPECT_TRUE(listing.contains(QStringLiteral("size=%1]").arg(image.size() + 4))) << listing.toStdString();
        }
    }
    LibrarySandbox box;
};

}  // namespace

// Save As to a new name, then Save onto that file: each time the resource section grows in place.
TEST_F(ProgramDebugSections, ALargerCursorGrowsTheResourcesInPlace) {
    const auto groups = Named({"a", "b"});
    const QString built = apptest::Q(box.dir / "built.dll");
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(built), orv::GroupPointers(groups)).ok());
    const QString dll = box.File("user.dll", WithDebugSections(FileBytes(built)));
    const QByteArray source = FileBytes(dll);
    ASSERT_EQ(SectionNames(Headers(source)), (QStringList{".text", ".rsrc", "/4"}));

    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetExeDocument()->m_nFileForm, 2);
    Replace(*view, 1, CurFile("large.cur", 128, 5));
    std::vector<uint8_t> large;
    view->List().GetGroup(1)->GetImage(0)->AppendTo(large);

    const QString copy = apptest::Q(box.dir / "u32b.dll");
    box.libPrompts.saveNames = {copy};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));  // File > Save As...
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->GetDocument()->IsModified()) << box.prompts.messages.join("\n").toStdString();
    EXPECT_EQ(FileBytes(dll), source);
    {
        SCOPED_TRACE("Save As");
        ExpectReadersSee(copy, large, source);
    }

    const QByteArray before = FileBytes(copy);
    Replace(*view, 0, CurFile("larger.cur", 160, 9));
    std::vector<uint8_t> larger;
    view->List().GetGroup(0)->GetImage(0)->AppendTo(larger);
    box.libPrompts.modifyAnswer = kIdYes;
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57603));  // File > Save
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->GetDocument()->IsModified()) << box.prompts.messages.join("\n").toStdString();
    {
        SCOPED_TRACE("Save");
        ExpectReadersSee(copy, larger, before);
    }
    view->GetDocument()->OnCloseDocument();
    apptest::FlushDeletes();
}
