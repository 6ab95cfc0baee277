// Saving cursor documents: exact round trips of .cur and .ani files, the layout written (judged
// by icotool too), Save As between the two kinds, containers, failures that leave the old file,
// the questions before saving and closing, and the copy writers.

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sstream>

#include "CursorUiFixtures.h"
#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/ui/CursorUiStrings.h"
#include "platform/CommandIds.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"
#include "util/TempFiles.h"

using namespace cursorui;
using cursortest::MakeImage;
using orvtest::TempDir;

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A save dialog that answers with the given names in turn and records what it was asked.
struct SaveDialogScript {
    // Answers are used from the front, one per dialog. Hooks() returns a lambda that holds this
    // object's address, so the script must outlive the DocHooksScope that installs it; the tests
    // get this by declaring the script first.
    explicit SaveDialogScript(std::vector<QString> answers) : names(std::move(answers)) {}
    std::vector<QString> names;
    // Index of the next answer, and so also the number of names given out so far, which
    // QuestionsBeforeSaving checks.
    size_t next = 0;
    std::vector<uint32_t> captions, filters;
    CursorDocHooks Hooks() {
        CursorDocHooks hooks;
        hooks.saveAsDialog = [this](QString& path, uint32_t caption, uint32_t filter, const QString&) {
            captions.push_back(caption);
            filters.push_back(filter);
            // Running out of names acts like a cancelled dialog. The call has been recorded by
            // then, so captions and filters also count dialogs that gave no name.
            if (next >= names.size()) return false;
            path = names[next++];
            return true;
        };
        return hooks;
    }
};

// Images in the writers' own form, in the order the document sorts formats.
std::vector<std::unique_ptr<CIconImage>> SortedImages() {
    // Depth falls first, then size: at 32 bits 48 x 48 comes before 32 x 32, then follow 24, 8, 4
    // and 1 bit. The last two arguments are the hot spot, different for each image. Another order
    // would break the .cur round trip, because opening sorts the formats and saving would then
    // write them in other places.
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(MakeImage(48, 48, 32, 1, 47, 0));
    images.push_back(MakeImage(32, 32, 32, 2, 3, 4));
    images.push_back(MakeImage(20, 24, 24, 3, 5, 6));
    images.push_back(MakeImage(32, 32, 8, 4, 7, 8));
    // 17 pixels at 4 bits are 68 bits, which a DIB row pads to 12 bytes, so row padding is part of
    // the round trip too.
    images.push_back(MakeImage(17, 16, 4, 5, 9, 10));
    images.push_back(MakeImage(32, 32, 1, 6, 11, 12));
    return images;
}

// EXPECT is used because ASSERT can't stand in a function that returns a value. A failed open is
// therefore reported, but the test goes on with whatever the document then holds.
std::unique_ptr<CCursorDoc> OpenDoc(const std::filesystem::path& path) {
    auto doc = std::make_unique<CCursorDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(Q(path)));
    doc->SetPathName(Q(path));
    return doc;
}

}  // namespace

// Whole files are compared byte for byte. That holds only for input already in the writers' own
// form and order; a valid file laid out differently could load correctly and still come out with
// other bytes.
TEST(CursorDocSave, RoundTripsAreExact) {
    DocHooksScope scope;
    TempDir dir;
    const auto images = SortedImages();
    const std::vector<uint8_t> cur = CurBytes(images);
    orvtest::WriteAll(dir / "in.cur", cur);
    auto doc = OpenDoc(dir / "in.cur");
    ASSERT_TRUE(doc->OnSaveDocument(Q(dir / "out.cur")));
    EXPECT_EQ(orvtest::ReadAll(dir / "out.cur"), cur);

    std::vector<const CIconImage*> frames;
    for (size_t i = 0; i < images.size(); ++i) {
        // Rates run from 3 to 8, one per frame, so a rate that is lost or lands on another frame
        // changes the bytes.
        images[i]->m_wRate = static_cast<uint16_t>(3 + i);
        frames.push_back(images[i].get());
    }
    std::vector<uint8_t> ani;
    ASSERT_TRUE(WriteAniToMemory(ani, frames, "Spinner", "Somebody"));
    orvtest::WriteAll(dir / "in.ani", ani);
    auto animated = OpenDoc(dir / "in.ani");
    ASSERT_EQ(animated->GetImageCount(), 6);
    EXPECT_EQ(animated->m_arrImages[0]->m_nWidth, 48);  // frames keep their order
    ASSERT_TRUE(animated->OnSaveDocument(Q(dir / "out.ani")));
    EXPECT_EQ(orvtest::ReadAll(dir / "out.ani"), ani);
}

