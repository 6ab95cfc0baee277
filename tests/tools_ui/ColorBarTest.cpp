// The Colors bar's window: arrows that scroll while held, thumb drags that snap, typed values,
// the popup menu only off the grid, the toolbar sets, the dialogs' refusals.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QEventLoop>
#include <QToolBar>

#include <deque>
#include <functional>

#include "app/AppTestSupport.h"
#include "tools/ColorBarModel.h"
#include "tools/ui/ColorBar.h"
#include "tools/ui/ColorBarDialogs.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/WinStyles.h"

using namespace apptest;

namespace {

// What the exit's question about swatches it could not save adds to the failure.
const QString kSwatchQuestion = QStringLiteral(
    "\n\nSave them in another file with Save Swatches?\nNo ends the program: the changes to the swatches are lost.\n"
    "Cancel keeps the program running, with its swatches.");

struct BarWindow : ::testing::Test {
    void SetUp() override {
        model.m_swatches.ResetToDefault();
        model.FinishStartup();
    }
    void TearDown() override { SetModalDialogHook({}); }
    void Move(CColorBar& bar, QPoint p, Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseMove, p, bar.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(&bar, &e);
    }
    ColorBarModel model;
};

TEST_F(BarWindow, HoldingTheDownArrowScrollsToTheLastRowAndStops) {
    for (int i = 256; i < 300; ++i) model.m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(9, 9, 9), -1);
    CColorBar bar(&model, {}, {});
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(78, 35));  // the up arrow at the top: nothing
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(78, 35));
    EXPECT_EQ(model.EffectiveOffset(), 0);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(78, 170));
    // Held until the last row shows, however slowly the repeats come; a few repeats more move nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.m_nSwatchOffset == 5; }, orvtest::kEventWaitMs));
    QTest::qWait(50);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(78, 170));
    EXPECT_EQ(model.m_nSwatchOffset, 5);
    // The first shown cell is swatch 80 now.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(6, 43));
    EXPECT_EQ(model.Index(ColorBarModel::FG), 80);
}

TEST_F(BarWindow, ThumbDragSnapsAndShiftTakesQuarterSteps) {
    CColorBar bar(&model, {}, {});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(6, 34));  // black
    ASSERT_TRUE(model.m_bSlidersEnabled);
    const QRect thumb = CColorBar::ThumbRect(1, 0, 255);
    QTest::mousePress(&bar, Qt::LeftButton, {}, thumb.center());
    Move(bar, thumb.center() + QPoint(40, 0), Qt::NoModifier);
    EXPECT_EQ(model.SliderRowValue(1), 108);  // 40 pixels: 109, snapped to 4
    Move(bar, thumb.center() + QPoint(40, 0), Qt::ShiftModifier);
    EXPECT_EQ(model.SliderRowValue(1), 128);
    Move(bar, thumb.center() + QPoint(200, 0), Qt::NoModifier);
    EXPECT_EQ(model.SliderRowValue(1), 255);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, thumb.center() + QPoint(200, 0));
    EXPECT_EQ(model.Code(ColorBarModel::FG), 0x0000FFu);
    EXPECT_EQ(model.m_clrSavedTrue[ColorBarModel::FG], 0x0000FFu);
}

TEST_F(BarWindow, TypedSliderValuesAboveTheMaximumChangeNothing) {
    CColorBar bar(&model, {}, {});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(6, 34));
    QString typed;
    QString label;
    SetModalDialogHook([&](CVtDialog& dlg) {
        label = dlg.GetDlgItemText(5747);
        dlg.SetDlgItemText(5790, typed);
        dlg.OnCommand(IDOK, 0, nullptr);
    });
    for (const char* text : {"300", "65546"}) {
        typed = QString::fromLatin1(text);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(135, 205));
        EXPECT_EQ(model.Code(ColorBarModel::FG), 0u) << text;
    }
    EXPECT_EQ(label, QStringLiteral("Red Component (0-255):"));
    typed = QStringLiteral("200");
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(135, 205));
    EXPECT_EQ(model.Code(ColorBarModel::FG), 200u);
}

