// Edit > Preferences: the real sheet driven through its controls, what OK stores and applies,
// what Cancel leaves alone, the pages' limits and rules, the preview cache's emptying, and the
// proxy question with the password kept out of the settings files.
#include <gtest/gtest.h>

#include "common/EventWait.h"
#include "platform/FilesAsNobody.h"
#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "desktop/AssociationStore.h"
#include "app/CoolBar.h"
#include "browse/BrowseSettings.h"
#include "browse/ui/ExplorerListModel.h"
#include "formats/ImageLoadGlobals.h"
#include "bars/MainToolbar.h"
#include "preferences/PrefsSheet.h"
#include "network/ProxyAuthDialog.h"
#include "settings/AppTexts.h"
#include "image/ColorBrush.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QTabBar>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Drives the real Preferences sheet and proxy question through their controls, then checks the
// settings globals, the calls made on an apply target, the message boxes and the files on disk.
// The Preferences fixture loads sandboxed settings and hooks message boxes; its Run installs a
// sheet runner and starts the command, and the test's lambda works the pages and ends with OK or
// Cancel. PreferencesInFrame goes through the main frame instead, so bands, labels and open
// windows are checked as well. Settings, last page and hooks are process-wide, so the fixtures
// reset the page and clear the hooks they use around each test.
class RecordingTarget : public CPrefsApplyTarget {
public:
    // One entry for each call, in the order made. Tests compare the whole list, so an extra call,
    // a missing one or a changed order fails them.
    QStringList calls;
    void RedrawViews() override { calls << "views"; }
    void RedrawColorBar() override { calls << "colorbar"; }
    void RedrawPreviewBar() override { calls << "preview"; }
    // The flag is written as a number: hiding band 1002 gives "band 1002 0", showing it "band 1002
    // 1".
    void ShowBand(int band, bool show) override { calls << QStringLiteral("band %1 %2").arg(band).arg(show); }
    void ApplyCoolBarTextMode() override { calls << "labels"; }
    void StartTempCacheThread() override { calls << "trim"; }
};

// A missing control is reported with its id, yet null is still returned and the test goes on.
// Callers that dereference the result directly rely on the id existing on that page.
QWidget* Item(CVtPropertyPage& page, int id) {
    QWidget* w = page.GetDlgItem(id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void Click(QWidget* w) { apptest::ClickControl(w); }

// Picks a combo entry as a user would. setCurrentIndex alone does not send activated, which Qt
// keeps for user choices, so the signal is emitted by hand for handlers that listen to it. The
// ASSERT leaves this helper only; the calling test continues.
void Choose(CVtPropertyPage& page, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Item(page, id));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// setText replaces the whole content and sends textChanged but not textEdited, and no key events.
// Tests about keyboard focus use QTest::keyClicks instead.
void Type(CVtPropertyPage& page, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Item(page, id));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}


// Gives each test freshly loaded sandbox settings, a recorder as apply target and a message box
// hook that notes the text and answers at once, so no box waits for a user.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded before the sheet opens, because its controls start from the values in g_settings.
        LoadSettings(sandbox.Env());
        // A static that outlives the test: without the reset, a sheet confirmed earlier on page 7
        // would make this one open there.
        CPrefsPropertySheet::s_nLastPrefsPage = 0;
        // The hook captures the fixture and reads answer when a box appears, not when the hook is
        // set. A test can therefore change answer while the sheet is open and get No first and Yes
        // next.
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return answer;
        });
    }
    void TearDown() override {
        CPrefsPropertySheet::s_nLastPrefsPage = 0;  // later tests open on the first page
        // The message hook holds a pointer to this fixture and the other hooks may hold references
        // to a test's locals, so they must go before those objects do.
        SetMessageBoxHook({});
        SetPrefsSheetRunner({});
        SetModalDialogHook({});
    }
    // Runs the command with the sheet shown; `drive` works the controls and ends it.
    int Run(const std::function<void(CPrefsPropertySheet&)>& drive) {
        // The runner takes the place of the sheet's modal loop: it shows the sheet, lets drive
        // work it and hands back the dialog result. It refers to drive, which lives for this call
        // only, yet stays set until the next Run or TearDown, so the sheet must not be opened by
        // other means in between.
        SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
            sheet.show();
            drive(sheet);
            // Set by whichever button ended the sheet. When OK is refused the sheet is still open
            // here, so drive has to cancel it for a meaningful result.
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        return RunPreferencesCommand(target);
    }
    // A click on the real button, so the pages' checks run as for a user and may keep the sheet
    // open.
    static void Ok(CPrefsPropertySheet& sheet) { Click(sheet.GetDlgItem(IDOK)); }
    static void Cancel(CPrefsPropertySheet& sheet) { Click(sheet.GetDlgItem(IDCANCEL)); }

    // Holds the settings files and the secret store the tests look into; both come from here
    // through Env().
    apptest::SettingsSandbox sandbox;
    RecordingTarget target;
    // Texts of the boxes shown since the last clear(), oldest first. Tests with several rounds
    // clear it between them.
    QStringList messages;
    // The button each hooked box returns. Yes by default, so a confirmation goes ahead unless a
    // test says otherwise.
    int answer = IDYES;
};

}  // namespace