// The file is judged in three stages: its raw bytes, icotool's listing, and the pixels Pillow
// reads from an extracted image. The later stages drop out where the programs are missing.
TEST(CursorDocSave, LayoutWrittenAndJudgedByIcotool) {
    DocHooksScope scope;
    TempDir dir;
    CCursorDoc doc;
    // The images go straight into the list with 8 bits ahead of 32, which is not the sorted order
    // an opened file gets. The checks below find them in the file in this same order, so saving
    // keeps the list as it stands.
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(8, 256, 256, 0, false));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(4, 16, 16, 0, false));
    // Gives the hot spots (1, 1), (2, 3) and (3, 5), so a swap of x and y or of two entries shows
    // in the last two.
    for (int i = 0; i < 3; ++i) {
        doc.m_arrImages[static_cast<size_t>(i)]->m_iconImage.m_wHotSpotX = static_cast<uint16_t>(i + 1);
        doc.m_arrImages[static_cast<size_t>(i)]->m_iconImage.m_wHotSpotY = static_cast<uint16_t>(2 * i + 1);
    }
    // SetPixel takes red in the low byte, so 0x0000FF is red, not blue; Pillow reports it as (255,
    // 0, 0) at the end.
    doc.m_arrImages[1]->m_bmpImage.SetPixel(3, 4, 0x0000FF);
    // White in the mask makes the pixel opaque. The pixel at (0, 0) is left as created and comes
    // out with alpha 0.
    doc.m_arrImages[1]->m_bmpMask.SetRaw(3, 4, 0xFFFFFF);
    const std::filesystem::path file = dir / "three.cur";
    ASSERT_TRUE(doc.OnSaveDocument(Q(file)));
    const auto bytes = orvtest::ReadAll(file);
    // A 6-byte header and three 16-byte entries make 54 bytes, which is also where the first image
    // must start. The assertion keeps the reads below inside the buffer.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(orv::ReadLe16(bytes.data() + 2), 2);
    EXPECT_EQ(orv::ReadLe16(bytes.data() + 4), 3);
    const CursorDirEntry first = ReadCursorDirEntry(bytes.data() + 6);
    EXPECT_EQ(first.imageOffset, 54u);
    EXPECT_EQ(first.width, 0);       // 256 gives 0
    EXPECT_EQ(first.colorCount, 0);  // 256 colours give 0
    EXPECT_EQ(first.hotSpotX, 1);
    // The third entry starts at 6 + 2 * 16 = 38. Its colour count is 2 to the power of 4, and its
    // y hot spot is 2 * 2 + 1 = 5.
    const CursorDirEntry third = ReadCursorDirEntry(bytes.data() + 38);
    EXPECT_EQ(third.colorCount, 16);
    EXPECT_EQ(third.hotSpotY, 5);
    // The last image ends exactly where the file does: nothing is cut off and nothing trails
    // behind it.
    EXPECT_EQ(third.imageOffset + third.bytesInRes, bytes.size());

    // The skip leaves the test here, but the byte checks above have already run and their failures
    // still count.
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    std::string listing;
    ASSERT_EQ(orvtest::RunCommand("icotool -l '" + file.string() + "'", &listing), 0);
    std::istringstream lines(listing);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << listing;
    // Only parts of a row are matched, so other fields in icotool's listing may differ without
    // failing the test.
    EXPECT_NE(rows[0].find("--width=256 --height=256 --bit-depth=8"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("--hotspot-x=1 --hotspot-y=1"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("--bit-depth=32"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("--width=16 --height=16 --bit-depth=4"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("--hotspot-x=3 --hotspot-y=5"), std::string::npos) << rows[2];
    // The 32-bit image as icotool extracts it: the one opaque red pixel.
    const std::filesystem::path out = dir / "x";
    std::filesystem::create_directory(out);
    // icotool counts images from 1, so 2 is the 32-bit one. It picks the output name itself inside
    // the given folder, which is why the folder must exist first and is listed afterwards.
    ASSERT_EQ(orvtest::RunCommand("icotool -x -i 2 -o '" + out.string() + "' '" + file.string() + "'"), 0);
    const std::string py = orvtest::PythonWithPillow();
    // Without Pillow the test ends as passed, not skipped, on the strength of the checks made so
    // far.
    if (py.empty()) return;
    std::string pixels;
    // One file is expected here. If none was extracted the loop does not run, pixels stays empty
    // and the comparison below fails.
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        ASSERT_EQ(orvtest::RunCommand(py + " -c \"from PIL import Image; im=Image.open('" + entry.path().string() +
                                          "').convert('RGBA'); print(im.getpixel((3,4)), im.getpixel((0,0)))\"",
                                      &pixels),
                  0);
    }
    EXPECT_EQ(pixels, "(255, 0, 0, 255) (0, 0, 0, 0)\n");
}

TEST(CursorDocSave, SaveAsSwitchesBetweenStaticAndAnimated) {
    TempDir dir;
    SaveDialogScript dialog{{Q(dir / "moving.ani"), Q(dir / "still.cur")}};
    // Declared after the script, so it is destroyed first and the hooks are not left pointing at a
    // dead object.
    DocHooksScope scope(dialog.Hooks());
    CCursorDoc doc;
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(8, 16, 16, 0, false));
    doc.m_strCursorTitle = "T";
    // The dialog opens with the filter for static cursors but answers with an .ani name. The hook
    // hands back nothing but a path, so it is the name that turns the document into an animated
    // one.
    doc.OnFileSaveAs();
    EXPECT_TRUE(doc.m_bAnimated);
    EXPECT_EQ(doc.GetPathName(), Q(dir / "moving.ani"));
    AniContents ani;
    const auto aniBytes = orvtest::ReadAll(dir / "moving.ani");
    ASSERT_TRUE(ParseAni(aniBytes.data(), aniBytes.size(), ani));
    // The two formats, of different size and depth, have become two steps of one animation.
    EXPECT_EQ(ani.steps.size(), 2u);
    EXPECT_EQ(ani.title, "T");
    ASSERT_EQ(dialog.captions.size(), 1u);
    EXPECT_EQ(dialog.captions[0], IDS_SAVE_CURSOR_AS);
    EXPECT_EQ(dialog.filters[0], IDS_STATIC_CURSOR_FILTER);
    EXPECT_FALSE(CursorSaveAsActive);

    // The same document goes back the other way with the script's second name. The filter follows
    // the kind the document had before the dialog, which is now animated.
    doc.OnFileSaveAs();
    EXPECT_FALSE(doc.m_bAnimated);
    EXPECT_EQ(dialog.filters[1], IDS_ANIMATED_CURSOR_FILTER);
    IconImageList back;
    ASSERT_TRUE(ReadCurIcoFile(dir / "still.cur", back));
    // Both images have survived the two changes of kind.
    EXPECT_EQ(back.size(), 2u);
}

TEST(CursorDocSave, LinkedCursorsGoBackIntoTheirContainer) {
    TempDir dir;
    SaveDialogScript dialog{{Q(dir / "copy.cur")}};
    DocHooksScope scope(dialog.Hooks());
    FakeContainer librarian;
    librarian.m_items[3].name = "Hand";
    librarian.m_items[3].images.push_back(MakeImage(32, 32, 32, 9, 1, 1));
    // The last value asks for a link to item 3 and not a copy. OnNewDocument reads this global, so
    // it must be filled in before that call.
    ContainerHandOver = {QStringLiteral("Hand"), 3, &librarian, true};
    CCursorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // An undo step and the modified flag are set up so that the checks below can see the save
    // clear both.
    doc.m_arrImages[0]->PushUndo();
    doc.SetModifiedFlag(true);

    ASSERT_TRUE(doc.onCommand(ID_FILE_SAVE));
    ASSERT_EQ(librarian.m_replaced.size(), 1u);
    EXPECT_EQ(librarian.m_replaced[0].first, 3);
    EXPECT_EQ(librarian.m_replaced[0].second->GetImageCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_arrImages[0]->CanUndo());
    EXPECT_TRUE(dialog.captions.empty());  // no file involved

    // Save As writes a file and unlinks; File Save then writes the file.
    ASSERT_TRUE(doc.onCommand(ID_FILE_SAVE_AS));
    EXPECT_TRUE(QFileInfo::exists(Q(dir / "copy.cur")));
    EXPECT_FALSE(doc.IsLinked());
    EXPECT_EQ(librarian.m_replaced.size(), 1u);
    // The file from Save As is removed first; otherwise the check after the toolbar save would
    // pass even if that save wrote nothing.
    std::filesystem::remove(dir / "copy.cur");
    ASSERT_TRUE(doc.onCommand(ID_FILE_SAVE_TOOLBAR));
    EXPECT_TRUE(QFileInfo::exists(Q(dir / "copy.cur")));
    // Still the one replacement from before Save As, so the container was not touched again once
    // the link was gone.
    EXPECT_EQ(librarian.m_replaced.size(), 1u);
}

// The frame enables its toolbar Save only for a command some target claims.
TEST(CursorDocSave, SaveCommandsAreClaimed) {
    for (const bool animated : {false, true}) {
        CCursorDoc doc(animated);
        // This only asks whether a handler exists and runs no command, so an empty document
        // without hooks is enough.
        for (const int id : {ID_FILE_SAVE, ID_FILE_SAVE_TOOLBAR, ID_FILE_SAVE_AS}) EXPECT_TRUE(doc.hasCommandHandler(id)) << id;
    }
}

TEST(CursorDocSave, FailuresLeaveTheOldFileAndAreReported) {
    TempDir dir;
    const std::filesystem::path target = dir / "keep.cur";
    // A file already standing at the target brings up the overwrite question and gives the failed
    // save something it could destroy.
    orvtest::WriteText(target, "old contents");
    SaveDialogScript dialog{{Q(target)}};
    CursorDocHooks hooks = dialog.Hooks();
    int overwriteQuestions = 0;
    hooks.overwriteCursor = [&](const QString& path, const QString& size, const QString& date) {
        ++overwriteQuestions;
        EXPECT_EQ(path, Q(target));
        EXPECT_TRUE(size.startsWith("Size: "));
        EXPECT_TRUE(date.startsWith("Date Modified: "));
        return IDYES;
    };
    DocHooksScope scope(hooks);
    MessageRecorder messages;
    CCursorDoc doc;
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    doc.m_arrImages[0]->m_nWidth = 40;  // the pair no longer fits the format: it can't be written

    // The empty name makes DoSave ask the dialog. The failure comes after the user agreed to
    // overwrite, and the old bytes must still be there, so the target may not be touched before
    // the new contents are known to be writable.
    EXPECT_FALSE(doc.DoSave(QString(), true));  // a name chosen in the dialog, confirmed
    EXPECT_EQ(overwriteQuestions, 1);
    EXPECT_EQ(orvtest::ReadAll(target), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].contains(Q(target)));
    // A failed save doesn't take over the chosen name; if it did, the next plain save would go to
    // that file.
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    // Counts the entries in the folder: keep.cur alone.
    const auto names = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(names, 1);  // no temporary file left behind

    // A folder that can't take the file: reported, nothing written.
    doc.m_arrImages[0]->m_nWidth = 32;
    EXPECT_FALSE(doc.DoSave(Q(target / "inside.cur"), true));
    EXPECT_EQ(messages.texts.size(), 2u);
    // Nor is a cursor without images.
    CCursorDoc empty;
    EXPECT_FALSE(empty.DoSave(Q(dir / "empty.cur"), true));
    EXPECT_FALSE(QFileInfo::exists(Q(dir / "empty.cur")));
    // The recorder counts on through the test, one message for each of the three failed saves.
    EXPECT_EQ(messages.texts.size(), 3u);
}

