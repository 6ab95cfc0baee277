// The open dialog's preview panel, the save dialog's type list and overwrite question, the
// favorites store and dialogs, and the file-kind images.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OwnerDrawMenu.h"
#include "app/OrvanetApp.h"
#include "app/ShellView.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "bars/Favorites.h"
#include "app/FavoritesDialogs.h"
#include "app/FileDialogs.h"
#include "desktop/FileKindImages.h"
#include "devices/PluginInstall.h"
#include "notices/Notices.h"
#include "filedialogs/OpenDialog.h"
#include "desktop/SysImageList.h"
#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "formats/ImageLoading.h"
#include "ui/VtDialog.h"
#include "util/Texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

using apptest::Q;
using apptest::FlushDeletes;

QString S(const std::string& s) { return QString::fromStdString(s); }

// Answers the message boxes; counts them.
class MessagePrompts : public CAppPrompts {
public:
    // Each box gets this same answer, so a test that needs Yes for one question and No for the
    // next has to change the field in between.
    int answer = kIdYes;
    QStringList messages;
    // The text is stored before the answer goes back, so messages lists the boxes in the order
    // they were raised. The second argument is ignored.
    int Message(const QString& text, uint32_t) override {
        messages << text;
        return answer;
    }
};

// Installs the recording prompts for as long as the scope lives. The destructor runs before the
// member is destroyed, so the global pointer does not dangle. It sets null and not the prompts
// that were installed before, so scopes do not nest.
struct PromptsScope {
    MessagePrompts prompts;
    PromptsScope() { SetPrompts(&prompts); }
    ~PromptsScope() { SetPrompts(nullptr); }
};

// The panel with a clock the test moves.
struct PanelFixture {
    qint64 now = 10000;
    COpenPreviewPanel panel;
    PanelFixture() {
        RegisterImageFormatReaders();
        // The clock reads now through the captured this, so a test moves time by adding to now and
        // needs no real waiting. now is declared before panel and therefore outlives it.
        panel.m_clock = [this] { return now; };
        panel.resize(300, 300);
        panel.SetShowPreview(true);
    }
    // A selection, then the quiet time and the tick; the queued refresh runs.
    void Select(const QString& spec, const QString& folder) {
        panel.SelectionChanged(spec, folder);
        // One past the quiet time, so the wait is over whether the panel compares with "less" or
        // "less or equal". The clock has to move before Tick, which decides from the time it reads
        // then.
        now += COpenPreviewPanel::kQuietMs + 1;
        panel.Tick();
        QCoreApplication::processEvents();
    }
};

// Pairs of label and patterns separated by bars, with a double bar at the end. Types are counted
// from 1 in the tests below: 1 is *.CUR, 2 is *.ANI, 3 is *.JPG;*.JPEG and 4 is *.*. Reordering
// the entries changes the expected value of nearly every case.
const QString kCursorFilter = QStringLiteral("Static Cursors (*.CUR)|*.CUR|Animated Cursors (*.ANI)|*.ANI|"
                                             "JPEG (*.JPG;*.JPEG)|*.JPG;*.JPEG|All Files (*.*)|*.*||");

}  // namespace

TEST(OpenPreviewPanel, ShowsPictureCursorsAndSeveralFiles) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    // RGB32 has no alpha channel, so the PNG is written with 24 bits per pixel; that is the depth
    // the info text is compared with below.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Q(dir.path() / "red.png")));
    std::vector<uint8_t> bytes;
    IconImageList images;
    // Two images of different sizes go into one file, so the list check below can tell a count of
    // cursors (1) from a count of images (2).
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(16, 16, 32, 2));
    ASSERT_TRUE(WriteCurToMemory(bytes, ImagePointers(images)));
    orvtest::WriteAll(dir.path() / "arrow.cur", bytes);
    orvtest::WriteAll(dir.path() / "notes.txt", std::vector<uint8_t>{'h', 'i'});
    const QString folder = Q(dir.path());

    PanelFixture f;
    f.Select(QStringLiteral("red.png"), folder);
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::picture);
    const QString firstLine = f.panel.InfoText().section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(firstLine.startsWith(QStringLiteral("40 x 30 pixels - "))) << firstLine.toStdString();
    EXPECT_EQ(firstLine, QStringLiteral("40 x 30 pixels - ") + S(GetColorDepthName(24)));
    EXPECT_EQ(f.panel.NameText(), QStringLiteral("red.png"));

    f.Select(QStringLiteral("arrow.cur"), folder);
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::list);
    EXPECT_EQ(f.panel.ListCount(), 1);  // one cursor holding both formats
    EXPECT_EQ(f.panel.InfoText().section(QLatin1Char('\n'), 0, 0), S(FormatIconCount(1)));
    EXPECT_EQ(f.panel.InfoText().section(QLatin1Char('\n'), 1, 1),
              S(FormatFileSizeLong(static_cast<uint64_t>(bytes.size()))));

    // Several selected files arrive as one string of quoted names. The empty name and the list
    // count of 0 also show that what arrow.cur left in the panel, one list entry, has been
    // cleared.
    f.Select(QStringLiteral("\"red.png\" \"arrow.cur\""), folder);
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::several);
    EXPECT_TRUE(f.panel.NameText().isEmpty());
    EXPECT_EQ(f.panel.ListCount(), 0);

    f.Select(QStringLiteral("notes.txt"), folder);
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::noPreview);

    // Off hides everything and loads nothing; on again loads the current file at once.
    f.panel.SetShowPreview(false);
    EXPECT_EQ(g_settings.OpenDlgShowPreview, 0);
    f.panel.SelectionChanged(QStringLiteral("red.png"), folder);
    // A full second is far beyond the quiet time, so nothing loads here because the preview is
    // off, not because the panel is still waiting.
    f.now += 1000;
    f.panel.Tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::noPreview);
    f.panel.SetShowPreview(true);
    // No tick and no event loop run between switching on and this check, so SetShowPreview itself
    // must load the file that was selected while the preview was off.
    EXPECT_EQ(f.panel.Showing(), COpenPreviewPanel::Shows::picture);
}