TEST_F(Preferences, OkStoresThePagesAppliesChangesAndReopensOnThatPage) {
    int firstPage = -1;
    const int result = Run([&](CPrefsPropertySheet& sheet) {
        // Read before any page change, as SetActivePage would hide which page the sheet opened on.
        firstPage = sheet.GetActiveIndex();
        // No Apply button: OK and Cancel only.
        EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->isVisible());
        EXPECT_TRUE(sheet.GetDlgItem(IDOK)->isVisible());
        EXPECT_EQ(sheet.GetTabControl()->count(), 8);
        Click(Item(sheet.m_pageGeneral, 5638));  // welcome off
        Choose(sheet.m_pageGeneral, 5157, 0);    // overlay none
        sheet.SetActivePage(2);
        Click(Item(sheet.m_pageInterface, 5603));  // Recently used bar off
        Click(Item(sheet.m_pageInterface, 5750));  // text labels
        sheet.SetActivePage(5);
        Type(sheet.m_pageImage, 5419, "55");
        Click(Item(sheet.m_pageImage, 5042));
        sheet.SetActivePage(6);
        // The slider's lowest position is stored as 1, not 0, as the TempSpace check below shows.
        qobject_cast<QSlider*>(Item(sheet.m_pageTemporary, 5657))->setValue(0);
        sheet.SetActivePage(7);
        Click(Item(sheet.m_pageInternet, 5952));
        Type(sheet.m_pageInternet, 5786, "bob");
        Type(sheet.m_pageInternet, 5508, "s3cret-pw");
        Ok(sheet);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(firstPage, 0);
    EXPECT_EQ(g_settings.ShowWelcome, 0);
    EXPECT_EQ(g_settings.IconOverlayType, 0);
    EXPECT_EQ(g_settings.ShowCoolBarRecents, 0);
    EXPECT_EQ(g_settings.CoolBarText, 1);
    EXPECT_EQ(g_settings.JpegQuality, 55);
    EXPECT_EQ(g_settings.DefaultImageSize, 2);
    EXPECT_EQ(g_settings.TempSpace, 1);
    EXPECT_EQ(g_settings.UseProxyAuthentication, 1);
    EXPECT_EQ(g_settings.ProxyAuthenticationLogin, "bob");
    EXPECT_EQ(GetProxyPassword(), "s3cret-pw");
    // One sheet with many changes gives exactly these four calls in this order. The colour bar and
    // the preview bar are absent because nothing that concerns them was changed.
    EXPECT_EQ(target.calls, QStringList({"views", "band 1002 0", "labels", "trim"}));
    EXPECT_TRUE(messages.isEmpty()) << "no language change, no notice";
    EXPECT_EQ(CPrefsPropertySheet::s_nLastPrefsPage, 7);

    // The settings files never hold the password; the secret store does.
    SaveSettings(sandbox.Env());
    // Both files are searched as raw bytes, so the password would be found under whatever key it
    // had been written.
    for (const QString& file : {sandbox.AppIni(), sandbox.MakerIni()}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_FALSE(f.readAll().contains("s3cret-pw")) << file.toStdString();
    }
    EXPECT_EQ(sandbox.secrets.values[kProxyPasswordKey], "s3cret-pw");

    // Reopens on the Internet page; Cancel on another page keeps that.
    target.calls.clear();
    Run([&](CPrefsPropertySheet& sheet) {
        // Taken again on the second opening: 7 this time, where the last OK was given.
        firstPage = sheet.GetActiveIndex();
        sheet.SetActivePage(1);
        Cancel(sheet);
    });
    EXPECT_EQ(firstPage, 7);
    EXPECT_EQ(CPrefsPropertySheet::s_nLastPrefsPage, 7);
    EXPECT_TRUE(target.calls.isEmpty());
}

// The password typed goes to the secret store on OK; without one the user is told there, once a
// run, that it lasts for this session only, and the next start has none (never a settings file).
TEST_F(Preferences, OkSaysWhenThePasswordCannotOutliveTheSession) {
    // One round with the secret store answering and one without: which messages OK gives, and what
    // password a new start finds.
    struct Case {
        bool storeAnswers;
        QStringList messages;
        QString afterRestart;
    };
    for (const Case& c : {Case{true, {}, "s3cret-pw"}, Case{false, {AppText(62000)}, ""}}) {
        SCOPED_TRACE(c.storeAnswers ? "secret store" : "no secret store");
        // Availability and content are set before the settings are loaded, and the password in
        // memory is dropped as well. Otherwise the second round could still see the "s3cret-pw" of
        // the first.
        sandbox.secrets.available = c.storeAnswers;
        sandbox.secrets.values.clear();
        ResetProxyPassword();
        LoadSettings(sandbox.Env());
        messages.clear();
        Run([&](CPrefsPropertySheet& sheet) {
            sheet.SetActivePage(7);
            Type(sheet.m_pageInternet, 5508, "s3cret-pw");
            Ok(sheet);
        });
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(GetProxyPassword(), "s3cret-pw") << "kept for this session in any case";

        // Later passwords of the same run, in Preferences and in the proxy question, are not
        // announced again.
        Run([&](CPrefsPropertySheet& sheet) {
            sheet.SetActivePage(7);
            // Differs from the first password, so this OK has something new to keep and would have
            // a reason to repeat the notice.
            Type(sheet.m_pageInternet, 5508, "second-pw");
            Ok(sheet);
        });
        // The proxy question is a dialog of its own, so it needs the modal dialog hook and not the
        // sheet runner. The password goes back to "s3cret-pw" here, the value expected after the
        // restart below.
        SetModalDialogHook([&](CVtDialog& dlg) {
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(5786))->setText("bob");
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(5508))->setText("s3cret-pw");
            Click(dlg.GetDlgItem(IDOK));
        });
        EXPECT_TRUE(AskProxyAuthentication(nullptr));
        SetModalDialogHook({});
        EXPECT_EQ(messages, c.messages) << "once a run";
        EXPECT_EQ(GetProxyPassword(), "s3cret-pw");

        // Save, forget the password in memory, load again: this stands for leaving the program and
        // starting it anew. With a store "s3cret-pw" comes back; without one the result is empty,
        // since the settings files do not carry it.
        SaveSettings(sandbox.Env());
        ResetProxyPassword();
        LoadSettings(sandbox.Env());
        EXPECT_EQ(GetProxyPassword(), c.afterRestart);
        for (const QString& file : {sandbox.AppIni(), sandbox.MakerIni()}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            EXPECT_FALSE(f.readAll().contains("s3cret-pw")) << file.toStdString();
        }
    }
}

