// The Colors bar with the real main frame and editor: an 8-bit cursor puts the bar in palette
// mode; clicks set the two colours, a double click edits a palette entry through the program's
// colour picker as one undo step, and Save, Load and a bad file go through the frame's menus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include "EditorTestSupport.h"
#include "platform/QtConvert.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/ui/ColorBar.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

class ColorBarEditorTest : public editortest::EditorTest {
protected:
    void TearDown() override {
        SetColorPickerHandler({});
        SetMessageBoxHook({});
        CColorBar::SetFileDialogHook({});
        EditorTest::TearDown();
    }
    // A 32 x 32 cursor of that depth opened, and the Colors bar that follows it (null on failure).
    CColorBar* OpenWithBar(const std::string& name, int bits, CCursorView*& view) {
        view = OpenOne(name + ".cur", 32, bits);
        if (!view) return nullptr;
        box.Frame().RunUpdateOnce();
        return box.Frame().ColorBar();
    }
    static QPoint Cell(int i) { return {5 + 9 * (i % 16) + 3, 32 + 9 * (i / 16) + 3}; }
    static std::array<uint8_t, 3> Entry(CCursorObject* f, int i) {
        const PALETTEENTRY& e = f->m_palette.Get().entries[static_cast<size_t>(i)];
        return {e.peRed, e.peGreen, e.peBlue};
    }
};

}  // namespace

TEST_F(ColorBarEditorTest, PaletteOfAnEightBitCursorIsEditedFromTheBar) {
    CCursorView* view = OpenOne("pal.cur", 32, 8);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();  // the bar follows the active view
    CColorBar* bar = box.Frame().ColorBar();
    ASSERT_NE(bar, nullptr);
    box.Frame().resize(1000, 960);  // room for the whole dock column
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->size(), QSize(154, 309));
    EXPECT_EQ(box.Frame().dockWidgetArea(qobject_cast<QDockWidget*>(bar->parentWidget())), Qt::RightDockWidgetArea);
    ASSERT_TRUE(bar->IsPaletteMode());
    CCursorObject* f = view->GetCurrentObject();
    ASSERT_EQ(f->m_nBitCount, 8);

    QTest::mouseClick(bar, Qt::LeftButton, {}, Cell(20));
    QTest::mouseClick(bar, Qt::RightButton, {}, Cell(30));
    EXPECT_EQ(GetForegroundColor(), 0x01000014u);
    EXPECT_EQ(GetBackgroundColor(0), 0x0100001Eu);
    EXPECT_FALSE(view->IsModified());

    // The double click opens the program's colour picker on the entry.
    uint32_t asked = 0xFFFFFFFF;
    SetColorPickerHandler([&](uint32_t initial, uint32_t* chosen, QWidget*) {
        asked = initial;
        *chosen = RGB(0x00, 0xFF, 0x80);
        return true;
    });
    const std::array<uint8_t, 3> before = Entry(f, 40);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, Cell(40));
    EXPECT_EQ(asked, RGB(before[0], before[1], before[2]));
    EXPECT_EQ(Entry(f, 40), (std::array<uint8_t, 3>{0x00, 0xFF, 0x80}));
    EXPECT_EQ(GetForegroundColor(), 0x01000028u);
    EXPECT_EQ(GetForegroundRgb(), RGB(0x00, 0xFF, 0x80));
    EXPECT_TRUE(view->IsModified());
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(bar->Model()->m_palette[40].peGreen, 0xFF) << "the bar keeps the palette it wrote";

    // One undo step brings the entry back; the bar follows on the next tick.
    box.Frame().RouteCommand(57643);
    EXPECT_EQ(Entry(f, 40), before);
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(bar->Model()->m_palette[40].peGreen, before[1]);

    // A drag of the red thumb recolours the entry once, as one undo step.
    const int steps = f->m_undo.m_nUndoCurrent;
    ColorBarModel& model = *bar->Model();
    model.m_nEditedColor = ColorBarModel::FG;
    model.UpdateSlidersAndInfo();
    const QPoint thumb = CColorBar::ThumbRect(1, model.SliderRowValue(1), 255).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    for (int dx = 5; dx <= 30; dx += 5) {
        QMouseEvent move(QEvent::MouseMove, thumb + QPoint(dx, 0), bar->mapToGlobal(thumb + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, steps) << "nothing written while the thumb moves";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(30, 0));
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, steps + 1);
    EXPECT_EQ(Entry(f, 40)[0], model.SliderRowValue(1));
    EXPECT_NE(Entry(f, 40)[0], before[0]);

    // Save Palette (the swatch command, redirected in palette mode): 768 bytes of the entries.
    const QString saved = apptest::Q(box.dir / "saved.vtct");  // free: an existing file is asked about
    QString askedFolder;
    CColorBar::SetFileDialogHook([&](bool save, const QString& folder, const QString&, const QString&) {
        askedFolder = folder;
        return save ? saved : QString();
    });
    box.Frame().RouteCommand(33140);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 768);
    EXPECT_EQ(static_cast<uint8_t>(bytes[77 * 3 + 1]), Entry(f, 77)[1]);
    EXPECT_TRUE(askedFolder.endsWith(QStringLiteral("Color Tables/")));
    EXPECT_EQ(GetAppProfile().GetProfileString("folders", "CurrentSaveColorTablesDirectory"),
              QFileInfo(saved).absolutePath());

    // Load Palette from a 16-colour JASC file: entries 0 to 15 only.
    QByteArray jasc = "JASC-PAL\r\n0100\r\n16\r\n";
    for (int i = 0; i < 16; ++i) jasc += QByteArray::number(i) + " 2 " + QByteArray::number(200 + i) + "\r\n";
    const QString jascPath = box.File("sixteen.pal", jasc);
    const std::array<uint8_t, 3> entry16 = Entry(f, 16);
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return jascPath; });
    box.Frame().RouteCommand(33007);
    EXPECT_EQ(Entry(f, 0), (std::array<uint8_t, 3>{0, 2, 200}));
    EXPECT_EQ(Entry(f, 15), (std::array<uint8_t, 3>{15, 2, 215}));
    EXPECT_EQ(Entry(f, 16), entry16);

    // A bad file: message 55231 and nothing changes.
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    const QString bad = box.File("bad.act", QByteArray(10, '\x7f'));
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return bad; });
    const std::array<uint8_t, 3> entry0 = Entry(f, 0);
    box.Frame().RouteCommand(33006);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("does not contain color information")));
    EXPECT_EQ(Entry(f, 0), entry0);
    EXPECT_EQ(bar->Model()->m_palette[0].peRed, entry0[0]);
}

