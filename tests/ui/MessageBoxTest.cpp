// Message boxes: which text, icon and buttons are shown and what the functions return, through
// the answer hook (no window opens); the two message dialogs; the framework's exchange messages.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "UiTestSupport.h"
#include "common/TestSupport.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/MessageDialogs.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

struct Shown {
    QString text;
    uint32_t style = 0;
    int count = 0;
};

// Runs the message functions without a window: the hook records what would be shown and returns
// `answer` as the button pressed. Tests set `answer` before a call and read `shown` after it.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            shown.text = text;
            shown.style = style;
            ++shown.count;
            return answer;
        });
        // Fixed texts for a few ids, so the tests do not depend on the real table; other ids get
        // no override.
        orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
            if (id == 55057)
                return std::string("Unable to save as Macintosh Cursor Library format|The library holds no cursor.");
            if (id == 90001) return std::string("|after");
            if (id == 90002) return std::string("a|b|c");
            if (id == 90003) return std::string("no title");
            return std::nullopt;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and is global, so it must be gone before the
        // fixture is destroyed.
        SetMessageBoxHook({});
        orv::SetStringOverride({});
    }
    Shown shown;
    int answer = IDOK;
};

}  // namespace

TEST_F(MessageBoxes, FlagsChooseKindAndResult) {
    // `flags` is what the caller asks for, `style` what reaches the box. With Yes and No alone the
    // icon becomes the question mark whatever was asked. With OK alone a question mark or no icon
    // becomes the asterisk. The other combinations pass unchanged.
    struct Case {
        uint32_t flags;
        int answer;
        uint32_t style;
        int result;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDYES, MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION, IDNO, MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_ICONHAND, IDYES, MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, IDNO, MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_ICONQUESTION, IDOK, MB_OK | MB_ICONASTERISK, IDOK},
        {MB_OK, IDOK, MB_OK | MB_ICONASTERISK, IDOK},
        {MB_ICONHAND, IDOK, MB_OK | MB_ICONHAND, IDOK},
        {MB_ICONEXCLAMATION, IDOK, MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_ICONASTERISK, IDOK, MB_OK | MB_ICONASTERISK, IDOK},
        {MB_OKCANCEL | MB_ICONHAND, IDCANCEL, MB_OKCANCEL | MB_ICONHAND, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        EXPECT_EQ(AppMessageBox("Body", c.flags), c.result) << std::hex << c.flags;
        EXPECT_EQ(shown.style, c.style) << std::hex << c.flags;
        EXPECT_EQ(shown.text, "Body");
    }
}