TEST(OpenPreviewPanel, WaitsForAQuietSelection) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    QImage(8, 8, QImage::Format_RGB32).save(Q(dir.path() / "a.png"));
    QImage(8, 8, QImage::Format_RGB32).save(Q(dir.path() / "b.png"));
    PanelFixture f;
    // The first selection is previewed at the next tick.
    f.panel.SelectionChanged(QStringLiteral("a.png"), Q(dir.path()));
    // The clock has not moved since the selection, which shows that the first one skips the quiet
    // time. The test calls the panel directly because PanelFixture::Select would advance the
    // clock.
    f.panel.Tick();
    EXPECT_FALSE(f.panel.RefreshPending());
    // Later ones wait for 200 ms without a change.
    f.panel.SelectionChanged(QStringLiteral("b.png"), Q(dir.path()));
    // 150 ms after the change is still short of 200, so the refresh stays pending; the 60 added
    // below make 210 and the next tick lets it go.
    f.now += 150;
    f.panel.Tick();
    EXPECT_TRUE(f.panel.RefreshPending());
    f.now += 60;
    f.panel.Tick();
    EXPECT_FALSE(f.panel.RefreshPending());
    // The tick has only queued the refresh, so the current file is compared after the event loop
    // has run it.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.panel.CurrentFile(), Q(dir.path() / "b.png"));
}

// Beside the file dialog it follows the selection. Show Preview unticked: the panel keeps its
// place with a rounded frame, the box stays at the top and the file list keeps its width.
TEST(OpenPreviewPanel, SitsBesideTheFileDialogAndFollowsItsSelection) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    QImage(12, 9, QImage::Format_RGB32).save(Q(dir.path() / "pic.png"));
    // Set by CreateOpenFileDialog through its last argument. The test only looks at the panel and
    // does not delete it.
    COpenPreviewPanel* panel = nullptr;
    std::unique_ptr<QFileDialog> dialog(
        CreateOpenFileDialog(nullptr, AppText(55633), Q(dir.path()), QStringLiteral("All (*)"), true, &panel));
    ASSERT_NE(panel, nullptr);
    // The panel can be placed inside the dialog only when Qt draws it, and the search for the
    // child named listView below relies on Qt's own widgets too.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    dialog->resize(900, 600);
    dialog->show();
    dialog->selectFile(QStringLiteral("pic.png"));
    // Qt reads the folder in the background, so the selection may reach the panel some time after
    // selectFile returns. The test therefore polls with a time limit instead of checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->CurrentFile() == Q(dir.path() / "pic.png"); }, orvtest::kEventWaitMs))
        << panel->CurrentFile().toStdString();

    // Finds a control of the panel by its ctrlId property. A widget without that property gives 0,
    // so it cannot match the non-zero ids asked for here; the result is null when no child
    // matches.
    const auto control = [panel](int id) {
        for (auto* child : panel->findChildren<QWidget*>())
            if (child->property("ctrlId").toInt() == id) return child;
        return static_cast<QWidget*>(nullptr);
    };
    auto* box = qobject_cast<QAbstractButton*>(control(5112));
    QWidget* area = control(5541);
    auto* files = dialog->findChild<QWidget*>(QStringLiteral("listView"));
    ASSERT_TRUE(box && area && files);
    ASSERT_TRUE(box->isChecked());
    // These positions are taken while the preview is still on, since the checks after the click
    // compare against them.
    const QPoint boxAt = box->mapTo(dialog.get(), QPoint());
    const int filesWidth = files->width();
    // The parent of the area is measured because the area itself gets hidden. The rectangle is in
    // the panel's coordinates, the same ones the grabbed image uses.
    const QRect place(area->parentWidget()->mapTo(panel, QPoint()), area->parentWidget()->size());
    // A Qt check box reacts only to clicks on its indicator and label, so the middle of a wide one
    // could miss. Four pixels from the left edge hits the indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    ASSERT_FALSE(box->isChecked());
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(box->mapTo(dialog.get(), QPoint()), boxAt) << "the box stays at the top";
    EXPECT_EQ(files->width(), filesWidth) << "the list keeps its width";
    // The frame 4 pixels outside the place of the preview, half way along each of its four sides.
    const QImage seen = panel->grab().toImage();
    // The expected colour is read from the panel's own palette, so the check holds under any
    // colour theme.
    const QRgb frame = panel->palette().color(QPalette::Dark).rgb();
    // Points half way along the sides avoid the rounded corners. right() and bottom() give the
    // last pixel inside, so adding 4 matches subtracting 4 on the other sides: a place from x 10
    // with width 100 is probed at 6 and 113.
    const struct {
        const char* side;
        QPoint at;
    } sides[] = {
        {"left", {place.left() - 4, place.center().y()}},
        {"right", {place.right() + 4, place.center().y()}},
        {"top", {place.center().x(), place.top() - 4}},
        {"bottom", {place.center().x(), place.bottom() + 4}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.side);
        // Reading a pixel outside a QImage gives no usable value, so a point that misses the panel
        // has to stop the test first.
        ASSERT_TRUE(seen.rect().contains(side.at)) << "outside the panel of " << seen.width() << "x" << seen.height();
        EXPECT_EQ(seen.pixel(side.at), frame);
    }
    // The centre must differ, otherwise an area filled with the frame colour would pass the four
    // checks above.
    EXPECT_NE(seen.pixel(place.center()), frame);
}