TEST_F(BarWindow, HtmlTextPasteButtonAndColourBoxDoubleClick) {
    CColorBar bar(&model, {}, {});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(6, 34));
    SetModalDialogHook([](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5729), QStringLiteral("#000000"));
        dlg.SetDlgItemText(5729, QStringLiteral("00ff80"));
        dlg.OnCommand(IDOK, 0, nullptr);
    });
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(110, 270));  // the HTML text
    EXPECT_EQ(model.Code(ColorBarModel::FG), RGB(0, 255, 128));
    QGuiApplication::clipboard()->setText(QStringLiteral("  ff0000 "));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(130, 290));  // paste
    EXPECT_EQ(model.Code(ColorBarModel::FG), RGB(255, 0, 0));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(106, 290));  // copy
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#FF0000"));

    // A double click on the edited colour's box opens the program's colour picker.
    SetColorPickerHandler([](uint32_t initial, uint32_t* chosen, QWidget*) {
        EXPECT_EQ(initial, RGB(255, 0, 0));
        *chosen = RGB(1, 2, 3);
        return true;
    });
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(10, 260));
    SetColorPickerHandler({});
    EXPECT_EQ(model.Code(ColorBarModel::FG), RGB(1, 2, 3));
    // The swap area exchanges the two colours.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(44, 258));
    EXPECT_EQ(model.Code(ColorBarModel::BG), RGB(1, 2, 3));
    EXPECT_EQ(model.Index(ColorBarModel::FG), kIndexTransparent);
}

TEST_F(BarWindow, GradientStepsOutsideTwoTo256AreRefused) {
    std::vector<QString> messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages.push_back(text);
        return IDOK;
    });
    for (const char* steps : {"300", "1", "2", "256"}) {
        CSwatchGradientDlg dlg;
        SetModalDialogHook([&](CVtDialog& d) {
            d.SetDlgItemText(5182, QString::fromLatin1(steps));
            d.CheckDlgButton(5449, 1);
            d.OnCommand(IDOK, 0, nullptr);
        });
        const int answer = dlg.DoModal();
        const bool ok = std::string(steps) == "2" || std::string(steps) == "256";
        EXPECT_EQ(answer, ok ? IDOK : IDCANCEL) << steps;
        if (ok) {
            EXPECT_EQ(dlg.m_nSteps, std::stoi(steps));
        }
    }
    EXPECT_EQ(messages.size(), 2u);
    SetMessageBoxHook({});
    // Enter in the replace prompt appends.
    CReplaceSwatchesDlg replace;
    SetModalDialogHook([](CVtDialog& d) { QTest::keyClick(&d, Qt::Key_Return); });
    EXPECT_EQ(replace.DoModal(), IDNO);
}

// The program started; its Colors bar, or null.
CColorBar* StartWithBar(AppSandbox& sandbox) { return sandbox.Start() ? sandbox.Frame().ColorBar() : nullptr; }