TEST(CursorDocSave, QuestionsBeforeSaving) {
    TempDir dir;
    const std::filesystem::path existing = dir / "there.cur";
    orvtest::WriteText(existing, "x");
    SaveDialogScript dialog{{Q(existing), Q(existing), Q(dir / "other.cur")}};
    CursorDocHooks hooks = dialog.Hooks();
    // Two answers are enough for three names, because other.cur does not exist and brings up no
    // question.
    std::vector<int> answers{IDNO, IDCANCEL};
    size_t asked = 0;
    hooks.overwriteCursor = [&](const QString&, const QString&, const QString&) { return answers[asked++]; };
    int beeps = 0;
    hooks.beep = [&] { ++beeps; };
    std::vector<QString> recent;
    hooks.addRecentFile = [&](const QString& p) { recent.push_back(p); };
    DocHooksScope scope(hooks);
    CCursorDoc doc;
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(4, 16, 16, 0, false));

    // No asks for another name; closing the question gives up.
    EXPECT_FALSE(doc.DoSave(QString(), true));
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(dialog.next, 2u);
    EXPECT_EQ(orvtest::ReadAll(existing).size(), 1u);
    // A name goes on the recent list only after a successful save; the next call adds exactly one.
    EXPECT_TRUE(recent.empty());
    ASSERT_TRUE(doc.DoSave(QString(), true));
    EXPECT_EQ(recent, std::vector<QString>{Q(dir / "other.cur")});
    EXPECT_EQ(doc.GetPathName(), Q(dir / "other.cur"));

    // A missing folder is created on Yes; on No the save is refused with a warning.
    MessageRecorder messages;
    // Two levels are missing, and both are made after a single question.
    doc.SetPathName(Q(dir / "new" / "deeper" / "a.cur"));
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_TRUE(QFileInfo::exists(Q(dir / "new" / "deeper" / "a.cur")));
    ASSERT_EQ(messages.texts.size(), 1u);
    // The mask strips the icon and default-button bits, leaving the set of buttons to compare.
    EXPECT_EQ(messages.styles[0] & MB_TYPEMASK, MB_YESNO);
    messages.answer = IDNO;
    doc.SetPathName(Q(dir / "no" / "b.cur"));
    EXPECT_FALSE(doc.DoFileSave());
    // One question from the case above, then this question and the warning after No.
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(messages.texts[2],
              QString::fromStdString(orv::FormatText(orv::LoadString(IDS_UNABLE_TO_SAVE_DOCUMENT),
                                                     {(dir / "no" / "b.cur").string()})));
    // It is the folder that is looked for, so a refusal that still created it would fail here.
    EXPECT_FALSE(QFileInfo::exists(Q(dir / "no")));
}