TEST(FileDialogTypes, NameFollowsTheChosenType) {
    struct Case {
        const char* name;
        int type;
        const char* shown;
    };
    // .cur belongs to an offered type, so choosing type 2 replaces it: frame.cur becomes
    // frame.ani. .xyz is not a known extension and counts as part of the name, so type 1 appends
    // .cur. In dir.old/frame the dot belongs to the folder, so the name has no extension to
    // replace. An empty name stays empty.
    const Case cases[] = {
        {"frame.cur", 2, "frame.ani"},
        {"frame", 2, "frame.ani"},
        {"", 2, ""},
        {"frame.xyz", 1, "frame.xyz.cur"},  // an unknown extension stays
        {"frame.ani", 4, "frame.ani"},      // All Files changes nothing
        {"dir.old/frame", 1, "dir.old/frame.cur"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameForFileType(QString::fromUtf8(c.name), kCursorFilter, c.type), QString::fromUtf8(c.shown)) << c.name;

    // .cur is replaced although this list offers only PNG, so known extensions are not limited to
    // those in the filter. The new extension is lower case although the pattern is *.PNG.
    EXPECT_EQ(ProposedSaveName(QStringLiteral("frame.cur"), QStringLiteral("PNG (*.PNG)|*.PNG||"), 1),
              QStringLiteral("frame.png"));
    // Unlike NameForFileType, which leaves an empty name empty, this falls back to text 55916 and
    // adds the extension of the type.
    EXPECT_EQ(ProposedSaveName(QString(), QStringLiteral("PNG (*.PNG)|*.PNG||"), 1), AppText(55916) + ".png");
    // The five fields make two complete pairs; the trailing label without a pattern is dropped.
    EXPECT_EQ(FileDialogTypes(QStringLiteral("A|*.a|B|*.b|odd")).size(), 2);
    // 155286 is 55286 plus 100000, and the expected filter is text 55286 with text 55027 joined
    // on.
    EXPECT_EQ(BuildFileDialogFilter(155286), AppText(55286) + AppText(55027));
}

TEST(FileDialogTypes, ChosenNamesAreCompleted) {
    struct Case {
        const char* name;
        int type;
        const char* result;
        // The type is both input and output: the dialog's type has to follow the extension the
        // user typed, as when a.ani under type 1 ends with type 2.
        int typeAfter;
    };
    // An empty result means the name is refused, and the type then stays as it was. Extensions
    // match without regard to case but keep the user's spelling: a.JPEG selects type 3 and is
    // returned unchanged.
    const Case cases[] = {
        {"/t/a", 1, "/t/a.cur", 1},
        {"/t/a.ani", 1, "/t/a.ani", 2},  // another offered type's extension selects that type
        {"/t/a.JPEG", 1, "/t/a.JPEG", 3},
        {"/t/a.jpeg", 3, "/t/a.jpeg", 3},  // the chosen type's second pattern
        {"/t/a.xyz", 2, "/t/a.xyz.ani", 2},
        {"/t/a.xyz", 4, "/t/a.xyz", 4},
        {"/t/a.png", 1, "", 1},  // a known type the list does not offer: refused, never renamed
        {"/t/.cur", 1, "", 1},   // only an extension: no name to save under
        {"/t/.xyz", 2, "", 2},
    };
    for (const Case& c : cases) {
        // A copy, because CompleteSaveName writes to the type through a reference and the cases
        // are const.
        int type = c.type;
        EXPECT_EQ(CompleteSaveName(QString::fromUtf8(c.name), kCursorFilter, type), QString::fromUtf8(c.result)) << c.name;
        EXPECT_EQ(type, c.typeAfter) << c.name;
    }
}

TEST(SaveDialog, TypeChangeRewritesTheNameBox) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    std::unique_ptr<QFileDialog> dialog(
        CreateSaveFileDialog(nullptr, QStringLiteral("Save"), Q(dir.path()), QStringLiteral("frame.cur"), kCursorFilter, 1));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    dialog->show();
    // The name box may be filled only after the dialog is shown. Changing the type before the
    // proposed name is there could let that name overwrite the rewritten one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("frame.cur"); }, orvtest::kEventWaitMs))
        << edit->text().toStdString();
    const QStringList entries = dialog->nameFilters();
    dialog->selectNameFilter(entries[1]);
    // Qt emits filterSelected when the user picks an entry, not when code selects one, so the test
    // raises the signal itself. entries counts from 0, so entries[1] is type 2, the animated
    // cursors.
    emit dialog->filterSelected(entries[1]);
    EXPECT_EQ(edit->text(), QStringLiteral("frame.ani"));
}