TEST(ColorBarInFrame, MenuOffTheGridToolbarSetsAndToggles) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CMainFrame& frame = sandbox.Frame();
    CColorBar* bar = frame.ColorBar();
    ASSERT_TRUE(bar);
    QStringList ids;
    for (QAction* a : bar->ToolHolder()->ToolBar()->actions()) ids << a->property("commandId").toString();
    EXPECT_EQ(ids, QStringList({"33007", "33140", "33019", "32840", "33162", "33317"}));

    QStringList texts;
    bool opened = false;
    auto catchMenu = [&] {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            opened = menu != nullptr;
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) texts << a->text();
            menu->close();
        });
    };
    catchMenu();
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 34));  // a cell: the background
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(bar->Model()->m_nEditedColor, ColorBarModel::BG);
    catchMenu();
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 178));  // between grid and sliders
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(texts.size(), 16);
    EXPECT_TRUE(texts.contains(QStringLiteral("New Swatch...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Colors")));

    // The Colors toggle hides and shows the dock; the bar's commands are enabled by its rules.
    QWidget* dock = bar->parentWidget();
    frame.RouteCommand(33249);
    EXPECT_TRUE(dock->isHidden());
    frame.RouteCommand(33249);
    EXPECT_FALSE(dock->isHidden());
    frame.RouteCommand(33162);
    EXPECT_EQ(bar->Model()->m_nSliderMode, 1);
    EXPECT_EQ(bar->Model()->SliderRowMax(1), 360);
    EXPECT_EQ(CColorBar::CommandFor(33007, true), 33006);
    EXPECT_EQ(CColorBar::CommandFor(33007, false), 33007);
}

struct MenuItemClickState {
    bool clicked = false;
    std::string failure = "the menu did not open";
};
using MenuItemClick = std::shared_ptr<MenuItemClickState>;

// Once the bar's menu is open (it runs its own loop until an item is chosen), clicks the item of
// `commandId` with the mouse.
MenuItemClick ClickMenuItemWhenShown(int commandId) {
    auto state = std::make_shared<MenuItemClickState>();
    QTimer::singleShot(0, [state, commandId] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->property("commandId").toInt() == commandId) item = a;
        if (!item || !item->isEnabled()) {
            state->failure = "no enabled item " + std::to_string(commandId);
            menu->close();
            return;
        }
        state->clicked = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    return state;
}

// Load Swatches from the bar's menu: the file dialog and the Replace question run while the menu's
// command runs; the menu stays whole under them, and Append adds the file's colours. A JASC
// palette with a value out of 0-255 is refused and leaves the swatches as they were.
TEST(ColorBarInFrame, LoadSwatchesFromTheMenuKeepsTheMenuUntilItsCommandEnds) {
    AppSandbox sandbox;
    CColorBar* bar = StartWithBar(sandbox);
    ASSERT_TRUE(bar);
    ColorBarModel& model = *bar->Model();
    orvtest::TempDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return QString::fromStdString(path.string());
    };
    const QString good = write("two.pal", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
    const QString bad = write("wide.pal", "JASC-PAL\r\n0100\r\n2\r\n256 -1 0\r\n300 0 0\r\n");
    for (const QString& file : {good, bad}) {
        SCOPED_TRACE(file.toStdString());
        const int before = model.m_swatches.GetSize();
        QPointer<QMenu> menuUnderDialog;
        bool menuLivedThroughDialog = false;
        CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) {
            menuUnderDialog = bar->findChild<QMenu*>();
            // A file dialog runs a loop of its own: what the loop deletes is gone after it.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            menuLivedThroughDialog = !menuUnderDialog.isNull();
            return file;
        });
        QStringList messages;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
        SetModalDialogHook([&](CVtDialog& d) {
            if (dynamic_cast<CReplaceSwatchesDlg*>(&d)) d.OnCommand(IDNO, 0, nullptr);  // Append
        });
        const MenuItemClick click = ClickMenuItemWhenShown(33007);
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 178));  // between grid and sliders
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        SetMessageBoxHook({});
        CColorBar::SetFileDialogHook({});
        ASSERT_TRUE(click->clicked) << click->failure;
        EXPECT_TRUE(menuLivedThroughDialog);
        if (file == good) {
            ASSERT_EQ(model.m_swatches.GetSize(), before + 2);
            EXPECT_EQ(model.m_swatches.GetAt(before + 1)->GetColor() & 0xFFFFFF, RGB(4, 5, 6));
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(model.m_swatches.GetSize(), before);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QStringLiteral("does not contain color information"))) << messages[0].toStdString();
        }
    }
}

