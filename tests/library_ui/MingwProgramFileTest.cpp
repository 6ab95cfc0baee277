// Program files as MinGW's linker lays them out: the COFF symbol and string tables follow the
// image, and the header points at them. They are the module's own, not data after it: such a
// file opens whole in full mode, and a save keeps its tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QtEndian>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "cursor/CurIcoFile.h"
#include "library/PeImage.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "ui/VtDialog.h"

using namespace libuitest;

namespace {

const QByteArray kNames("_DllMainCRTStartup\0.debug_info\0", 31);

// `symbols` 18-byte records right after the image, then the string table (its size, 4 bytes
// included, first); the file header points at them.
QByteArray WithCoffTables(QByteArray module, uint32_t symbols) {
    const auto pe = qFromLittleEndian<quint32>(module.constData() + 0x3C);
    qToLittleEndian<quint32>(static_cast<quint32>(module.size()), module.data() + pe + 4 + 8);
    qToLittleEndian<quint32>(symbols, module.data() + pe + 4 + 12);
    for (uint32_t i = 0; i < symbols; ++i) module += QByteArray(".text\0\0\0", 8) + QByteArray(10, char(i + 1));
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(4 + kNames.size()), size.data());
    return module + size + kNames;
}

class MingwProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        SetModalDialogHook([this](CVtDialog& d) {
            notices << d.GetTemplateId();
            static_cast<QDialog&>(d).reject();
        });
    }
    // A DLL of two cursors with 20 symbols after its image, and `after` behind them.
    QString Dll(const std::string& name, const QByteArray& after = {}) {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("a", 1));
        groups.push_back(StaticGroup("b", 2));
        const QString built = apptest::Q(box.dir / ("built-" + name));
        EXPECT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(built), orv::GroupPointers(groups)).ok());
        imageSize = FileBytes(built).size();
        return box.File(name, WithCoffTables(FileBytes(built), 20) + after);
    }
    CFileExeView* Open(const QString& path) {
        CDocument* doc = box.app->OpenDocumentFile(path);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
    }
    LibrarySandbox box;
    QList<int> notices;
    qsizetype imageSize = 0;
};

}  // namespace

// The tables alone after the image: the whole module, in full mode without a notice. Data after
// the tables is still data after the module (restricted mode and its notice).
TEST_F(MingwProgramFile, SymbolTablesAfterTheImageAreTheModulesOwn) {
    const struct {
        const char* what;
        QByteArray after;
        int form;
        QList<int> notices;
    } cases[] = {{"the tables alone", {}, 2, {}}, {"installer data after the tables", "INSTALLER-DATA", 3, {1539}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        box.prompts.messages.clear();
        CFileExeView* view = Open(Dll("user" + std::to_string(++n) + ".dll", c.after));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->List().GetCount(), 2);
        EXPECT_EQ(view->GetExeDocument()->m_nFileForm, c.form);
        EXPECT_EQ(view->GetExeDocument()->IsRestrictedMode(), c.form != 2);
        EXPECT_EQ(notices, c.notices);
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("\n").toStdString();
        view->GetDocument()->OnCloseDocument();
        apptest::FlushDeletes();
    }
}

// A cursor replaced and Ctrl+S: the saved module ends with the same tables, which its header
// points at, and opens whole again.
TEST_F(MingwProgramFile, SaveKeepsTheTables) {
    const QString dll = Dll("user.dll");
    const QByteArray tables = FileBytes(dll).mid(imageSize);
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetExeDocument()->m_nFileForm, 2);
    std::vector<uint8_t> cur;
    const auto image = cursortest::MakeImage(32, 32, 32, 77);
    const CIconImage* images[] = {image.get()};
    ASSERT_TRUE(WriteCurToMemory(cur, images));
    const QString replacement =
        box.File("new.cur", QByteArray(reinterpret_cast<const char*>(cur.data()), static_cast<qsizetype>(cur.size())));
    view->List().DeselectAll();
    view->List().SetSel(0, true);
    apptest::AnswerSaveDialog(replacement);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33385));
    ASSERT_TRUE(view->GetDocument()->IsModified());
    view->List().setFocus();
    QTest::keyClick(&view->List(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->GetDocument()->IsModified()) << box.prompts.messages.join("\n").toStdString();
    view->GetDocument()->OnCloseDocument();
    apptest::FlushDeletes();

    const QByteArray saved = FileBytes(dll);
    orv::PeImage pe;
    ASSERT_TRUE(pe.Parse(std::span(reinterpret_cast<const uint8_t*>(saved.constData()), saved.size())));
    ASSERT_EQ(pe.m_nNumberOfSymbols, 20u);
    EXPECT_EQ(saved.mid(pe.m_nPointerToSymbolTable), tables);
    EXPECT_EQ(orv::ReadPeModuleEnd(orv::QStringToPath(dll)), static_cast<uint64_t>(saved.size()));
    notices.clear();
    CFileExeView* again = Open(dll);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetExeDocument()->m_nFileForm, 2);
    EXPECT_TRUE(notices.isEmpty());
}