TEST(SaveDialog, ConfirmsOverwritingUnlessTheCallerAsks) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    orvtest::WriteAll(dir.path() / "old.cur", std::vector<uint8_t>{1});
    for (const bool confirm : {true, false}) {
        // A new scope in each pass starts with an empty message list, so the count below belongs
        // to this value of confirm alone.
        PromptsScope scope;
        scope.prompts.answer = kIdYes;
        QString path = Q(dir.path() / "old.cur");
        int type = 1;
        // RunSaveFileDialog does not return until the dialog closes, so the closing step is queued
        // first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // QFileDialog makes accept protected while QDialog has it public, hence the cast. The
            // call is virtual, so QFileDialog's version still runs.
            if (dialog) static_cast<QDialog*>(dialog)->accept();
        });
        ASSERT_TRUE(RunSaveFileDialog(nullptr, path, QStringLiteral("Save"), kCursorFilter, type, confirm));
        EXPECT_EQ(path, Q(dir.path() / "old.cur"));
        // With confirm false the caller asks about overwriting itself, so a message from the
        // dialog would be a second question for the user.
        EXPECT_EQ(scope.prompts.messages.size(), confirm ? 1 : 0) << confirm;
        if (confirm) {
            EXPECT_TRUE(scope.prompts.messages[0].contains(QStringLiteral("old.cur")));
        }
    }
}