// Create Gradient from the bar's menu toward the transparent colour keeps the other end's colour,
// whichever end is transparent.
TEST(ColorBarInFrame, SwatchGradientTowardTransparentKeepsTheOtherColour) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CColorBar* bar = sandbox.Frame().ColorBar();
    ASSERT_TRUE(bar);
    ColorBarModel& model = *bar->Model();
    constexpr int kSwatch = 5;
    const COLORREF colour = model.m_swatches.GetAt(kSwatch)->GetColor() & 0xFFFFFF;
    ASSERT_NE(colour, model.m_swatches.GetAt(0)->GetColor() & 0xFFFFFF);
    for (const bool foregroundTransparent : {true, false}) {
        SCOPED_TRACE(foregroundTransparent ? "transparent foreground" : "transparent background");
        ASSERT_TRUE(model.SelectIndex(ColorBarModel::FG, foregroundTransparent ? kIndexTransparent : kSwatch));
        ASSERT_TRUE(model.SelectIndex(ColorBarModel::BG, foregroundTransparent ? kSwatch : kIndexTransparent));
        // The swatch commands act while the edited colour is a swatch.
        model.m_nEditedColor = foregroundTransparent ? ColorBarModel::BG : ColorBarModel::FG;
        const int before = model.m_swatches.GetSize();
        std::vector<std::pair<COLORREF, COLORREF>> offered;
        SetModalDialogHook([&](CVtDialog& d) {
            if (auto* g = dynamic_cast<CSwatchGradientDlg*>(&d)) offered.emplace_back(g->m_crFrom, g->m_crTo);
            d.SetDlgItemText(5182, QStringLiteral("4"));
            d.CheckDlgButton(5448, 0), d.CheckDlgButton(5449, 1);  // at the end
            d.OnCommand(IDOK, 0, nullptr);
        });
        const MenuItemClick click = ClickMenuItemWhenShown(32933);
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 178));  // between grid and sliders
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        ASSERT_TRUE(click->clicked) << click->failure;
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].first & 0xFFFFFF, colour);
        EXPECT_EQ(offered[0].second & 0xFFFFFF, colour);
        ASSERT_EQ(model.m_swatches.GetSize(), before + 4);
        for (int i = before; i < before + 4; ++i)
            EXPECT_EQ(model.m_swatches.GetAt(i)->GetColor() & 0xFFFFFF, colour) << i;
    }
}

}  // namespace

// Create Gradient...: a refused number of steps leaves its edit with the keyboard; Enter and
// Escape work again without a click.
TEST(SwatchGradientDialog, RefusedStepsKeepTheKeyboard) {
    SetMessageBoxHook({});
    for (const bool byClick : {false, true})
        for (const int last : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            SCOPED_TRACE(testing::Message() << (byClick ? "click" : "Enter") << " then " << last);
            CSwatchGradientDlg dlg;
            const uitest::RefusalRun run = uitest::RefuseThenType(dlg, 5182, "1", "12", byClick, Qt::Key_Return, last);
            EXPECT_EQ(run.message, "Please enter an integer between 2 and 256.");
            EXPECT_EQ(run.focusAfter, "5182");
            EXPECT_EQ(run.textAfter, "12");
            EXPECT_EQ(run.result, last == Qt::Key_Return ? IDOK : IDCANCEL);
            if (run.result == IDOK) EXPECT_EQ(dlg.m_nSteps, 12);
        }
}