// Makes changes on several pages and cancels. The settings must be as before, with one exception:
// the recently used list is emptied by its button at once, so Cancel cannot bring it back.
TEST_F(Preferences, CancelChangesNothingButEmptiedRecentsStayEmpty) {
    g_astrRecentlyUsed = QStringList({"/tmp/a.cur", "/tmp/b.ani"});
    // A full copy by value, taken before the sheet opens, to compare single settings with
    // afterwards.
    const CAppSettings before = g_settings;
    // The first click on the button is to be refused. The message hook reads this field at the
    // moment the box appears.
    answer = IDNO;
    const int result = Run([&](CPrefsPropertySheet& sheet) {
        Click(Item(sheet.m_pageGeneral, 5493));
        Choose(sheet.m_pageGeneral, 5156, 1);
        sheet.SetActivePage(1);
        Choose(sheet.m_pageEditor, 5772, 5);
        sheet.SetActivePage(2);
        EXPECT_TRUE(Item(sheet.m_pageInterface, 5558)->isEnabled());
        Click(Item(sheet.m_pageInterface, 5558));  // answered No
        EXPECT_EQ(g_astrRecentlyUsed.size(), 2);
        answer = IDYES;
        Click(Item(sheet.m_pageInterface, 5558));
        EXPECT_TRUE(g_astrRecentlyUsed.isEmpty());
        // With the list empty there is nothing left to clear, so the button turns itself off while
        // the sheet is still open.
        EXPECT_FALSE(Item(sheet.m_pageInterface, 5558)->isEnabled());
        sheet.SetActivePage(7);
        Type(sheet.m_pageInternet, 5508, "changed");
        Cancel(sheet);
    });
    EXPECT_EQ(result, IDCANCEL);
    // The same question twice: once answered No with the two entries kept, once answered Yes.
    EXPECT_EQ(messages, QStringList({AppText(55686), AppText(55686)}));
    EXPECT_TRUE(g_astrRecentlyUsed.isEmpty()) << "emptying does not wait for OK";
    EXPECT_EQ(g_settings.NewProjectAtStartup, before.NewProjectAtStartup);
    EXPECT_EQ(g_settings.AppLanguage, before.AppLanguage);
    EXPECT_EQ(g_settings.TransparencyColorSheme, before.TransparencyColorSheme);
    EXPECT_EQ(g_settings.TransparentColor1, before.TransparentColor1);
    EXPECT_TRUE(GetProxyPassword().isEmpty());
    EXPECT_TRUE(target.calls.isEmpty());
}

TEST_F(Preferences, OnlyOkWritesTheMediaTypes) {
    const QString saved = g_szDataFolder;
    // The trailing slash is needed because the file name is appended to the folder as plain text.
    // The global is pointed into the sandbox and put back at the end.
    g_szDataFolder = apptest::Q(sandbox.dir / "data") + "/";
    QDir().mkpath(g_szDataFolder);
    const QString file = g_szDataFolder + kMediaTypesFileName;
    g_arrMediaTypes.assign(1, CMediaType());
    g_arrMediaTypes[0].m_nFileKind = 4;
    g_arrMediaTypes[0].m_arrExtensions = {"cur"};
    // Makes sure that a file found later was written by the sheet.
    QFile::remove(file);
    Run([](CPrefsPropertySheet& sheet) {
        // The sheet edits its own copy of the list. Cancel drops it, so the global record keeps
        // its empty name, and the next Run starts from the unchanged list.
        sheet.m_arrMediaTypes[0].m_strAppTypeName = "changed";
        Cancel(sheet);
    });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(g_arrMediaTypes[0].m_strAppTypeName.empty());
    Run([](CPrefsPropertySheet& sheet) {
        sheet.m_arrMediaTypes[0].m_strAppTypeName = "changed";
        Ok(sheet);
    });
    EXPECT_EQ(g_arrMediaTypes[0].m_strAppTypeName, "changed");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The written bytes are parsed again with the program's own reader, which proves the file
    // readable and not merely present.
    const MediaTypesRead read = ReadMediaTypes({reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())});
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].m_strAppTypeName, "changed");
    g_arrMediaTypes.clear();
    g_szDataFolder = saved;
}

TEST_F(Preferences, LanguageChangeShowsTheRestartNoticeOnce) {
    Run([&](CPrefsPropertySheet& sheet) {
        auto* list = qobject_cast<QComboBox*>(Item(sheet.m_pageGeneral, 5156));
        // With no packs the list has two rows: automatic at 0 and one language at 1. The row
        // chosen is the value stored in AppLanguage.
        EXPECT_EQ(list->count(), 2) << "no language pack beside the program";
        EXPECT_EQ(list->itemText(0), "<Automatic>");
        EXPECT_EQ(list->currentIndex(), 0);
        Choose(sheet.m_pageGeneral, 5156, 1);
        Ok(sheet);
    });
    EXPECT_EQ(g_settings.AppLanguage, 1);
    EXPECT_EQ(messages, QStringList({AppText(55515)}));

    // A language whose pack is gone selects nothing and becomes automatic.
    messages.clear();
    // Row 5 does not exist in a list of two, so the combo shows no selection (-1). OK then stores
    // 0, and as 5 to 0 is a change of language, the notice comes once more.
    g_settings.AppLanguage = 5;
    Run([&](CPrefsPropertySheet& sheet) {
        EXPECT_EQ(qobject_cast<QComboBox*>(Item(sheet.m_pageGeneral, 5156))->currentIndex(), -1);
        Ok(sheet);
    });
    EXPECT_EQ(g_settings.AppLanguage, 0);
    EXPECT_EQ(messages.size(), 1);
}