// A file its owner made read-only, typed into the Save As dialog, is refused with a message that
// says so, before any overwrite question; the dialog stays open and takes another name.
TEST(SaveDialog, RefusesAReadOnlyFile) {
    apptest::SettingsSandbox sandbox;
    orvtest::TempDir dir;
    const auto locked = dir.path() / "locked.cur";
    orvtest::WriteAll(locked, std::vector<uint8_t>{1, 2, 3});
    // This replaces the whole mode: owner and group may read, and no write bit is left.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    PromptsScope scope;
    scope.prompts.answer = kIdYes;
    // Names to type, each taken off the list as it is used. locked.cur has to be refused and
    // fresh.cur, which does not exist yet, accepted.
    QStringList typed{QStringLiteral("locked.cur"), QStringLiteral("fresh.cur")};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QLineEdit* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        // The timer also fires before the dialog is up and after both names are typed; those ticks
        // do nothing.
        if (!field || !field->isVisible() || typed.isEmpty()) return;
        // The second name only once the first was answered.
        if (typed.size() == 1 && scope.prompts.messages.isEmpty()) return;
        // Keyboard focus works only in an active window. Selecting the whole text afterwards makes
        // the typed name replace the old one instead of being added to it.
        QApplication::setActiveWindow(dialog);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed.takeFirst());
        QTest::keyClick(field, Qt::Key_Return);
    });
    // The timer runs inside the dialog's event loop, the only chance to reach the dialog while
    // RunSaveFileDialog blocks.
    poll.start(10);
    QString path = Q(dir.path() / "start.cur");
    int type = 1;
    const bool chosen = RunSaveFileDialog(nullptr, path, QStringLiteral("Save"), kCursorFilter, type, true);
    poll.stop();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(path, Q(dir.path() / "fresh.cur"));
    // Exactly one message shows both rules: locked.cur raised no overwrite question beside the
    // refusal, and fresh.cur raised nothing.
    ASSERT_EQ(scope.prompts.messages.size(), 1) << scope.prompts.messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(scope.prompts.messages[0], QStringLiteral("\"%1\"\nThis file is set to read-only.\nTry again with a different "
                                                        "file name.").arg(Q(locked)));
    EXPECT_EQ(orvtest::ReadAll(locked), (std::vector<uint8_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Favorites

TEST(Favorites, StoreRefusesDuplicatesAndTheFifthyFirst) {
    apptest::SettingsSandbox sandbox;
    g_astrFavorites.clear();
    EXPECT_EQ(AddFavorite(QStringLiteral("b"), QStringLiteral("/x/b.cur")), AddFavoriteResult::added);
    EXPECT_EQ(AddFavorite(QStringLiteral("a"), QStringLiteral("/x/a.cur")), AddFavoriteResult::added);
    EXPECT_EQ(AddFavorite(QStringLiteral("B"), QStringLiteral("/x/B.cur")), AddFavoriteResult::added);
    // b and B count as two names, so the duplicate check respects case. The expected order is that
    // of the character codes: B is 66, a is 97 and b is 98.
    EXPECT_EQ(g_astrFavorites, (QStringList{"B|/x/B.cur", "a|/x/a.cur", "b|/x/b.cur"}));
    // The path is new, so it is the name alone that makes the entry a duplicate.
    EXPECT_EQ(AddFavorite(QStringLiteral("a"), QStringLiteral("/y")), AddFavoriteResult::nameExists);
    // Paths compare exactly and stay as typed.
    EXPECT_TRUE(FavoritePathExists(QStringLiteral("/x/B.cur")));
    EXPECT_FALSE(FavoritePathExists(QStringLiteral("/x/b.CUR")));
    EXPECT_EQ(GetFavoriteNameByPath(QStringLiteral("/x/b.cur")), QStringLiteral("b"));
    // A name may hold '|' and "|/", a path '|': the path starts at the last "|/".
    QString name, path;
    // In "a|/|/p" the last "|/" starts at index 3, which leaves "a|/" as the name. In the Pics
    // entry the last bar is inside the path but has no slash after it, so it does not split.
    // "n|rel" has no "|/" at all and splits at its bar.
    struct {
        const char *entry, *name, *path;
    } const splits[] = {{"a|b|/p", "a|b", "/p"}, {"Pics |/ samples|/x/a|b", "Pics |/ samples", "/x/a|b"},
                        {"a|/|/p", "a|/", "/p"}, {"n|rel", "n", "rel"}};
    for (const auto& c : splits) {
        SplitAtLastBar(QString::fromUtf8(c.entry), name, path);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.entry;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.entry;
    }
    // Stored as "x|/d|/e" this would be read back with the name "x|/d" and the path "/e", so it is
    // refused instead.
    EXPECT_EQ(AddFavorite(QStringLiteral("x"), QStringLiteral("/d|/e")), AddFavoriteResult::cannotStore);
    SplitAtLastBar(QStringLiteral("nobar"), name, path);
    // Both strings still held "n" and "rel" from the last case, so this also shows that an entry
    // without a bar clears them.
    EXPECT_TRUE(name.isEmpty() && path.isEmpty());

    // Starts at the current size, 3, so the numbered names are new and the loop ends with the list
    // exactly full.
    for (int i = g_astrFavorites.size(); i < kMaxFavorites; ++i)
        ASSERT_EQ(AddFavorite(QStringLiteral("n%1").arg(i), QStringLiteral("/f%1").arg(i)), AddFavoriteResult::added);
    EXPECT_EQ(AddFavorite(QStringLiteral("one more"), QStringLiteral("/more")), AddFavoriteResult::full);
    EXPECT_EQ(g_astrFavorites.size(), kMaxFavorites);
    g_astrFavorites.clear();
}

TEST(Favorites, IntroductionTakesANameWithPercentOnce) {
    CDialAddFavorite dlg;
    // The name holds a percent sign and a "%s", so the introduction would come out wrong if the
    // text were formatted again after the name was put in.
    dlg.m_strDocumentName = QStringLiteral("100% %s Arrow.CUR");
    QString shown;
    SetModalDialogHook([&](CVtDialog& d) { shown = d.GetDlgItemText(5696); });
    dlg.DoModal();
    // The hook is global and captures a local by reference, so it has to be removed before the
    // test ends.
    SetModalDialogHook({});
    EXPECT_EQ(shown, QStringLiteral("This will add the document \"100% %s Arrow.CUR\" to your Favorites."));
}

// What a dialog paints behind its controls stays clear of them: the header picture (at 8, 12)
// and, at 96 dpi, the footer band (the bottom 44 pixels), where only the footer's buttons go;
// and every push button's text fits the button.
TEST(DialogLayout, NothingCutOrCovered) {
    // Functions that make the dialogs, not the dialogs themselves: an initializer list copies its
    // elements, which unique_ptr does not allow. This way each dialog is also created and
    // destroyed within its own pass of the loop.
    const std::vector<std::function<std::unique_ptr<CVtDialog>()>> dialogs = {
        [] {
            auto dlg = std::make_unique<CDialModifyFavorites>();
            dlg->m_astrFavorites = {QStringLiteral("Folder \"cursors\"|/home/user/cursors")};
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] { return std::unique_ptr<CVtDialog>(std::make_unique<CDialCustomizeWindowsCursors>()); },
        [] { return std::unique_ptr<CVtDialog>(std::make_unique<CDialInstallPlugin>(true)); },
        [] { return std::unique_ptr<CVtDialog>(std::make_unique<CDialInstallPlugin>(false)); },
    };
    for (const auto& make : dialogs) {
        const std::unique_ptr<CVtDialog> dlg = make();
        ASSERT_TRUE(dlg->Create());
        SCOPED_TRACE(dlg->GetTemplateId());
        // A dialog without a logo gets a null rectangle, which intersects nothing, so the header
        // check passes for it.
        const QRect header = dlg->m_dibLogo.isNull() ? QRect() : QRect(QPoint(8, 12), dlg->m_dibLogo.size());
        const bool footer = dlg->m_nFooterMode == 1 || dlg->m_nFooterMode == 2;
        // Only direct children have geometry in the dialog's coordinates; nested ones are placed
        // relative to their own parent and could not be compared here.
        for (QWidget* w : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isHidden is true only for a control that is hidden itself. isVisible would also be
            // false for every child of a dialog that is not on the screen, and the loop would then
            // check nothing.
            if (w->isHidden()) continue;
            const QString what = w->metaObject()->className() + QStringLiteral(" ") + w->property("text").toString();
            EXPECT_FALSE(w->geometry().intersects(header)) << what.toStdString() << " covers the header picture";
            auto* button = qobject_cast<QPushButton*>(w);
            if (footer && !button)
                EXPECT_LE(w->geometry().bottom(), dlg->height() - 44) << what.toStdString() << " runs into the footer";
            if (!button) continue;
            // The ampersand marks the shortcut letter and is not drawn, so it must not add to the
            // measured width.
            const QString shown = QString(button->text()).remove(QLatin1Char('&'));
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(shown) + 2 * margin, button->width())
                << what.toStdString() << " is cut";
        }
    }
}

TEST(Favorites, ModifyRenamesAgainstTheWorkingCopyAndDeletes) {
    PromptsScope scope;
    CDialModifyFavorites dlg;
    dlg.m_astrFavorites = {QStringLiteral("a|/a"), QStringLiteral("b|/b"), QStringLiteral("c|/c")};
    std::vector<std::function<void(CVtDialog&)>> steps;
    int renameRuns = 0;
    // One hook serves two dialogs. The Rename command below opens the dialog with template 1351
    // while the hook is still running for the outer one, so the hook is entered again and tells
    // them apart by template.
    SetModalDialogHook([&](CVtDialog& d) {
        if (d.GetTemplateId() == 1351) {
            // First "c" (taken), then "x"; the delete freed "b", so then "b" is accepted.
            const char* names[] = {"c", "x"};
            // The index stops at 1, so an unexpected third run types "x" again instead of reading
            // past the array; the check of renameRuns then reports it.
            d.SetDlgItemText(5497, QString::fromUtf8(names[std::min(renameRuns, 1)]));
            ++renameRuns;
            d.OnCommand(kIdOk, 0, nullptr);
            return;
        }
        auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(5443));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        // Delete "b" (the line at row 1).
        list->setCurrentRow(1);
        d.OnCommand(5732, 0, nullptr);
        EXPECT_EQ(list->count(), 2);
        // The selection stays at row 1, which now holds "c", so the user can go on from the same
        // place.
        EXPECT_EQ(list->currentRow(), 1);
        // Rename "a": "c" is refused (answer Yes asks again), then "x".
        list->setCurrentRow(0);
        d.OnCommand(5608, 0, nullptr);
        d.OnCommand(kIdOk, 0, nullptr);
    });
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    SetModalDialogHook({});
    EXPECT_EQ(renameRuns, 2);
    // Yes serves both questions: it confirms the delete, and after the refusal of "c" it asks for
    // another name.
    ASSERT_EQ(scope.prompts.messages.size(), 2);  // the delete question and the refusal
    EXPECT_TRUE(scope.prompts.messages[1].contains(QStringLiteral("'c'")));
    // The renamed entry keeps its path /a and moves behind "c", so the list is put in order again
    // after a rename.
    EXPECT_EQ(dlg.m_astrFavorites, (QStringList{"c|/c", "x|/a"}));
}

