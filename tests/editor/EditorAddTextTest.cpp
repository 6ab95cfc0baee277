// Add Text in the real main frame: the dialog, and the floating selection it leaves.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>
#include <set>

#include "EditorTestSupport.h"
#include "settings/AppSettings.h"
#include "editor/CursorAddText.h"
#include "editor/DialAddText.h"
#include "image/ColorCodes.h"
#include "tools/ColorQueries.h"
#include "tools/ui/ColorBar.h"
#include "app/MainFrame.h"
#include "common/TestSupport.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// Drives Add Text through the real view and judges it by what is left behind. A test opens a
// cursor, AddText sends Ctrl+T, and a lambda answers the modal dialog from inside that key press.
// The test then reads the floating image, its mask and selection rectangle, the undo and modified
// state, and the settings the dialog stored. One test renders text shapes without a window;
// another saves a hand-built 1-bit cursor and has a separate script count its pixels. Tests that
// draw text in a view need an installed font and skip otherwise.
class AddTextTest : public editortest::EditorTest {
protected:
    // Runs Add Text with Ctrl+T, answering the dialog with `answer`.
    void AddText(CCursorView* view, const std::function<void(CVtDialog&)>& answer) {
        // The lambda holds `answer` by reference, so it may stay installed only while this call
        // runs; the empty hook set below ends that.
        SetModalDialogHook([&](CVtDialog& dlg) {
            ++dialogs;
            answer(dlg);
        });
        view->setFocus();
        QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        SetModalDialogHook({});
    }
    // An ASSERT in here returns from Fill alone. The calling lambda still goes on to press OK, so
    // the dialog closes even after a failure.
    static void Fill(CVtDialog& dlg, const QString& text, int size) {
        auto* list = qobject_cast<QComboBox*>(dlg.GetDlgItem(5532));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 0);
        list->setCurrentIndex(0);
        // 6022 takes the text and 5734 the size. The size travels as text and comes back as a
        // number in g_settings.AddTextSize.
        dlg.SetDlgItemText(6022, text);
        dlg.SetDlgItemText(5734, QString::number(size));
    }
    // Google Test builds a new fixture for each test, so the count starts at 0 and adds up over
    // that test's AddText calls.
    int dialogs = 0;
};