// Types one value per round and presses OK. A refused value must give a message and leave the
// sheet open on the page at fault; an accepted one closes the sheet without a word.
TEST_F(Preferences, FieldLimitsKeepTheUserOnThePage) {
    struct Case {
        int page, id;
        const char* text;
        bool accepted;
    };
    // Values on and just past the limits. Field 5419 refuses 0 and 100 and takes 1 and 99; field
    // 5354 takes 100 and refuses 101; 5813 refuses 5001 where 5812 takes 5000. The "x" covers text
    // that is no number.
    const Case cases[] = {
        {5, 5419, "0", false},    {5, 5419, "100", false}, {5, 5419, "1", true},    {5, 5419, "99", true},
        {5, 5813, "4", false},    {5, 5813, "5001", false}, {5, 5812, "4", false},  {5, 5812, "5000", true},
        {1, 5354, "0", false},    {1, 5354, "101", false}, {1, 5354, "100", true},  {5, 5419, "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.id));
        messages.clear();
        // An accepted round leaves its page number behind, so each round starts from the first
        // page again.
        CPrefsPropertySheet::s_nLastPrefsPage = 0;
        bool stayed = false;
        const int result = Run([&](CPrefsPropertySheet& sheet) {
            sheet.SetActivePage(c.page);
            Type(*sheet.GetPage(c.page), c.id, QString::fromLatin1(c.text));
            Ok(sheet);
            // An accepted OK hides the sheet, so visibility tells the two outcomes apart. After a
            // refusal the sheet has to be cancelled here, which makes the result IDCANCEL.
            stayed = sheet.isVisible();
            if (stayed) {
                EXPECT_EQ(sheet.GetActiveIndex(), c.page);
                Cancel(sheet);
            }
        });
        EXPECT_EQ(result == IDOK, c.accepted);
        EXPECT_EQ(stayed, !c.accepted);
        EXPECT_EQ(messages.isEmpty(), c.accepted) << messages.join("|").toStdString();
    }
    // The fixture loads the settings once, not per round, so these are the last accepted values of
    // the table: "100" in field 5354 and "5000" in field 5812. The refused rounds in between or
    // after left them alone.
    EXPECT_EQ(g_settings.GridStrongerPixelCount, 100);
    EXPECT_EQ(g_settings.DefaultWmfCY, 5000);
}

// The values used here are ones that OK refuses in FieldLimitsKeepTheUserOnThePage. Leaving by
// Cancel or Escape must not run that check, or a user could not get out of the sheet without first
// mending the field.
TEST_F(Preferences, CancelWithABadValueClosesWithoutAWord) {
    const struct {
        int page, id;
        const char* text;
        bool escape;  // Escape typed in the field, else a click on Cancel
    } cases[] = {{5, 5813, "abc", true}, {5, 5813, "abc", false}, {1, 5354, "0", true}, {1, 5354, "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.escape ? " Escape" : " Cancel"));
        messages.clear();
        const int result = Run([&](CPrefsPropertySheet& sheet) {
            sheet.SetActivePage(c.page);
            Type(*sheet.GetPage(c.page), c.id, QString::fromLatin1(c.text));
            QWidget* field = sheet.GetPage(c.page)->GetDlgItem(c.id);
            if (c.escape) {
                // Escape is sent to the edit field itself, as when the user is still typing. The
                // field must let it through to the sheet for the sheet to close.
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Escape);
            } else {
                Cancel(sheet);
            }
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    }
}

// Walks the Editor page through scheme, single colour, pattern and grid, then checks which
// controls go grey on two other pages, all in one sheet ended with OK.
TEST_F(Preferences, EditorSchemesColoursAndEnabling) {
    Run([&](CPrefsPropertySheet& sheet) {
        sheet.SetActivePage(1);
        CPropPageEditor& ed = sheet.m_pageEditor;
        Choose(ed, 5772, 5);  // Dark
        // A scheme fills both colour buttons at once. 0x22 is 34 and 0x55 is 85, the grey levels
        // looked for in the preview below.
        EXPECT_EQ(ed.m_btnTransparentColor1.GetColor(), 0x222222u);
        EXPECT_EQ(ed.m_btnTransparentColor2.GetColor(), 0x555555u);
        // The checkerboard starts with the first colour at the corner. With cells of 4 pixels, x 0
        // to 3 show 34 and x 4 begins the neighbouring cell with 85.
        EXPECT_EQ(ed.m_bmpPreview.pixel(0, 0), qRgb(34, 34, 34));
        EXPECT_EQ(ed.m_bmpPreview.pixel(4, 0), qRgb(85, 85, 85)) << "Tiny: cells of 4 pixels";
        Choose(ed, 5772, 6);  // a separator snaps back
        EXPECT_EQ(qobject_cast<QComboBox*>(Item(ed, 5772))->currentIndex(), 5);
        // Acts as a colour picked in the button's popup. One colour changed by hand no longer
        // matches the Dark scheme, so the list moves to row 0, while the second colour stays
        // 0x555555 and is stored so.
        ed.m_btnTransparentColor1.OnPopupSelEndOk(0x0000FF);
        EXPECT_EQ(qobject_cast<QComboBox*>(Item(ed, 5772))->currentIndex(), 0) << "Custom";
        Choose(ed, 5774, 0);  // solid
        // Colour values keep red in the lowest byte, so 0x0000FF is pure red, which qRgb writes as
        // (255, 0, 0).
        EXPECT_EQ(ed.m_bmpPreview.pixel(40, 40), qRgb(255, 0, 0));
        Click(Item(ed, 5353));
        // These depend on the check box 5353, just switched off.
        for (int id : {5354, 5696, 5707}) EXPECT_FALSE(Item(ed, id)->isEnabled()) << id;

        sheet.SetActivePage(6);
        Click(Item(sheet.m_pageTemporary, 5787));
        for (int id : {5657, 5244, 5325, 5324, 5696, 5721, 5703})
            EXPECT_FALSE(Item(sheet.m_pageTemporary, id)->isEnabled()) << id;
        sheet.SetActivePage(7);
        // No click is needed first: proxy authentication is off in the freshly loaded settings, so
        // its fields are grey from the start.
        for (int id : {5953, 5786, 5954, 5508}) EXPECT_FALSE(Item(sheet.m_pageInternet, id)->isEnabled()) << id;
        Ok(sheet);
    });
    EXPECT_EQ(g_settings.TransparencyColorSheme, 0);
    EXPECT_EQ(g_settings.TransparentColor1, 0x0000FFu);
    EXPECT_EQ(g_settings.TransparentColor2, 0x555555u);
    EXPECT_EQ(g_settings.TransparencyStyle, 0);
    EXPECT_EQ(g_settings.GridStrongerLine, 0);
    EXPECT_EQ(g_settings.UseTempFiles, 0);
    // Nothing was changed on the bands, the labels or the size of the preview space, so just the
    // views and the colour bar are redrawn.
    EXPECT_EQ(target.calls, QStringList({"views", "colorbar"}));
    EXPECT_EQ(g_clrTransparentColor1, 0x0000FFu) << "patterns rebuilt";
}

// The scheme list's two separator rows are drawn as a grey line across the row's middle.
TEST_F(Preferences, SchemeListDrawsItsSeparatorRows) {
    Run([&](CPrefsPropertySheet& sheet) {
        sheet.SetActivePage(1);
        auto* list = qobject_cast<QComboBox*>(Item(sheet.m_pageEditor, 5772));
        ASSERT_NE(list, nullptr);
        list->showPopup();
        QAbstractItemView* rows = list->view();
        // The popup appears through the event loop, so it must be waited for before its rows are
        // measured and its picture taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows->isVisible(); }));
        const QImage shown = rows->viewport()->grab().toImage();
        // An unset QRect has a bottom of -1, so this proves that row 6, the lower separator, has a
        // place in the popup.
        ASSERT_GE(rows->visualRect(list->model()->index(6, 0)).bottom(), 0);
        for (const int row : {1, 6}) {
            const QRect r = rows->visualRect(list->model()->index(row, 0));
            // Integer halving: a row with top 20 and height 17 has its line at y 28.
            const int middle = r.top() + r.height() / 2;
            EXPECT_EQ(shown.pixel(r.center().x(), middle), qRgb(96, 96, 96)) << row;
            // The line is inset: one pixel from the left edge, the middle of the row still has the
            // same colour as its top corner, that is, the background.
            EXPECT_EQ(shown.pixel(r.left() + 1, middle), shown.pixel(r.left() + 1, r.top())) << row << " line starts 2 in";
        }
        list->hidePopup();
        Cancel(sheet);
    });
}

// Builds a cache folder with files in and around the sub-folders that count, plus two links
// leading outside, and checks what one emptying removes and what it leaves.
TEST(PreviewCache, DeleteFilesEmptiesOnlyTheCacheSubfoldersNeverThroughLinks) {
    orvtest::TempDir dir;
    const fs::path root = dir / "cache", outside = dir / "outside";
    // Creates the parent folders and a one-byte file. The temporary stream is closed at the end of
    // its statement, so the file is complete before the emptying starts.
    auto touch = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    };
    // The first four lie in sub-folders that are emptied: "A", "0", "@" and "Z". The others stay:
    // a file directly in the root, one a level too deep, one in lower case "a", and one in ":",
    // the character right after "9".
    for (const char* f : {"A/one.tmp", "0/two.tmp", "@/three.tmp", "Z/four.tmp", "keep.tmp", "A/deep/five.tmp",
                          "a/lower.tmp", ":/colon.tmp"})
        touch(root / f);
    touch(outside / "victim.tmp");
    // "B" has a name that would be emptied, but is a link to a folder outside. Following it would
    // delete victim.tmp there.
    fs::create_directory_symlink(outside, root / "B");
    fs::create_directories(root / "C");
    // The second kind of link: a real sub-folder with a link to a single outside file in it.
    fs::create_symlink(outside / "victim.tmp", root / "C" / "link.tmp");

    // Exactly the four files checked below are counted, so neither link adds to the number.
    EXPECT_EQ(EmptyTempPreviewFolder(apptest::Q(root)).deleted, 4);
    for (const char* gone : {"A/one.tmp", "0/two.tmp", "@/three.tmp", "Z/four.tmp"})
        EXPECT_FALSE(fs::exists(root / gone)) << gone;
    for (const char* kept : {"keep.tmp", "A/deep/five.tmp", "a/lower.tmp", ":/colon.tmp"})
        EXPECT_TRUE(fs::exists(root / kept)) << kept;
    EXPECT_TRUE(fs::exists(outside / "victim.tmp"));
    // Emptied, not removed: the sub-folder itself stays.
    EXPECT_TRUE(fs::is_directory(root / "A"));
}

// Delete Files says how many files went, and names the first one it could not delete with why
// (an ordinary user, one sub-folder that takes no change).
TEST_F(Preferences, DeleteFilesSaysWhatItDeletedAndWhatItCouldNot) {
    orvtest::TempDir dir;
    const fs::path root = dir / "cache";
    for (const char* f : {"A/one.tmp", "B/two.tmp"}) {
        fs::create_directories((root / f).parent_path());
        std::ofstream(root / f) << "x";
    }
    // The folders above the files are opened to everybody, so that the ordinary user can reach
    // both sub-folders and the outcome depends on the sub-folders alone.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(root, fs::perms::all);
    fs::permissions(root / "A", fs::perms::all);
    // Removing a file needs write permission on its folder, not on the file. In "B" others may
    // list and enter but not write, so two.tmp can be seen but not deleted, while "A" allows both.
    fs::permissions(root / "B", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const QString saved = g_strPreviewTempDir;
    // Ends in a slash like the data folder. The old value is put back as soon as the sheet has
    // closed.
    g_strPreviewTempDir = apptest::Q(root) + "/";
    Run([&](CPrefsPropertySheet& sheet) {
        sheet.SetActivePage(6);
        // In force until the end of this lambda, so it covers the deletion, while the folders
        // above were made with the test's own rights.
        FilesAsNobody nobody;
        Click(Item(sheet.m_pageTemporary, 5244));  // Delete Files...
        Cancel(sheet);
    });
    g_strPreviewTempDir = saved;
    // The first box comes before the deletion and gets the fixture's default Yes; the second is
    // the report. The whole list is printed on failure, since a count alone would not say which
    // box was missing.
    ASSERT_EQ(messages.size(), 2) << messages.join(" / ").toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("Files deleted from the Temporary Preview folder: 1.\nFiles that could not be "
                                          "deleted: 1; the first is \"%1\": Permission denied.")
                               .arg(apptest::Q(root / "B" / "two.tmp")));
    EXPECT_FALSE(fs::exists(root / "A" / "one.tmp"));
    EXPECT_TRUE(fs::exists(root / "B" / "two.tmp"));
}

// Runs the proxy dialog through four pairs of user name and password: either one blank, both with
// spaces around them, and both too long.
TEST_F(Preferences, ProxyQuestionTrimsCutsAndRefusesBlanks) {
    struct Case {
        QString user, password;
        bool accepted;
        // Text number of the refusal, or 0 when no message is expected.
        uint32_t message;
        QString storedUser, storedPassword;
    };
    // Longer than what is kept: of 200 characters the first 127 are stored, for the name and for
    // the password alike.
    const QString longText(200, QLatin1Char('p'));
    const Case cases[] = {
        {"   ", "pw", false, 56063, {}, {}},
        {" bob ", "  ", false, 56064, {}, {}},
        {" bob ", " pw ", true, 0, "bob", "pw"},
        {longText, longText, true, 0, longText.left(127), longText.left(127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // Each round begins with an empty sandbox and reloaded settings; otherwise a name accepted
        // in one round could hide a failure in the next.
        sandbox.Reset();
        LoadSettings(sandbox.Env());
        messages.clear();
        SetModalDialogHook([&](CVtDialog& dlg) {
            EXPECT_EQ(dlg.GetTemplateId(), 1534);
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(5786))->setText(c.user);
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(5508))->setText(c.password);
            Click(dlg.GetDlgItem(IDOK));
        });
        // A refused pair must leave nothing behind: the switch stays 0 and both name and password
        // stay empty. In the second row that holds although the name "bob" was valid by itself.
        EXPECT_EQ(AskProxyAuthentication(nullptr), c.accepted);
        EXPECT_EQ(messages, c.message ? QStringList({AppText(c.message)}) : QStringList());
        EXPECT_EQ(g_settings.UseProxyAuthentication, c.accepted ? 1 : 0);
        EXPECT_EQ(g_settings.ProxyAuthenticationLogin, c.storedUser);
        EXPECT_EQ(GetProxyPassword(), c.storedPassword);
    }
}

// The sheet through the main frame's own command. The sheet reopens on the page of the last OK
// for as long as the process lives: each test starts from the first page and leaves it so.
class PreferencesInFrame : public ::testing::Test {
protected:
    void SetUp() override { CPrefsPropertySheet::s_nLastPrefsPage = 0; }
    void TearDown() override {
        CPrefsPropertySheet::s_nLastPrefsPage = 0;
        // The runners set in these tests refer to locals of the test body, so none may remain once
        // it has returned.
        SetPrefsSheetRunner({});
    }
};

// Edit > Preferences through the main frame's own command: the bands and the text labels change
// at once, and the View menu's toggles still work on them afterwards.
TEST_F(PreferencesInFrame, OkShowsAndHidesTheBandsAndLabelsAtOnce) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    CMyCoolBar* bar = frame.CoolBar();
    ASSERT_NE(bar, nullptr);
    // Opens the sheet by the frame's command 33046 on page 2, lets drive click there and confirms.
    // The runner refers to drive, so it is removed again before this returns.
    const auto preferences = [&](const std::function<void(CPrefsPropertySheet&)>& drive) {
        SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
            sheet.show();
            sheet.SetActivePage(2);
            drive(sheet);
            Click(sheet.GetDlgItem(IDOK));
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        EXPECT_TRUE(frame.RouteCommand(33046));
        SetPrefsSheetRunner({});
    };
    // Collects the codes of the toolbar buttons that show text at this moment, read from the
    // widgets and not from the settings. Actions without a button or with code 0 are passed over.
    const auto labelled = [&] {
        QStringList texts;
        for (QAction* action : frame.MainToolBar()->actions()) {
            auto* button = qobject_cast<QToolButton*>(frame.MainToolBar()->widgetForAction(action));
            if (button && action->property("toolbarCode").toInt() > 0 &&
                button->toolButtonStyle() != Qt::ToolButtonIconOnly)
                texts << QString::number(action->property("toolbarCode").toInt());
        }
        return texts;
    };
    const int bands[] = {kBandMainToolbar, kBandRecentlyUsed, kBandNews};
    for (const int band : bands) ASSERT_TRUE(bar->IsBandVisible(band)) << band;
    // The codes whose table entry has showText set, in toolbar order: the labels expected when
    // text is shown for chosen buttons only. It can be compared with labelled() directly, as both
    // walk the same actions.
    QStringList selective;
    for (QAction* action : frame.MainToolBar()->actions())
        if (const int code = action->property("toolbarCode").toInt(); code > 0 && kMainToolbarButtons[code].showText)
            selective << QString::number(code);
    // Guards the comparisons: two empty lists would be equal and prove nothing.
    ASSERT_FALSE(selective.isEmpty());
    EXPECT_EQ(labelled(), selective);

    // All three bands off, every label on.
    preferences([](CPrefsPropertySheet& sheet) {
        for (const int id : {5003, 5603, 5604, 5750}) Click(sheet.m_pageInterface.GetDlgItem(id));
    });
    for (const int band : bands) EXPECT_FALSE(bar->IsBandVisible(band)) << band;
    const std::vector<int>& codes = frame.MainToolBar()->Buttons();
    // Zeros in the code list are no labelled buttons and are taken off: codes 5, 0, 7 would make 3
    // - 1 = 2 labels.
    EXPECT_EQ(labelled().size(), static_cast<qsizetype>(codes.size() - std::count(codes.begin(), codes.end(), 0)));
    // View > Main Toolbar brings the band and its buttons back.
    EXPECT_TRUE(frame.RouteCommand(33261));
    EXPECT_TRUE(bar->IsBandVisible(kBandMainToolbar));
    EXPECT_TRUE(frame.MainToolBar()->isVisibleTo(bar));
    EXPECT_EQ(g_settings.ShowCoolBarToolbar, 1);

    // The two bands back, and the labels on the right of the chosen buttons only.
    preferences([](CPrefsPropertySheet& sheet) {
        // 5003 is left out on purpose. The View command has already shown the main toolbar again,
        // and as these are toggles another click would hide it.
        for (const int id : {5603, 5604, 5749}) Click(sheet.m_pageInterface.GetDlgItem(id));
    });
    for (const int band : bands) EXPECT_TRUE(bar->IsBandVisible(band)) << band;
    EXPECT_EQ(labelled(), selective);
    EXPECT_EQ(g_settings.CoolBarText, 2);
}

// Settings that readers and the File Browser read where they work take the new value on OK:
// Photo CD size, the thumbnail cache and item-information switches, the overlay of the open
// File Browser windows.
TEST_F(PreferencesInFrame, OkReachesTheCopiesReadWhereUsed) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QDir().mkpath(apptest::Q(box.dir / "browsed"));
    box.File("browsed/a.cur", apptest::AppSandbox::CursorBytes(false));
    ASSERT_NE(box.app->OpenDocumentFile(apptest::Q(box.dir / "browsed")), nullptr);
    // Gathered before the sheet opens, so the same models are looked at afterwards: the new
    // overlay must reach windows that are already open.
    const QList<CExplorerListModel*> models = box.Frame().MdiArea()->findChildren<CExplorerListModel*>();
    ASSERT_FALSE(models.isEmpty());
    // Starting values that differ from the ones expected at the end. Without them the later checks
    // could pass although OK had copied nothing.
    ASSERT_NE(g_settings.IconOverlayType, 0);
    ASSERT_EQ(g_browseSettings.UseTempFiles, 1);
    ASSERT_EQ(g_browseSettings.LibrarianItemInformation, 1);

    SetPrefsSheetRunner([](CPrefsPropertySheet& sheet) {
        sheet.show();
        sheet.SetActivePage(0);  // the General tab, wherever the sheet opened
        Choose(sheet.m_pageGeneral, 5157, 0);  // no overlay
        sheet.SetActivePage(4);
        Click(Item(sheet.m_pageLibrarian, 5440));  // item information off
        sheet.SetActivePage(5);
        Click(Item(sheet.m_pageImage, 5424));  // Photo CD at 1024 x 1536
        sheet.SetActivePage(6);
        Click(Item(sheet.m_pageTemporary, 5787));  // no thumbnail cache
        Click(sheet.GetDlgItem(IDOK));
        const int result = sheet.result();
        sheet.hide();
        return result;
    });
    EXPECT_TRUE(box.Frame().RouteCommand(33046));
    SetPrefsSheetRunner({});
    EXPECT_EQ(g_nPhotoCdSize, 3);
    EXPECT_EQ(g_browseSettings.UseTempFiles, 0);
    EXPECT_EQ(g_browseSettings.LibrarianItemInformation, 0);
    for (CExplorerListModel* model : models) EXPECT_EQ(model->m_nOverlayType, 0);
    box.Stop();
    // These copies are globals of the process, so they are put back by hand for the tests that
    // follow.
    g_nPhotoCdSize = 2;
    g_browseSettings = BrowseSettings();
}