// ---------------------------------------------------------------------------------------------
// File-kind images

TEST(FileKindImages, IndexAndTypeTextByExtension) {
    orvtest::TempDir dir;
    // A marker value, so the first check can show that a folder leaves the text alone, while a
    // file without an extension empties it.
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(GetFileTypeInfo(Q(dir.path()), &text), kFileKindFolderImage);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    // The file does not exist, so the index and the type text come from the extension alone.
    EXPECT_EQ(GetFileTypeInfo(QStringLiteral("/no/such/arrow.cur"), &text), 2);
    EXPECT_EQ(text, AppText(55703));
    EXPECT_EQ(GetFileTypeInfo(QStringLiteral("/x/readme"), &text), 1);
    EXPECT_TRUE(text.isEmpty());
    // A dot at the very end counts as no extension, giving the same index as readme.
    EXPECT_EQ(GetFileTypeInfo(QStringLiteral("/x/name."), &text), 1);
    // A dot in a folder name is no extension.
    EXPECT_EQ(GetFileTypeInfo(QStringLiteral("/x/dir.old/readme"), nullptr), 1);
    EXPECT_EQ(GetProgramFileKind(QStringLiteral(".ani"), &text), 3);
    EXPECT_EQ(AppFileKindImages().size(), kFileKindImageCount);
    for (const QIcon& icon : AppFileKindImages()) EXPECT_FALSE(icon.isNull());
}

TEST(SysImageList, ObjectsShareOneListByType) {
    // Held by pointer so that it can be destroyed before second, which must keep a working list.
    auto first = std::make_unique<CSysImageList>();
    CSysImageList second;
    const int a = first->GetIconIndex(QStringLiteral("/nowhere/a.png"), false, true);
    // The index is the same for another object, another file name, an upper-case extension and
    // another third argument, so only the type decides it.
    EXPECT_EQ(second.GetIconIndex(QStringLiteral("b.PNG"), false, false), a);
    EXPECT_NE(second.GetIconIndex(QStringLiteral("c.txt"), false, true), a);
    first.reset();
    // The index handed out by the destroyed object has to stay valid in the list that is left.
    EXPECT_GT(second.GetImageList(true).size(), a);
    EXPECT_FALSE(second.GetImageList(true)[a].isNull());
}

// ---------------------------------------------------------------------------------------------
// The frame: Add to Favorites, the favorite commands and the Recently Used box