// Colour files other programs write, loaded with Load Swatches: Lab swatches of an .aco in the
// colours an independent colour engine (Pillow's) gives them, and an Adobe table that declares
// fewer than 256 colours gives that many. Paste HTML Color of text that is no colour says so.
TEST(ColorBarInFrame, OtherProgramsColourFilesAndTextThatIsNoColour) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    AppSandbox sandbox;
    CColorBar* bar = StartWithBar(sandbox);
    ASSERT_TRUE(bar);
    ColorBarModel& model = *bar->Model();
    orvtest::TempDir dir;
    struct Lab {
        int L, a, b;
    } const labs[] = {{40, 0, 0}, {60, 70, 50}, {80, -40, 30}};
    // Version 1, three Lab swatches (space 7): L in hundredths, a and b signed hundredths.
    std::vector<uint8_t> aco;
    const auto word = [&](int v) { aco.insert(aco.end(), {static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)}); };
    word(1), word(3);
    for (const Lab& l : labs) word(7), word(l.L * 100), word(l.a * 100), word(l.b * 100), word(0);
    orvtest::WriteAll(dir / "lab.aco", aco);
    std::string expected;
    // Pillow's Lab pixels hold L scaled to 255, a and b 128 above their values.
    std::string script = "from PIL import Image, ImageCms\n"
                         "t = ImageCms.buildTransformFromOpenProfiles(ImageCms.createProfile('LAB', 5000), "
                         "ImageCms.createProfile('sRGB'), 'LAB', 'RGB')\n";
    for (const Lab& l : labs)
        script += "print(*ImageCms.applyTransform(Image.new('LAB', (1, 1), (" + std::to_string(l.L * 255 / 100) + ", " +
                  std::to_string(l.a + 128) + ", " + std::to_string(l.b + 128) +
                  ")), t).getpixel((0, 0)))\n";
    orvtest::WriteText(dir / "lab.py", script);
    ASSERT_EQ(orvtest::RunCommand(python + " '" + (dir / "lab.py").string() + "'", &expected), 0);
    const QStringList rows = QString::fromStdString(expected).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);

    // 772 bytes declaring 4 colours.
    std::vector<uint8_t> act(772, 0);
    for (int i = 0; i < 4; ++i) act[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(10 + i);
    act[768] = 0, act[769] = 4, act[770] = 0xFF, act[771] = 0xFF;
    orvtest::WriteAll(dir / "four.act", act);

    struct Load {
        const char* file;
        int count;
    } const loads[] = {{"lab.aco", 3}, {"four.act", 4}};
    for (const Load& l : loads) {
        SCOPED_TRACE(l.file);
        const QString path = QString::fromStdString((dir / l.file).string());
        CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return path; });
        SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDYES, 0, nullptr); });  // Replace
        ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 33007));
        SetModalDialogHook({});
        CColorBar::SetFileDialogHook({});
        ASSERT_EQ(model.m_swatches.GetSize(), l.count);
    }
    // The last load replaced the Lab swatches: they are loaded again to be compared.
    const QString labPath = QString::fromStdString((dir / "lab.aco").string());
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) { return labPath; });
    SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDYES, 0, nullptr); });
    ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 33007));
    SetModalDialogHook({});
    CColorBar::SetFileDialogHook({});
    ASSERT_EQ(model.m_swatches.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList c = rows[i].split(' ');
        const CColorSwatch* s = model.m_swatches.GetAt(i);
        EXPECT_NEAR(s->m_nRed, c[0].toInt(), 3) << i;
        EXPECT_NEAR(s->m_nGreen, c[1].toInt(), 3) << i;
        EXPECT_NEAR(s->m_nBlue, c[2].toInt(), 3) << i;
    }

    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    const COLORREF before = model.Code(ColorBarModel::FG);
    QGuiApplication::clipboard()->setText(QStringLiteral("not a colour"));
    ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 33318));  // Paste HTML Color
    SetMessageBoxHook({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no HTML color (\"not a colour\")"))) << messages[0].toStdString();
    EXPECT_EQ(model.Code(ColorBarModel::FG), before);
}