// F2 as the user presses it: the sheet opens wide enough for its eight tabs, each name whole and
// none behind scroll arrows. On the Editor page (Ctrl+PageDown), Tab to the transparency "Style"
// drop-down list: Down and Up move its choice, Alt+Down opens it and Esc closes only the list.
TEST_F(PreferencesInFrame, F2ShowsEveryTabAndTheArrowsWorkADropDownList) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const int styleBefore = g_settings.TransparencyStyle;
    // What the timer's function observes while the sheet is open. The checks come after the sheet
    // has closed, and the -1 and false defaults show which step was not reached.
    struct Seen {
        bool opened = false, tabsInside = false, noArrows = false, popupOpened = false, popupClosedAlone = false;
        QStringList tabs;
        int start = -1, afterDown = -1, afterUp = -1, count = 0;
    } seen;
    // Sends the key to the focused widget when it belongs to the sheet, as a keyboard would, and
    // to the sheet itself otherwise.
    const auto key = [](QWidget* sheet, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == sheet ? focus : sheet, k, mods);
    };
    // F2 opens the sheet in a modal loop of its own, so the code after the key press cannot work
    // it. A timer still fires in that loop and finds the sheet as the active modal widget.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CPrefsPropertySheet*>(QApplication::activeModalWidget());
        // The waits below run the event loop, so the timer can call this again while the first
        // call is still at work. The opened flag turns those calls away.
        if (!sheet || !sheet->isVisible() || seen.opened) return;
        seen.opened = true;
        // Qt reports a focus widget for the active window only, and the steps below depend on it.
        QApplication::setActiveWindow(sheet);
        QTabBar* bar = sheet->GetTabControl()->tabBar();
        seen.tabsInside = bar->count() == 8;
        for (int i = 0; i < bar->count(); ++i) {
            seen.tabs << bar->tabText(i);
            // The tab's rectangle is in the tab bar's coordinates. Its corner is mapped to the
            // sheet and its size kept, so it can be tested against both: cut off by the bar, or
            // outside the sheet.
            const QRect tab(bar->mapTo(sheet, bar->tabRect(i).topLeft()), bar->tabRect(i).size());
            if (!bar->rect().contains(bar->tabRect(i)) || !sheet->rect().contains(tab)) seen.tabsInside = false;
        }
        seen.noArrows = true;
        // A QTabBar that cannot show its tabs uses tool buttons as scroll arrows. They may exist
        // hidden, so visibility is what counts.
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible()) seen.noArrows = false;

        key(sheet, Qt::Key_PageDown, Qt::ControlModifier);  // the Editor page
        auto* style = qobject_cast<QComboBox*>(sheet->m_pageEditor.GetDlgItem(5774));
        if (!style) return static_cast<QDialog*>(sheet)->reject();
        // At most 80 steps, so that a list the Tab key never reaches ends the test instead of
        // looping for good. If the focus is elsewhere afterwards, the sheet is closed and count
        // stays 0, which fails the check on it.
        for (int i = 0; i < 80 && QApplication::focusWidget() != style; ++i) key(sheet, Qt::Key_Tab);
        if (QApplication::focusWidget() != style) return static_cast<QDialog*>(sheet)->reject();
        seen.count = style->count();
        seen.start = style->currentIndex();
        // On the last entry Down would do nothing, so the move starts with Up there and the next
        // key goes the opposite way. With two entries and start 0: Down gives 1, Up gives 0 again.
        key(sheet, seen.start + 1 < seen.count ? Qt::Key_Down : Qt::Key_Up);
        seen.afterDown = style->currentIndex();
        key(sheet, seen.start + 1 < seen.count ? Qt::Key_Up : Qt::Key_Down);
        seen.afterUp = style->currentIndex();
        key(sheet, Qt::Key_Down, Qt::AltModifier);
        seen.popupOpened = QTest::qWaitFor([&] { return style->view()->isVisible(); }, orvtest::kEventWaitMs);
        if (seen.popupOpened) {
            // Sent to the list's view, since the open popup takes the keys. The sheet must still
            // be visible once the list has gone.
            QTest::keyClick(style->view(), Qt::Key_Escape);
            seen.popupClosedAlone = QTest::qWaitFor([&] { return !style->view()->isVisible(); }, orvtest::kEventWaitMs) &&
                                    sheet->isVisible();
        }
        // Now Escape is for the sheet. Should it stay open, reject closes it, as the modal loop
        // would otherwise not end and the test would hang.
        key(sheet, Qt::Key_Escape);
        if (sheet->isVisible()) static_cast<QDialog*>(sheet)->reject();
    });
    poll.start(10);
    QApplication::setActiveWindow(&box.Frame());
    QTest::keyClick(&box.Frame(), Qt::Key_F2);
    // The key posts its command: the sheet comes with the next events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.opened && !QApplication::activeModalWidget(); }, orvtest::kEventWaitMs));
    poll.stop();
    ASSERT_TRUE(seen.opened) << "F2 opened no sheet";
    // The trailing blanks belong to the names as the sheet gives them and are compared too.
    EXPECT_EQ(seen.tabs, QStringList({"General", "Editor", "User Interface ", "File Associations  ", "Librarian",
                                      "Images", "Temporary Files ", "Internet "}));
    EXPECT_TRUE(seen.tabsInside) << "a tab lies outside the sheet";
    EXPECT_TRUE(seen.noArrows) << "the tabs scroll";
    ASSERT_GE(seen.count, 2);
    EXPECT_NE(seen.afterDown, seen.start) << "an arrow did not move the choice";
    EXPECT_EQ(seen.afterUp, seen.start);
    EXPECT_TRUE(seen.popupOpened) << "Alt+Down did not open the list";
    EXPECT_TRUE(seen.popupClosedAlone);
    EXPECT_EQ(g_settings.TransparencyStyle, styleBefore) << "the sheet was cancelled";
}