TEST(FavoritesFrame, AddOpenAndTheFullList) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    g_astrFavorites.clear();
    const QString cursor = box.CursorFile("100% arrow.cur");
    ASSERT_NE(box.app->OpenDocumentFile(cursor), nullptr);
    std::vector<int> shown;
    QString intro;
    SetModalDialogHook([&](CVtDialog& d) {
        // The template id is recorded before the dialog is confirmed, so the test can tell which
        // dialog appeared, and later that none did.
        shown.push_back(d.GetTemplateId());
        intro = d.GetDlgItemText(5696);
        d.OnCommand(kIdOk, 0, nullptr);
    });
    box.Frame().onCommand(32892);
    EXPECT_EQ(shown, std::vector<int>{1201});
    EXPECT_EQ(intro, QStringLiteral("This will add the document \"100% arrow.cur\" to your Favorites."));
    // The proposed name is the document type with the title in quotes and without its extension;
    // the full path follows the bar.
    EXPECT_EQ(g_astrFavorites, QStringList{QStringLiteral("Static Cursor \"100% arrow\"|") + cursor});

    // Its command opens it (the one past the end does nothing).
    box.app->OnFileCloseAll();
    // Command ids run from kFavoriteFirstId by position in the list. With one entry, adding 1
    // points past the end.
    box.Frame().onCommand(kFavoriteFirstId + 1);
    EXPECT_EQ(box.OpenCount(), 0);
    box.Frame().onCommand(kFavoriteFirstId);
    EXPECT_EQ(box.OpenCount(), 1);

    // Full: another document is refused with a message, no dialog.
    for (int i = 1; i < kMaxFavorites; ++i) g_astrFavorites << QStringLiteral("n%1|/p%1").arg(i);
    ASSERT_NE(box.app->OpenDocumentFile(box.CursorFile("other.cur")), nullptr);
    shown.clear();
    box.prompts.messages.clear();
    box.Frame().onCommand(32892);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains(QString::number(kMaxFavorites)));
    EXPECT_EQ(g_astrFavorites.size(), kMaxFavorites);
    SetModalDialogHook({});
    g_astrFavorites.clear();
}

// Shift+Ctrl+K on a File Browser, a name typed into Add Favorite, and the entry read back by the
// Favorites menu, its command and the next Add to Favorites. A name may hold "|/" and a path
// "|"; a path holding "|/" could not be read back, so it is refused with a message.
TEST(FavoritesFrame, NamesAndPathsWithBarsReadBack) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    g_astrFavorites.clear();
    orvtest::TempDir dir;
    // Opens a folder and runs idle steps until the view has reached it. The limit of 50 turns a
    // view that never arrives into a false result instead of an endless loop.
    const auto openFolder = [&](const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        CDocument* doc = box.app->OpenDocumentFile(Q(folder));
        auto* view = doc ? ShellViewOf(box.Frame().ActiveChildFrame()->GetActiveView()) : nullptr;
        for (int i = 0; view && i < 50 && view->CurrentLocation() != Q(folder); ++i) {
            view->IdleStep();
            QCoreApplication::processEvents();
        }
        return view && view->CurrentLocation() == Q(folder);
    };
    const auto pressAddToFavorites = [&] {
        QApplication::setActiveWindow(&box.Frame());
        QWidget* focus = QApplication::focusWidget();
        // The shortcut goes to the widget that has the focus, as real typing would, and to the
        // frame when there is none.
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    };
    int dialogs = 0;
    SetModalDialogHook([&](CVtDialog& d) {
        ++dialogs;
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(5497));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Ctrl+A selects the proposed name, so the typed one replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Pics |/ samples"));
        QTest::mouseClick(d.GetDlgItem(kIdOk), Qt::LeftButton);
    });

    // The bar here is followed by a space and not a slash, so the entry still splits at the right
    // place.
    const auto folder = dir.path() / "left | right";
    ASSERT_TRUE(openFolder(folder));
    pressAddToFavorites();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(g_astrFavorites, QStringList{QStringLiteral("Pics |/ samples|") + Q(folder)});
    // The Favorites menu is rebuilt as it opens.
    ASSERT_NE(apptest::MenuAction(box.Frame(), 32892), nullptr);
    QAction* item = apptest::MenuAction(box.Frame(), kFavoriteFirstId);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ParseOwnerDrawText(item->text()).text, QStringLiteral("Pics |/ samples"));

    // Chosen in the menu, it opens the folder.
    box.app->OnFileCloseAll();
    // Closed windows are deleted later, so this finishes the clean-up before the menu is used.
    apptest::FlushDeletes();
    ASSERT_NE(apptest::MenuAction(box.Frame(), 32892), nullptr);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kFavoriteFirstId));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.prompts.messages, QStringList());
    ASSERT_EQ(box.DocsAt(kTplExplorer).size(), 1u);
    // Add to Favorites finds the entry by its path: it offers to rename it (answered No).
    ASSERT_TRUE(openFolder(folder));
    pressAddToFavorites();
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains(QStringLiteral("already exists"))) << box.prompts.messages[0].toStdString();
    // The count is still 1, so after the No no name dialog was opened.
    EXPECT_EQ(dialogs, 1);

    // A folder path holding "|/": refused before any dialog, with a message that names it.
    box.prompts.messages.clear();
    // The folder name ends in a bar and a subfolder follows, which puts "|/" inside the path.
    const auto inner = dir.path() / "ends with|" / "inner";
    ASSERT_TRUE(openFolder(inner));
    pressAddToFavorites();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains(Q(inner))) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(g_astrFavorites.size(), 1);
    SetModalDialogHook({});
    g_astrFavorites.clear();
}