TEST_F(MessageBoxes, StringIdDropsTheTitle) {
    answer = IDYES;
    EXPECT_EQ(AppMessageBoxId(55057, MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(shown.text, "The library holds no cursor.");
    answer = IDNO;
    EXPECT_EQ(AppMessageBoxId(55057, 0x24), IDNO);
    // The hook still answers IDNO here, but a box with only an OK button returns IDOK whatever the
    // answer.
    EXPECT_EQ(AppMessageBoxId(99999999, MB_ICONHAND), IDOK);
    EXPECT_EQ(shown.text, "") << "a missing string shows an empty box";
}

TEST_F(MessageBoxes, KindsAndTheirResults) {
    // The results are the function's own numbers and not button ids: 1 for OK or Yes, 2 for No.
    // Kind 7 is treated like kind 2.
    struct Case {
        int kind;
        int answer;
        uint32_t style;
        int result;
    } cases[] = {
        {0, IDOK, MB_OK | MB_ICONHAND, 1},          {1, IDYES, MB_YESNO | MB_ICONQUESTION, 1},
        {1, IDNO, MB_YESNO | MB_ICONQUESTION, 2},   {2, IDOK, MB_OK | MB_ICONASTERISK, 1},
        {3, IDOK, MB_OK | MB_ICONEXCLAMATION, 1},   {7, IDOK, MB_OK | MB_ICONASTERISK, 1},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        EXPECT_EQ(ShowMessage("text", c.kind), c.result) << c.kind;
        EXPECT_EQ(shown.style, c.style) << c.kind;
    }
    // `answer` is still IDOK from the last case, and the table text loses its title here as well.
    EXPECT_EQ(ShowMessageId(55057, 3), 1);
    EXPECT_EQ(shown.text, "The library holds no cursor.");
}

// The first bar of a table text ends its title; a text given whole (its names filled in) is
// shown whole.
TEST_F(MessageBoxes, OnlyTheFirstBarOfATableTextEndsItsTitle) {
    // An empty title is dropped with its bar ("|after" gives "after"), a second bar stays in the
    // text, and a text without a bar is shown whole.
    const std::pair<uint32_t, const char*> table[] = {{90001, "after"}, {90002, "b|c"}, {90003, "no title"}};
    for (const auto& [id, text] : table) {
        ShowMessageId(id, 2);
        EXPECT_EQ(shown.text, text) << id;
        AppMessageBoxId(id, MB_YESNO);
        EXPECT_EQ(shown.text, text) << id;
    }
    // A file name may itself hold a bar, so cutting here would lose part of it. The first text
    // also has characters outside Latin, which must arrive unchanged.
    for (const char* whole : {"Save \"Прог & 程序 | p.dll\" ?", "|x", "a|b"}) {
        ShowMessage(QString::fromUtf8(whole), 2);
        EXPECT_EQ(shown.text, QString::fromUtf8(whole));
        AppMessageBox(QString::fromUtf8(whole), MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(shown.text, QString::fromUtf8(whole));
    }
}

TEST_F(MessageBoxes, ExchangeRefusesBadNumbersAndLongTexts) {
    using namespace orv::ui;
    uitest::RecordingDialog dlg(DialogTemplate{4006, "Exchange", 100, 60, {EditText(10, 5, 5, 60, 12)}});
    dlg.Create();
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(10));

    int value = 7;
    // The flag gives the direction: false copies the variable into the control, true reads the
    // control back into the variable.
    CDataExchange load(&dlg, false);
    DDX_Text(&load, 10, value);
    EXPECT_EQ(edit->text(), "7");

    // Blanks around a number and a minus sign are accepted; letters, trailing characters and an
    // empty field are refused. `value` counts only where `ok` is true.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{" 42 ", true, 42}, {"-3", true, -3}, {"abc", false, 0}, {"12x", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        edit->setText(c.text);
        // Cleared for each case, so a message left from the one before cannot pass for this one.
        shown = {};
        CDataExchange save(&dlg, true);
        // A start value that no case expects, so a variable left unwritten is noticed.
        int v = -100;
        DDX_Text(&save, 10, v);
        EXPECT_EQ(!save.m_bFailed, c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.value);
        else EXPECT_EQ(shown.text, "Please enter an integer.") << c.text;
    }

    edit->setText("500");
    // 500 is a good integer, so DDX_Text accepts it and the failure comes from the range check.
    // The order matters: DDV_MinMaxInt gets the value DDX_Text has just read.
    CDataExchange range(&dlg, true);
    int v = 0;
    DDX_Text(&range, 10, v);
    DDV_MinMaxInt(&range, v, 1, 128);
    EXPECT_TRUE(range.m_bFailed);
    EXPECT_EQ(shown.text, "Please enter an integer between 1 and 128.");

    QString text = "abcdef";
    // While loading, DDV_MaxChars refuses nothing: it sets the limit on the edit field, even
    // though the six letters are already over it.
    CDataExchange limit(&dlg, false);
    DDX_Text(&limit, 10, text);
    DDV_MaxChars(&limit, text, 4);
    EXPECT_EQ(edit->maxLength(), 4);
    // Raised so the field can hold six characters; with the limit of 4 still set, setText would
    // cut the text and the check on saving could not fail.
    edit->setMaxLength(100);
    edit->setText("abcdef");
    CDataExchange tooLong(&dlg, true);
    DDX_Text(&tooLong, 10, text);
    DDV_MaxChars(&tooLong, text, 4);
    EXPECT_TRUE(tooLong.m_bFailed);
    EXPECT_EQ(shown.text, "Please enter no more than 4 characters.");
}

TEST(MessageDialogs, TitleInBoldAboveTheTextAndButtonsAtTheBottom) {
    CVtYesNoMessageDialog dlg;
    // Create moves the part before the first bar into m_strTitle and leaves the rest in m_strText.
    dlg.m_strText = "Overwrite?|The file exists. Do you want to replace it with the new one?";
    dlg.Create();
    EXPECT_EQ(dlg.m_strTitle, "Overwrite?");
    EXPECT_EQ(dlg.m_strText, "The file exists. Do you want to replace it with the new one?");
    EXPECT_EQ(dlg.windowTitle(), AppTitle());
    // The template size is in dialog units and has to be turned into pixels before it is compared
    // with the real height.
    const QRect templateRect = orv::ui::MapDialogRect(QRect(0, 0, 320, 70));
    EXPECT_GE(dlg.height(), templateRect.height()) << "never shorter than the template";
    QWidget* yes = dlg.GetDlgItem(IDOK);
    QWidget* no = dlg.GetDlgItem(IDCANCEL);
    ASSERT_TRUE(yes && no);
    // The division followed by * 2 rounds down to an even number: heights of 150 and 151 both give
    // 116 - 1 = 115. With 32 pixels of height the button ends 3 or 4 pixels above the bottom.
    EXPECT_EQ(yes->y(), (dlg.height() - 34) / 2 * 2 - 1);
    EXPECT_EQ(yes->height(), 32);
    EXPECT_EQ(no->y(), yes->y());
    EXPECT_GT(dlg.TextRect().top(), dlg.TitleRect().top());

    // A longer text makes the dialog taller.
    CVtOkMessageDialog longer;
    // There is no bar in this text, so the title stays empty and the extra height comes from the
    // wrapped text alone.
    longer.m_strText = QString("word ").repeated(200);
    longer.Create();
    EXPECT_GT(longer.height(), templateRect.height());
    EXPECT_TRUE(longer.m_strTitle.isEmpty());
}

// The title is split off once: a reload or a second showing keeps a '|' of the text itself.
TEST(MessageDialogs, ReloadKeepsTheTextWhole) {
    CVtOkMessageDialog dlg;
    dlg.m_strText = "Pattern|Use a|b to match either";
    dlg.Create();
    // UpdateData and the second Create both load the text again. Another split would leave "Use a"
    // as the title and "b to match either" as the text.
    dlg.UpdateData(false);
    dlg.DestroyWindow();
    dlg.Create();
    EXPECT_EQ(dlg.m_strTitle, "Pattern");
    EXPECT_EQ(dlg.m_strText, "Use a|b to match either");
}

TEST(MessageDialogs, ButtonsEndWithOkAndCancel) {
    CVtYesNoMessageDialog dlg;
    dlg.m_strText = "Question";
    dlg.Create();
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDCANCEL))->click();
    EXPECT_EQ(dlg.result(), IDCANCEL);
    // The same object is created a second time, which also shows that the earlier IDCANCEL does
    // not stay as the result.
    dlg.DestroyWindow();
    dlg.Create();
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDOK))->click();
    EXPECT_EQ(dlg.result(), IDOK);
}