// A name typed without an extension in Save Palette's and Save Swatches' dialogs is written with
// the file kind's own, so that Load Palette lists the table and reads it as one.
TEST_F(ColorBarEditorTest, SavedColourFilesGetTheirExtension) {
    struct Case {
        int bits;
        const char* typed;
        const char* written;
        qint64 size;  // 0: the swatch file's own size
    } const cases[] = {{8, "pal1", "pal1.vtct", 768}, {32, "sw1", "sw1.vtco", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CCursorView* view = nullptr;
        CColorBar* bar = OpenWithBar(c.typed, c.bits, view);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->IsPaletteMode(), c.bits == 8);
        const QString typed = apptest::Q(box.dir / c.typed);
        apptest::AnswerSaveDialog(typed);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33140));
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(typed));
        const QFileInfo written(apptest::Q(box.dir / c.written));
        ASSERT_TRUE(written.exists());
        std::vector<uint8_t> swatches;
        ASSERT_TRUE(bar->Model()->m_swatches.ToSwatchFileBytes(swatches));
        EXPECT_EQ(written.size(), c.size ? c.size : static_cast<qint64>(swatches.size()));
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(ColorBarEditorTest, SwatchCommandsInTrueColourAndTheClosedView) {
    CCursorView* view = OpenOne("true.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();
    CColorBar* bar = box.Frame().ColorBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsPaletteMode());
    // Save Swatches writes the list; a folder that cannot take the file is told.
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    const QString good = apptest::Q(box.dir / "mine.vtco");  // free: an existing file is asked about
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return good; });
    box.Frame().RouteCommand(33140);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(bar->Model()->m_swatches.ToSwatchFileBytes(expected));
    EXPECT_EQ(QFileInfo(good).size(), static_cast<qint64>(expected.size()));
    EXPECT_TRUE(messages.isEmpty());
    const QString nowhere = QFileInfo(good).absolutePath() + QStringLiteral("/missing/folder/x.vtco");
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return nowhere; });
    box.Frame().RouteCommand(33140);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Unable to save")));

    // Load Swatches: a 48-entry palette file appended (Enter in the prompt), then Reset Swatches
    // replacing the list; the process's current folder never moves.
    const QString cwd = QDir::currentPath();
    QByteArray pal("VTPAL", 6);
    for (int i = 0; i < 48; ++i) pal += QByteArray(1, char(i)) + QByteArray("\x02\x03", 3);
    const QString palPath = box.File("more.pal", pal);
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return palPath; });
    std::vector<int> prompts;
    SetModalDialogHook([&](CVtDialog& dlg) {
        prompts.push_back(dlg.GetTemplateId());
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    box.Frame().RouteCommand(33007);
    EXPECT_EQ(bar->Model()->m_swatches.GetSize(), 256 + 48);
    EXPECT_EQ(bar->Model()->m_swatches.GetAt(256 + 47)->GetColor(), RGB(47, 2, 3));
    SetModalDialogHook([&](CVtDialog& dlg) {
        prompts.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDYES, 0, nullptr);
    });
    box.Frame().RouteCommand(33133);
    SetModalDialogHook({});
    EXPECT_EQ(prompts, (std::vector<int>{1227, 1227}));
    EXPECT_EQ(bar->Model()->m_swatches.GetSize(), 256);
    EXPECT_EQ(GetBackgroundColor(0), 0xFFFFFFu) << "default colours after a replace";
    EXPECT_EQ(QDir::currentPath(), cwd);

    // The palette write-back never reaches a view that is gone.
    view->GetParentFrame()->close();
    QCoreApplication::processEvents();
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(bar->Model()->GetActiveView(), nullptr);
    EXPECT_FALSE(bar->Model()->WritePaletteBack());
}