// Each page of F2's sheet fills the tab control's page area, however wide the row of tabs makes
// it: no band of the sheet's colour between a page and the frame.
TEST_F(PreferencesInFrame, EachPageFillsTheSheet) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QStringList gaps;
    int pages = 0;
    // Set once the sheet has been found, so that timer calls made during processEvents below do
    // not start the walk again.
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CPrefsPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet || !sheet->isVisible() || opened) return;
        opened = true;
        QTabWidget* tabs = sheet->GetTabControl();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the newly shown page get its layout before it is measured.
            QCoreApplication::processEvents();
            QWidget* page = tabs->currentWidget();
            ++pages;
            // geometry() is in the parent's coordinates and rect() starts at 0, 0, so equality
            // means the same size and no offset. A page of 400 by 300 in a parent of 420 by 300
            // would be listed as a gap.
            if (page->geometry() != page->parentWidget()->rect())
                gaps << QStringLiteral("%1: %2x%3 in %4x%5")
                            .arg(tabs->tabText(i))
                            .arg(page->width())
                            .arg(page->height())
                            .arg(page->parentWidget()->width())
                            .arg(page->parentWidget()->height());
        }
        // Ends the modal loop. Until then the wait below cannot finish.
        static_cast<QDialog*>(sheet)->reject();
    });
    poll.start(10);
    QApplication::setActiveWindow(&box.Frame());
    QTest::keyClick(&box.Frame(), Qt::Key_F2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened && !QApplication::activeModalWidget(); }, orvtest::kEventWaitMs));
    poll.stop();
    // Guards the empty list of gaps: it counts only if eight pages were looked at.
    EXPECT_EQ(pages, 8);
    EXPECT_TRUE(gaps.isEmpty()) << gaps.join(" / ").toStdString();
}