// A save through a symbolic link that the disk refuses: the message names the link, as the user
// named the file, and still says why (the file size limit stands in for a full disk); a link to
// nothing the same.
TEST_F(MessageBoxes, ASaveThroughALinkSaysWhyItFailed) {
    orvtest::TempDir dir;
    std::filesystem::create_directory(dir / "disk");
    orvtest::WriteText(dir / "disk/real.cur", "old");
    std::filesystem::create_symlink(dir / "disk/real.cur", dir / "xfs.cur");
    // The target of this link is never created, so the save starts from a link without a file
    // behind it.
    std::filesystem::create_symlink(dir / "disk/gone.cur", dir / "dangling.cur");
    for (const char* name : {"xfs.cur", "dangling.cur"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path link = dir / name;
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error the code can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        rlimit limit = old;
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 5000 bytes against a limit of 1000, so the write cannot complete.
        const std::vector<uint8_t> big(5000, 'n');
        const bool saved = orv::WriteFileAtomically(link, big);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        // Checked only after the limit and the signal handler are back, because a failed ASSERT
        // leaves the test at once and would take both along.
        ASSERT_FALSE(saved);
        // The caller passes only the sentence with the link's name; the reason looked for below
        // has to be added from the save that has just failed.
        AfxMessageBox(QStringLiteral("Unable to save the document \"%1\".").arg(QString::fromStdString(link.string())),
                      MB_ICONHAND);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("File too large"))) << shown.text.toStdString();
    }
}