TEST(FavoritesFrame, RecentlyUsedBoxShowsTheActiveWindow) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QComboBox* combo = box.Frame().RecentlyUsedBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(combo->currentText().isEmpty());

    const QString cursor = box.CursorFile("Arrow.cur");
    ASSERT_NE(box.app->OpenDocumentFile(cursor), nullptr);
    box.Frame().SyncRecentlyUsedBox(true);
    EXPECT_EQ(combo->currentText(), cursor);
    EXPECT_EQ(combo->count(), g_astrRecentlyUsed.size());
    EXPECT_FALSE(combo->itemIcon(0).isNull());

    // A File Browser on a folder that is not in the list: a temporary first entry, kept as typed.
    orvtest::TempDir folder;
    CDocument* explorer = box.app->OpenDocumentFile(Q(folder.path()));
    ASSERT_NE(explorer, nullptr);
    auto* view = ShellViewOf(box.Frame().ActiveChildFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    // The list is filled on the view's idle step.
    for (int i = 0; i < 50 && view->CurrentLocation() != Q(folder.path()); ++i) {
        view->IdleStep();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(view->CurrentLocation(), Q(folder.path()));
    // With the exact path removed and only an upper-case form in the list, the box may not treat
    // the two as the same folder. It has to add the temporary entry, so it holds one more line
    // than the list.
    g_astrRecentlyUsed.removeAll(Q(folder.path()));
    g_astrRecentlyUsed << Q(folder.path()).toUpper();  // another path here
    box.Frame().FillRecentlyUsedCombo();
    EXPECT_EQ(combo->count(), g_astrRecentlyUsed.size() + 1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), Q(folder.path()));
    // Another window: the temporary entry goes again.
    explorer->OnCloseDocument();
    FlushDeletes();
    box.Frame().SyncRecentlyUsedBox(true);
    EXPECT_EQ(combo->count(), g_astrRecentlyUsed.size());
    EXPECT_EQ(combo->currentText(), cursor);
}

TEST(FavoritesFrame, SaveAsStartsInTheSharedSaveFolderAndTheMenuListsFavorites) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // Stands in for the save dialog: it records what DoSaveAsDialog proposes and returns a
    // prepared path with type 2, as if the user had chosen them.
    struct SavePrompts : apptest::ScriptedPrompts {
        QString proposed, answer;
        int typeShown = 0;
        bool confirm = false;
        bool SaveFileAs(QString& path, const QString&, const QString&, int& typeIndex, bool confirmOverwrite) override {
            proposed = path;
            typeShown = typeIndex;
            confirm = confirmOverwrite;
            path = answer;
            typeIndex = 2;
            return true;
        }
    } prompts;
    SetPrompts(&prompts);
    orvtest::TempDir shared, other;
    g_settings.UseGlobalSaveDir = 1;
    g_settings.CurrentSaveDirectory = Q(shared.path());
    // The answer has no extension and lies in another folder, so the checks below can see both the
    // added .png and the change of the shared folder.
    prompts.answer = Q(other.path() / "saved");
    QString path = QStringLiteral("/somewhere/frame.cur");
    int index = 1;
    ASSERT_TRUE(box.app->DoSaveAsDialog(path, 0, kSaveAsPathMustExist, 0, 155286, QStringLiteral("png"), &index));
    // The folder of the given path, /somewhere, gives way to the shared one, and .cur to the
    // extension of type 1.
    EXPECT_EQ(prompts.proposed, Q(shared.path() / "frame.bmp"));  // the first image type is BMP
    EXPECT_TRUE(prompts.confirm);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(path, Q(other.path() / "saved.png"));
    // The shared folder follows the user: the next save starts where this one ended.
    EXPECT_EQ(g_settings.CurrentSaveDirectory, Q(other.path()));
    // The local prompts are destroyed before box, so the sandbox's own are put back while both
    // still exist.
    SetPrompts(&box.prompts);

    g_astrFavorites = {QStringLiteral("Tom & Jerry|/a"), QStringLiteral("b|/b")};
    QMenu menu;
    std::map<int, QAction*> actions;
    // The menu gets its actions from this callback, which keeps one action per command id. The
    // menu is their parent and deletes them.
    FillFavoritesMenu(&menu, [&](int id, const QString& text, const QString&) {
        auto*& a = actions[id];
        if (!a) a = new QAction(text, &menu);
        a->setData(id);
        return a;
    });
    QStringList shown;
    for (QAction* a : menu.actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Qt reads a single & as a shortcut mark, so the one in the favorite's name is doubled. The
    // first two entries use theirs as real shortcuts.
    EXPECT_EQ(shown, (QStringList{"&Add to Favorites...", "&Modify Favorites...", "-", "Tom && Jerry", "b"}));
    EXPECT_EQ(menu.actions()[3]->data().toInt(), kFavoriteFirstId);
    g_astrFavorites.clear();
}