TEST(CursorDocSave, SaveModifiedAsksOnlyWhenItMatters) {
    TempDir dir;
    // Used in turn by the three calls that do ask. The two calls before them must ask nothing, or
    // the answers would shift.
    std::vector<int> answers{IDCANCEL, IDNO, IDYES};
    size_t asked = 0;
    QString askedName;
    CursorDocHooks hooks;
    hooks.saveChanges = [&](const QString& name) {
        askedName = name;
        return answers[asked++];
    };
    DocHooksScope scope(hooks);
    LinkedView view;
    // The document is given the view's address, so it comes after the view and is destroyed before
    // it.
    CCursorDoc doc;
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(1, 16, 16, 0, false));
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.SaveModified());  // no view: nothing to ask
    EXPECT_EQ(asked, 0u);
    doc.AddView(&view);
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(asked, 0u);

    // Without a path the question names the document by its title; once a path is set below, it
    // shows the full path.
    doc.SetTitle("Pointer");
    doc.SetModifiedFlag(true);
    // Cancel returns false, which keeps the document open.
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(askedName, "Pointer");
    // No returns true and lets the caller go on, but nothing is saved and the document stays
    // modified.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());
    doc.SetPathName(Q(dir / "p.cur"));
    // A selection is set by hand so that the save can be seen to end it.
    doc.m_arrImages[0]->m_rcSelection = Rect(0, 0, 1, 1);
    doc.m_arrImages[0]->m_bSelectionActive = true;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(askedName, Q(dir / "p.cur"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(QFileInfo::exists(Q(dir / "p.cur")));
    // The count covers the whole test, so the calls answered with Cancel and No did not drop
    // selections.
    EXPECT_EQ(view.drops, 1);  // the view committed its floating selections first
    EXPECT_FALSE(doc.m_arrImages[0]->HasSelection());
}

TEST(CursorDocSave, CopyWritersLeaveTheDocumentAlone) {
    DocHooksScope scope;
    TempDir dir;
    // The temp folder is global state, given with its closing slash. It points into the test's own
    // folder so the prefix can be checked, and is reset on the last line.
    orv::SetTempFolder(dir.path().string() + "/");
    CCursorDoc doc;
    doc.SetPathName(Q(dir / "own.cur"));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(24, 24, 24, 0, false));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(4, 16, 16, 0, false));
    // Set so that a copy writer that treated its work as a real save and cleared the flag would be
    // noticed.
    doc.SetModifiedFlag(true);

    ASSERT_TRUE(doc.SaveCopyAs(Q(dir / "copy.cur")));
    EXPECT_EQ(doc.GetPathName(), Q(dir / "own.cur"));
    EXPECT_TRUE(doc.IsModified());
    QString temp;
    ASSERT_TRUE(doc.SaveToTempFile(temp));
    EXPECT_TRUE(temp.endsWith(".cur"));
    EXPECT_TRUE(temp.startsWith(Q(dir.path())));
    IconImageList read;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(temp), read));
    EXPECT_EQ(read.size(), 3u);

    // The preview copy of one format: a one-image cursor file with its floating selection, the
    // format and its history untouched.
    CCursorObject& second = *doc.m_arrImages[1];
    // A hot spot of 6 on the second format lets the preview file show that it took the format's
    // present values.
    second.m_iconImage.m_wHotSpotX = 6;
    second.PushUndo();
    // Right and bottom belong to the selection: 2 to 3 is two pixels each way, which matches the 2
    // x 2 floating bitmaps below.
    second.m_rcSelection = Rect(2, 2, 3, 3);
    second.m_bSelectionActive = true;
    second.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    second.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 1));
    // Green is the middle byte, so the raw value and the one GetPixel returns are the same number.
    second.m_pFloatImage->FillRaw(second.m_pFloatImage->Bounds(), 0x00FF00);
    ASSERT_TRUE(doc.SaveFormatCopyAs(Q(dir / "preview.cur"), 1));
    IconImageList preview;
    ASSERT_TRUE(ReadCurIcoFile(dir / "preview.cur", preview));
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0]->m_nWidth, 24);
    EXPECT_EQ(preview[0]->m_wHotSpotX, 6);
    CCursorObject shown(*preview[0]);
    // (2, 3) lies in the selection and shows the floating green, while (4, 3) lies just right of
    // it and keeps the blank format's 0.
    EXPECT_EQ(shown.m_bmpImage.GetPixel(2, 3), 0x00FF00u);
    EXPECT_EQ(shown.m_bmpImage.GetPixel(4, 3), 0u);
    // The file has the selection merged in, yet the document still holds it floating: the merge
    // must not reach the user's own format or its undo steps.
    EXPECT_TRUE(second.HasFloatingSelection());
    EXPECT_TRUE(second.CanUndo());
    EXPECT_FALSE(doc.m_bPreviewCopy);
    // With three formats the last index is 2, so 3 is refused.
    EXPECT_FALSE(doc.SaveFormatCopyAs(Q(dir / "none.cur"), 3));

    // An index of -1 stands for the whole document.
    ASSERT_TRUE(doc.SaveFormatCopyAs(Q(dir / "all.cur"), -1));
    IconImageList all;
    ASSERT_TRUE(ReadCurIcoFile(dir / "all.cur", all));
    EXPECT_EQ(all.size(), 3u);
    orv::SetTempFolder({});
}

TEST(CursorDocSave, PathsInsideTheLibrarian) {
    CursorDocHooks hooks;
    // The root is spelled with a capital L and the path below with a small one, so the match must
    // ignore case. The folder is what lies between root and file name.
    hooks.librarianRoot = [] { return QStringLiteral("/home/u/Librarian/"); };
    DocHooksScope scope(hooks);
    CCursorDoc doc;
    doc.SetPathName("/home/u/librarian/Arrows/a.cur");
    EXPECT_TRUE(doc.m_bInLibrarian);
    EXPECT_EQ(doc.m_strLibrarianFolder, "Arrows");
    EXPECT_EQ(doc.GetTitle(), "a.cur");
    // Moving the document out must clear the flag again, not just leave it from the first path.
    doc.SetPathName("/home/u/Documents/a.cur");
    EXPECT_FALSE(doc.m_bInLibrarian);
}