// The proxy question after a 407, answered in the real dialog with keys: a blank user name is
// refused and the keyboard comes back to that field; without a secret store the user is told
// that the password lasts for this session only, as Preferences' OK does.
TEST_F(Preferences, ProxyQuestionTakesTypingAfterARefusalAndSaysWhenThePasswordIsNotKept) {
    // Takes away the fixture's hook, so that real message boxes appear and keyboard focus behaves
    // as for a user.
    SetMessageBoxHook({});
    for (const bool storeAnswers : {true, false}) {
        SCOPED_TRACE(storeAnswers ? "secret store" : "no secret store");
        sandbox.Reset();
        sandbox.secrets.available = storeAnswers;
        ResetProxyPassword();
        LoadSettings(sandbox.Env());
        uitest::SeenBox refusal, notice;
        // Queued before the dialog exists; it fires once AskProxyAuthentication runs the dialog's
        // event loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            // Ends a dialog that got stuck, so that the test fails instead of hanging. Tied to
            // dlg, the timer is dropped if the dialog is destroyed earlier.
            QTimer::singleShot(orvtest::kEventWaitMs, dlg, [dlg] { dlg->done(-1); });
            QApplication::setActiveWindow(dlg);
            QApplication::processEvents();
            // Moves from the user name to the password and leaves the name blank, which Return
            // will then have refused.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), "pw");
            // Arranged before Return is pressed: the box is modal, so the key press does not come
            // back until the box has been answered.
            uitest::AnswerNextMessageBox(Qt::Key_Return, &refusal);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            uitest::WaitFor([&] { return refusal.shown && QApplication::focusWidget(); });
            if (QWidget* focus = QApplication::focusWidget()) {
                // Typed into whatever has the focus. If the focus had stayed in the password
                // field, the password would become "pwbob" and the name stay blank, so the checks
                // on both below prove where it went.
                QTest::keyClicks(focus, "bob");
                if (!storeAnswers) uitest::AnswerNextMessageBox(Qt::Key_Return, &notice);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        });
        EXPECT_TRUE(AskProxyAuthentication(nullptr));
        // The text resource has parts divided by "|" and the box shows the last one: "a|b|c" would
        // be compared as "c".
        EXPECT_EQ(refusal.text, AppText(56063).section(QLatin1Char('|'), -1));
        EXPECT_EQ(g_settings.ProxyAuthenticationLogin, "bob");
        EXPECT_EQ(GetProxyPassword(), "pw");
        if (!storeAnswers) EXPECT_EQ(notice.text, AppText(62000).section(QLatin1Char('|'), -1));
    }
}