// A swatch file that did not read and could not be put aside (its ".bad" name taken): swatches
// loaded in this run cannot go there, and the exit says so and offers Save Swatches.
TEST(ColorBarInFrame, SwatchesThatCannotBeKeptAreToldAtTheExit) {
    AppSandbox sandbox;
    const std::filesystem::path folder = sandbox.dir / "data" / "Color Swatches";
    std::filesystem::create_directories(folder / "SillaretSwatches" / "inside");
    orvtest::WriteAll(folder / "SillaretSwatches.bad", {0, 9});
    CColorBar* bar = StartWithBar(sandbox);
    ASSERT_TRUE(bar);
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "two.pal", {'J', 'A', 'S', 'C', '-', 'P', 'A', 'L', '\r', '\n', '0', '1', '0', '0', '\r', '\n',
                                        '1', '\r', '\n', '1', ' ', '2', ' ', '3', '\r', '\n'});
    CColorBar::SetFileDialogHook([&](bool, const QString&, const QString&, const QString&) {
        return QString::fromStdString((dir / "two.pal").string());
    });
    SetModalDialogHook([&](CVtDialog& d) {
        if (dynamic_cast<CReplaceSwatchesDlg*>(&d)) d.OnCommand(IDNO, 0, nullptr);  // Append
    });
    const MenuItemClick click = ClickMenuItemWhenShown(33007);  // Load Swatches...
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 178));
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    CColorBar::SetFileDialogHook({});
    ASSERT_TRUE(click->clicked) << click->failure;

    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        if ((style & 0x0F) == MB_YESNOCANCEL) questions << text;
        return (style & 0x0F) == MB_YESNOCANCEL ? kIdNo : kIdOk;
    });
    sandbox.Frame().show();
    QApplication::setActiveWindow(&sandbox.Frame());
    ASSERT_TRUE(apptest::ClickMenuCommand(sandbox.Frame(), 57665));  // File > Exit
    QApplication::processEvents();
    sandbox.Stop();
    SetMessageBoxHook({});
    const QString told = QStringLiteral("The swatches could not be saved in %1: the file there could not be read at the "
                                        "start and is left as it is.")
                             .arg(QString::fromStdString((folder / "SillaretSwatches").string())) +
                         kSwatchQuestion;
    EXPECT_EQ(questions.count(told), 1) << questions.join(" / ").toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "SillaretSwatches" / "inside"));
}

// Answers the modal windows the program opens (questions, file dialogs), one step each in turn,
// each once its window has come up.
class ModalSteps {
public:
    explicit ModalSteps(std::vector<std::function<void()>> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_taken == m_steps.size() || !modal || !modal->isVisible() || modal->property("stepTaken").toBool())
                return;
            modal->setProperty("stepTaken", true);
            m_steps[m_taken++]();
        });
        m_poll.start(10);
    }
    size_t Taken() const { return m_taken; }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_taken = 0;
    QTimer m_poll;
};

