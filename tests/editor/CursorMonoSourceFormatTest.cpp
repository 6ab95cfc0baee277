// Format > New Image Format made from a monochrome cursor (black outline, inverse inside) at a
// smaller size and few colours: the new format is the arrow scaled, as an RGB/A format made the
// same way shows it, and the file Ctrl+S writes holds it; the dialog's list shows the format the
// new one is made from.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include "common/TestSupport.h"
#include "cursor/ui/CursorDoc.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdNewImageFormat = 33024;

// An arrow of side s: a black outline (left edge, diagonal, bottom edge), inverse inside,
// transparent elsewhere, as 1-bit resource bytes.
std::vector<uint8_t> MonoArrow(int s) {
    const int row = (s + 31) / 32 * 4, last = s * 3 / 4;
    std::vector<uint8_t> b(40 + 8 + 2 * static_cast<size_t>(row) * s, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40), put32(4, static_cast<uint32_t>(s)), put32(8, static_cast<uint32_t>(2 * s));
    b[12] = 1, b[14] = 1;
    b[44] = b[45] = b[46] = 255;  // entry 1 white
    uint8_t* xorRows = b.data() + 48;
    uint8_t* andRows = xorRows + static_cast<size_t>(row) * s;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const bool outline = x <= y && y <= last && (x == 0 || x == y || y == last);
            const bool inside = x < y && y < last && x > 0;
            const size_t at = static_cast<size_t>(s - 1 - y) * row + x / 8;
            const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (!outline) andRows[at] |= bit;
            if (inside) xorRows[at] |= bit;
        }
    return b;
}

// A cursor file of the arrow at 64, 48 and 32 pixels, hot spots that tell the sizes apart once
// scaled to 16: (63, 63) gives 15, (0, 0) 0, (16, 16) 8.
std::vector<uint8_t> MonoArrows() {
    std::vector<cursortest::RawEntry> entries;
    for (const auto& [side, hot] : {std::pair{64, 63}, std::pair{48, 0}, std::pair{32, 16}})
        entries.push_back({MonoArrow(side), static_cast<uint16_t>(hot), static_cast<uint16_t>(hot),
                           static_cast<uint8_t>(side), static_cast<uint8_t>(side), 2});
    return cursortest::BuildCurIco(2, entries);
}

class MonoSourceFormatTest : public editortest::EditorTest {};

}  // namespace

TEST_F(MonoSourceFormatTest, SmallerFormatsOfFewColoursKeepTheOutline) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    struct Case {
        const char* name;
        int colourRadio;
        int bits;
    };
    const Case cases[] = {{"16 colours", 5879, 4}, {"256 colours", 5878, 8}, {"monochrome", 5880, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cur = WriteBytes(std::string("arrow") + std::to_string(c.bits) + ".cur", MonoArrows());
        CCursorView* view = Open(cur);
        ASSERT_NE(view, nullptr);
        CCursorDoc* doc = view->GetDoc();
        ASSERT_EQ(doc->GetImageCount(), 3);
        view->setFocus();

        int highlighted = -1;
        editortest::DialogAnswers script;
        script.answers[1308] = [&](CVtDialog& dlg) {
            for (const int id : {5940, c.colourRadio}) editortest::PressButton(dlg, id);  // 16x16, the colours
            if (!dlg.IsDlgButtonChecked(5681)) editortest::PressButton(dlg, 5681);      // based on the image
            auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(1414));
            ASSERT_NE(list, nullptr);
            const QList<QListWidgetItem*> selected = list->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            highlighted = list->row(selected.front());
            editortest::PressButton(dlg, IDOK);
        };
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdNewImageFormat));
        ASSERT_EQ(script.shown, std::vector<int>{1308});
        ASSERT_GE(highlighted, 0);
        ASSERT_EQ(doc->GetImageCount(), 4);
        const CCursorObject* made = nullptr;
        for (int i = 0; i < doc->GetImageCount(); ++i)
            if (doc->GetImage(i)->m_nWidth == 16) made = doc->GetImage(i);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->m_nBitCount, c.bits);
        // The list showed the source: its hot spot, scaled to 16, is the new format's.
        const int scaled[] = {15, 0, 8};
        EXPECT_EQ(made->m_iconImage.m_wHotSpotX, scaled[highlighted]) << "highlighted row " << highlighted;

        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const QString out = apptest::Q(box.dir / ("out" + std::to_string(c.bits)));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + out.toStdString() + "' '" + cur.toStdString() + "'"), 0);
        QImage small;
        for (const QString& name : QDir(out).entryList({QStringLiteral("*.png")})) {
            const QImage image(out + QLatin1Char('/') + name);
            if (image.size() == QSize(16, 16)) small = image.convertToFormat(QImage::Format_ARGB32);
        }
        ASSERT_FALSE(small.isNull()) << "no 16 x 16 format was saved";
        // The arrow's left edge runs down column 0 from the tip to its bottom edge (12 pixels at
        // 16), black and opaque; nothing of it is another colour.
        int edge = 0, opaque = 0, notBlack = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = small.pixel(x, y);
                if (qAlpha(p) == 0) continue;
                ++opaque;
                notBlack += qRed(p) != 0 || qGreen(p) != 0 || qBlue(p) != 0;
                edge += x == 0;
            }
        EXPECT_GE(edge, 11);
        EXPECT_GE(opaque, 30) << "the outline, not a few dots";
        EXPECT_LE(opaque, 16 * 12 / 2 + 12) << "not the whole triangle";
        EXPECT_EQ(notBlack, 0);
        view->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}