TEST_F(AddTextTest, SmoothTextOnA32BitFormatHasGreyEdgesAndHardTextNot) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts";
    CCursorView* view = OpenOne("t32.cur", 48, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    for (const bool smooth : {true, false}) {
        view->m_bSmoothEdges = smooth;
        AddText(view, [](CVtDialog& dlg) {
            Fill(dlg, "W&M", 12);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        ASSERT_TRUE(f->HasFloatingSelection()) << smooth;
        // The selection rectangle includes its right edge: a mask of width 40 placed at 0 spans 0
        // to 39, hence the + 1 on the next line.
        EXPECT_EQ(f->m_rcSelection.left, 0);
        EXPECT_EQ(f->m_rcSelection.right + 1, f->m_pFloatMask->Width());
        // Collects the distinct mask levels. Both modes must show 0 (outside) and 255 (inside); a
        // level between them may occur only with smooth edges.
        std::set<uint32_t> levels;
        for (int y = 0; y < f->m_pFloatMask->Height(); ++y)
            for (int x = 0; x < f->m_pFloatMask->Width(); ++x) levels.insert(f->m_pFloatMask->GetPixel(x, y) & 0xFF);
        EXPECT_TRUE(levels.count(0) && levels.count(255)) << smooth;
        const bool grey = std::any_of(levels.begin(), levels.end(), [](uint32_t v) { return v != 0 && v != 255; });
        EXPECT_EQ(grey, smooth);
        // Ends this pass's selection; otherwise the next pass could meet its HasFloatingSelection
        // check with the old letters.
        view->DropFloatingSelection();
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(g_settings.AddTextSize, 12);
}

TEST_F(AddTextTest, IndexedFormatTakesTheForegroundWhereTheFontSetPixels) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts";
    CCursorView* view = OpenOne("t8.cur", 48, 8);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    AddText(view, [](CVtDialog& dlg) {
        Fill(dlg, "Hi", 10);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(f->HasFloatingSelection());
    const DeviceBitmap& image = *f->m_pFloatImage;
    const DeviceBitmap& mask = *f->m_pFloatMask;
    // One colour where the font set pixels: the foreground as the format's table holds it (this
    // table has no black, so a black foreground shows as the entry the save writes).
    std::set<uint32_t> inks;
    // In this AND mask 0 marks a pixel the letters cover. Where the mask is set the image must be
    // 0, because the XOR with any other value would change the background.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            if (mask.GetPixel(x, y) == 0) inks.insert(image.GetPixel(x, y));
            else EXPECT_EQ(image.GetPixel(x, y), 0u) << x << "," << y;
        }
    // No entry would mean nothing was drawn, and two or more would mean blended edges, which an
    // indexed format must not get here.
    EXPECT_EQ(inks.size(), 1u);
    EXPECT_TRUE(f->CanUndo());
}

// A fresh profile stores a face this system may lack: the dialog falls back to one it has, so a
// text typed and Enter draw it.
TEST_F(AddTextTest, FreshProfileTypedTextAndEnterDrawIt) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts";
    // The fallback is exercised only while the profile still holds this face, so a changed default
    // stops the test here.
    ASSERT_EQ(g_settings.AddTextFont, QStringLiteral("MS Sans Serif"));
    CCursorView* view = OpenOne("fresh.cur", 32, 4);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    AddText(view, [](CVtDialog& dlg) {
        auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(6022));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, "Hi");
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(f->HasFloatingSelection()) << "the text was drawn";
    EXPECT_FALSE(g_settings.AddTextFont.isEmpty());
    // Confirming the dialog stores the face it really used, so the setting must now name an
    // installed family.
    EXPECT_TRUE(QFontDatabase::families().contains(g_settings.AddTextFont));
}

TEST_F(AddTextTest, CancelAndEmptyTextChangeNothing) {
    CCursorView* view = OpenOne("t0.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const int size = g_settings.AddTextSize;
    AddText(view, [](CVtDialog& dlg) {
        // A size other than the stored one, so that Cancel wrongly saving the fields would show.
        dlg.SetDlgItemText(5734, "300");
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(g_settings.AddTextSize, size);
    AddText(view, [](CVtDialog& dlg) {
        dlg.SetDlgItemText(6022, "");
        dlg.SetDlgItemText(5734, "300");  // accepted up to 512
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(dialogs, 2);
    // OK stores the size although the empty text draws nothing: settings and drawing are separate
    // results of the same button.
    EXPECT_EQ(g_settings.AddTextSize, 300);
    EXPECT_FALSE(f->HasFloatingSelection());
    EXPECT_FALSE(f->CanUndo());
    EXPECT_FALSE(view->IsModified());
}

TEST(AddTextShapes, ItalicIsMeasuredWiderAndSizesRoundUp) {
    // The same factor 3 goes into the font and into both shapes, and the shape's sides must come
    // out as multiples of it.
    const QFont font = AddTextFont(QString(), 10, false, false, 3);
    const DeviceBitmap plain = RenderTextShape("Ab", font, 0, 3);
    const DeviceBitmap wide = RenderTextShape("Ab", font, 15, 3);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.Width() % 3, 0);
    EXPECT_EQ(plain.Height() % 3, 0);
    // A slant of 15 has to widen the shape by at least 13 pixels; the 2 is slack for rounding.
    EXPECT_GE(wide.Width(), plain.Width() + 15 - 2);
    EXPECT_FALSE(RenderTextShape("", font, 0, 1));
    DeviceBitmap image, mask;
    ASSERT_TRUE(TextMaskToImageAndMask(plain, image, mask, 0x00FF00));
    EXPECT_TRUE(mask.IsMonochrome());
}

// A 1-bit cursor of 32 x 32 pixels, all transparent (AND 1, XOR 0).
std::vector<uint8_t> TransparentMonoCursor() {
    // Six bytes of directory (type 2 is a cursor, one image) and a 16-byte entry: 32 x 32, hotspot
    // 0,0. The data offset is therefore 22; the four size bytes at 14 are filled in below.
    std::vector<uint8_t> b = {0, 0, 2, 0, 1, 0, 32, 32, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // Header, two table entries, then two masks of 32 rows at 4 bytes: 40 + 8 + 256 = 304.
    const uint32_t size = 40 + 8 + 32 * 4 * 2;
    // Little-endian: 304 is 0x130, so bytes 14 and 15 become 0x30 and 0x01.
    for (int i = 0; i < 4; ++i) b[14 + i] = static_cast<uint8_t>(size >> (8 * i));
    // The height reads 64, twice the real one, because a cursor's header counts the XOR and AND
    // rows together. Bytes not listed are zero.
    const uint8_t header[40] = {40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 1, 0};
    b.insert(b.end(), header, header + 40);
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    b.insert(b.end(), table, table + 8);
    b.insert(b.end(), 32 * 4, 0x00);  // XOR rows
    b.insert(b.end(), 32 * 4, 0xFF);  // AND rows
    return b;
}

// "opaque inverse" pixel counts of the first image of a 1-bit cursor file, read from its bits
// by a reader of its own.
std::string CountMonoPixels(const QString& path) {
    // Finds the bits by itself: the data offset stands at byte 18, and the XOR rows follow 40
    // header and 8 table bytes. Rows are padded to 4 bytes, so a width of 32 gives 63 // 32 * 4 =
    // 4. The bottom-up row order does not matter for counting.
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "off=struct.unpack_from('<I',d,18)[0]\n"
        "w,h2=struct.unpack_from('<ii',d,off+4)\n"
        "h=h2//2;row=(w+31)//32*4;xor=off+40+8;aand=xor+row*h\n"
        "bit=lambda base,x,y:(d[base+y*row+x//8]>>(7-x%8))&1\n"
        "o=sum(1 for y in range(h) for x in range(w) if not bit(aand,x,y))\n"
        "i=sum(1 for y in range(h) for x in range(w) if bit(aand,x,y) and bit(xor,x,y))\n"
        "print(o,i)\n";
    std::string out;
    // The script stands between double quotes on the command line, so its own strings must use
    // single quotes.
    EXPECT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " -c \"" + script + "\" '" + path.toStdString() + "'",
                                  &out),
              0);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

// The transparent and the inverse swatch chosen with a left click: the letters of Add Text are
// transparent (AND 1, XOR 0) or inverse (AND 1, XOR 1), on screen and in the file Ctrl+S writes,
// not black.
TEST_F(AddTextTest, TransparentAndInverseLettersKeepTheirColourInTheFile) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts";
    struct Case {
        const char* name;
        QPoint swatch;  // on the colour bar
        ColorCode code;
        const char* file;  // opaque and inverse pixels after Ctrl+S
    };
    // The inverse count depends on the font, so that case has no fixed text and is checked further
    // down for being non-zero.
    const Case cases[] = {{"transparent.cur", QPoint(40, 188), CLRCODE_TRANSPARENT, "0 0"},
                          {"inverse.cur", QPoint(110, 188), CLRCODE_INVERSE, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = TransparentMonoCursor();
        const QString path = WriteBytes(c.name, bytes);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        ASSERT_EQ(f->m_nBitCount, 1);
        box.Frame().RunUpdateOnce();  // the bar follows the active view
        CColorBar* bar = box.Frame().ColorBar();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, c.swatch);
        // Stops here if the click missed the swatch; the letters would otherwise be drawn in some
        // other colour.
        ASSERT_EQ(ClassifyPseudoColor(GetForegroundColor()), ClassifyPseudoColor(c.code));
        AddText(view, [](CVtDialog& dlg) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(6022));
            ASSERT_NE(edit, nullptr);
            auto* size = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5734));
            ASSERT_NE(size, nullptr);
            size->setFocus();
            // Selecting first makes the typed 12 replace the old size instead of being added to
            // its digits.
            size->selectAll();
            QTest::keyClicks(size, "12");
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "Hi");
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        ASSERT_TRUE(f->HasFloatingSelection());
        int ink = 0, opaque = 0;
        for (int y = 0; y < f->m_pFloatImage->Height(); ++y)
            for (int x = 0; x < f->m_pFloatImage->Width(); ++x) {
                // Image and mask have to be read together: transparent and inverse differ in the
                // XOR bit alone, and the AND bit tells both from opaque.
                const ColorCode pixel = GetPixelPair(*f->m_pFloatImage, *f->m_pFloatMask, x, y);
                opaque += ClassifyPseudoColor(pixel) == 0;
                ink += pixel == CLRCODE_INVERSE;
            }
        EXPECT_EQ(opaque, 0) << "no opaque letters";
        EXPECT_EQ(ink > 0, c.code == CLRCODE_INVERSE);

        // Saved while the letters still float, so the file shows whether they are written with
        // their pseudo colour.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const std::string counts = CountMonoPixels(path);
        if (c.file) {
            EXPECT_EQ(counts, c.file);
        } else {
            // The first number must be exactly 0: "0 37" passes, "10 37" begins with "10" and
            // fails.
            EXPECT_EQ(counts.substr(0, 2), "0 ") << counts;
            EXPECT_NE(counts, "0 0");
        }
        EXPECT_FALSE(view->IsModified());
        // Closes this cursor before the next case opens its own, so two views do not compete for
        // the frame.
        view->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}