// Save Swatches and Save 256 Color Table write the kind the typed name says, and Load Swatches
// and Load 256 Color Table read each back as the same colours; a name of a kind neither writes is
// refused with words and nothing is written.
TEST_F(ColorBarEditorTest, SavedColourFilesAreOfTheKindTheirNameSays) {
    struct Case {
        int bits;              // 8: the palette's commands, 32: the swatches'
        const char* typed;
        const char* begins;    // the file's first bytes; null: refused
        qint64 size;           // 0: not checked
    } const cases[] = {
        {32, "mine.pal", "JASC-PAL\r\n0100\r\n", 0},
        {32, "mine.vtco", "\0\0", 0},
        {32, "mine.act", nullptr, 0},
        {32, "mine.txt", nullptr, 0},
        {8, "pl.pal", "JASC-PAL\r\n0100\r\n256\r\n", 0},
        {8, "pl.act", nullptr, 768},
        {8, "pl.pa8", "VTPA8", 1030},
        {8, "pl.vtct", nullptr, 768},
        {8, "pl.vtco", nullptr, 0},
        {8, "pl.gif", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CCursorView* view = nullptr;
        CColorBar* bar = OpenWithBar(c.typed, c.bits, view);
        ASSERT_NE(bar, nullptr);
        ColorBarModel& model = *bar->Model();
        const bool refused = !c.begins && !c.size;
        QStringList messages;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
        const QString typed = apptest::Q(box.dir / c.typed);
        apptest::AnswerSaveDialog(typed);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33140));
        QCoreApplication::processEvents();
        if (refused) {
            EXPECT_FALSE(QFileInfo::exists(typed));
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QStringLiteral("\"%1\" names").arg(typed))) << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
            QFile file(typed);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (c.begins) EXPECT_TRUE(bytes.startsWith(QByteArray(c.begins, qstrlen(c.begins) ? qstrlen(c.begins) : 2)));
            if (c.size) EXPECT_EQ(bytes.size(), c.size);
            // Read back by the matching Load command: the same colours.
            std::vector<std::array<int, 3>> before;
            if (c.bits == 8) {
                for (const PALETTEENTRY& e : model.m_palette) before.push_back({e.peRed, e.peGreen, e.peBlue});
                for (PALETTEENTRY& e : model.m_palette) e = PALETTEENTRY{};
            } else {
                for (int i = 0; i < model.m_swatches.GetSize(); ++i) {
                    const CColorSwatch* s = model.m_swatches.GetAt(i);
                    before.push_back({s->m_nRed, s->m_nGreen, s->m_nBlue});
                }
            }
            CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return typed; });
            SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDYES, 0, nullptr); });  // Replace
            box.Frame().RouteCommand(33007);
            SetModalDialogHook({});
            CColorBar::SetFileDialogHook({});
            EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
            std::vector<std::array<int, 3>> after;
            if (c.bits == 8) {
                for (const PALETTEENTRY& e : model.m_palette) after.push_back({e.peRed, e.peGreen, e.peBlue});
            } else {
                for (int i = 0; i < model.m_swatches.GetSize(); ++i) {
                    const CColorSwatch* s = model.m_swatches.GetAt(i);
                    after.push_back({s->m_nRed, s->m_nGreen, s->m_nBlue});
                }
            }
            EXPECT_EQ(after, before);
        }
        view->GetDoc()->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}