// A new swatch and a swatch file made read-only, then File > Exit: the question keeps the program
// and the swatch on Cancel; Yes runs Save Swatches and asks again when that save fails or is
// called off; No ends the program and writes nothing.
TEST(ColorBarInFrame, SwatchesTheExitCannotSaveAreAskedAboutUntilAnswered) {
    using Steps = std::vector<std::function<void()>>;
    struct Row {
        const char* answers;
        // Typed into the questions and the Save Swatches dialogs, in turn (`kept`: a writable file).
        std::function<Steps(const QString& kept)> steps;
        int questions;
        bool ends;
        bool savedAside;  // the swatch is in the file Save Swatches wrote
    };
    std::deque<uitest::SeenBox> seen;
    const auto box = [&](int key) {
        return [&seen, key] {
            seen.emplace_back();
            uitest::AnswerNextMessageBox(key, &seen.back());
        };
    };
    const auto save = [](const QString& name) { return [name] { apptest::AnswerSaveDialog(name); }; };
    const auto callOff = [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QApplication::setActiveWindow(dialog);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key_Escape);
    };
    const Row rows[] = {
        {"Escape", [&](const QString&) { return Steps{box(Qt::Key_Escape)}; }, 1, false, false},
        // A folder nobody may create files in, typed as a user would.
        {"Yes, a save that fails, Yes, a save",
         [&](const QString& kept) {
             return Steps{box(Qt::Key_Y), save(QStringLiteral("/proc/kept")), box(Qt::Key_Return), box(Qt::Key_Y),
                          save(kept)};
         },
         2, true, true},
        {"Yes, the dialog called off, No", [&](const QString&) { return Steps{box(Qt::Key_Y), callOff, box(Qt::Key_N)}; },
         2, true, false},
        {"No", [&](const QString&) { return Steps{box(Qt::Key_N)}; }, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answers);
        seen.clear();
        AppSandbox sandbox;
        CColorBar* bar = StartWithBar(sandbox);
        ASSERT_TRUE(bar);
        const std::filesystem::path file = sandbox.dir / "data" / "Color Swatches" / "SillaretSwatches";
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        const std::vector<uint8_t> before = orvtest::ReadAll(file);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        SetModalDialogHook([](CVtDialog& dialog) {
            if (dialog.GetTemplateId() != 1204) return;  // New Swatch
            auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(5487));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Keepme"));
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        const MenuItemClick click = ClickMenuItemWhenShown(33019);  // New Swatch...
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(70, 178));
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        ASSERT_TRUE(click->clicked) << click->failure;
        const auto holdsSwatch = [](const CSwatches& swatches) {
            for (int i = 0; i < swatches.GetSize(); ++i)
                if (swatches.GetAt(i)->m_strName == "Keepme") return true;
            return false;
        };
        ASSERT_TRUE(holdsSwatch(bar->Model()->m_swatches));

        // The questions as the user sees them.
        SetMessageBoxHook({});
        sandbox.Frame().show();
        QApplication::setActiveWindow(&sandbox.Frame());
        const QString kept = Q(sandbox.dir / "kept");
        const Steps steps = row.steps(kept);
        {
            const ModalSteps answers(steps);
            ASSERT_TRUE(apptest::ClickMenuCommand(sandbox.Frame(), 57665));  // File > Exit
            QApplication::processEvents();
            EXPECT_EQ(answers.Taken(), steps.size());
        }
        const QString told = QStringLiteral("The swatches could not be saved in %1: it is read-only: it was not written over.")
                                 .arg(Q(file)) +
                             kSwatchQuestion;
        int questions = 0;
        for (const uitest::SeenBox& b : seen) {
            if (!b.text.startsWith(QStringLiteral("The swatches"))) continue;
            ++questions;
            EXPECT_EQ(b.text, told);
            EXPECT_EQ(b.buttons.size(), 3) << b.buttons.join(' ').toStdString();
        }
        EXPECT_EQ(questions, row.questions);
        EXPECT_EQ(sandbox.Frame().isVisible(), !row.ends);
        EXPECT_EQ(orvtest::ReadAll(file), before);
        const std::filesystem::path aside = sandbox.dir / "kept.vtco";
        EXPECT_EQ(std::filesystem::exists(aside), row.savedAside);
        CSwatches savedAside;
        if (row.savedAside) EXPECT_TRUE(savedAside.LoadFile(aside.string()) && holdsSwatch(savedAside));
        if (!row.ends) {
            // The program stayed with its swatches: once the file takes them, Exit writes them.
            EXPECT_TRUE(holdsSwatch(bar->Model()->m_swatches));
            std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
            seen.clear();
            {
                const ModalSteps none({box(Qt::Key_Escape)});
                ASSERT_TRUE(apptest::ClickMenuCommand(sandbox.Frame(), 57665));
                QApplication::processEvents();
                EXPECT_EQ(none.Taken(), 0u);
            }
            EXPECT_FALSE(sandbox.Frame().isVisible());
            CSwatches read;
            ASSERT_TRUE(read.LoadFile(file.string()));
            EXPECT_TRUE(holdsSwatch(read));
        }
        sandbox.Stop();
    }
}
