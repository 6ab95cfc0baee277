/*
 * Runs the librarian's replace, naming, notice and print dialogs without a user: a modal dialog
 * hook presses the buttons from inside DoModal, and a message box hook collects or counts the
 * messages. Each test installs its hooks before the call that opens a dialog and takes them away
 * at the end, since they are shared by the whole process. The same goes for the remembered replace
 * answer and the item information setting, which are put back to their usual values. The files
 * involved are real ones in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>

#include "browse/BrowseSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "common/TestSupport.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianPrinting.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/dialogs/AddToLibrarianDialogs.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "library/ui/IconListBox.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

// The least owner a CExplorerListCtrl can be built with: it names no folder and ignores opened
// items. The print test fills its list directly with FillFromFolder instead.
class CDialogTestOwner : public IExplorerListOwner {
public:
    std::string GetListOwnerFolder() const override { return {}; }
    void OnListItemOpened(const CExplorerElement&) override {}
};

}  // namespace

// The confirmations show the two files' facts; a "to all" answer holds for the next question of
// either kind without a dialog.
TEST(ReplaceDialogs, TextsAndRememberedAnswers) {
    orvtest::TempDir dir;
    const std::string existing = (dir / "old" / "arrow.cur").string(), incoming = (dir / "arrow.cur").string();
    fs::create_directories(dir / "old");
    // The sizes differ, 5 bytes against 1, so that the "5 bytes" expected below can only come from
    // the existing file.
    orvtest::WriteText(existing, "12345");
    orvtest::WriteText(incoming, "1");
    // The folder questions are about folders.
    const std::string existingFolder = (dir / "old" / "sub").string(), incomingFolder = (dir / "sub").string();
    fs::create_directories(existingFolder);
    fs::create_directories(incomingFolder);
    QString folderText, existingText;
    int shown = 0;
    // Only the file question, template 1360, may come while this hook is set. The texts are read
    // before the command, which ends the dialog.
    SetModalDialogHook([&](CVtDialog& d) {
        ++shown;
        EXPECT_EQ(d.GetTemplateId(), 1360);
        folderText = d.GetDlgItemText(5696);
        existingText = d.GetDlgItemText(5707);
        d.OnCommand(kReplaceYesToAll, BN_CLICKED, nullptr);
    });
    // An answer remembered from earlier would suppress the dialog and leave both texts empty.
    g_nReplaceAnswer = 0;
    EXPECT_TRUE(ConfirmFileReplace(QString::fromStdString(incoming), QString::fromStdString(existing)));
    // Answered by the Yes to All given for the file, hence a single dialog for the two calls.
    EXPECT_TRUE(ConfirmFolderReplace(QString::fromStdString(incomingFolder), QString::fromStdString(existingFolder)));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(folderText, QStringLiteral("The folder '%1' already contains a file named 'arrow.cur'.")
                              .arg(QString::fromStdString((dir / "old").string())));
    EXPECT_TRUE(existingText.contains(QStringLiteral("5 bytes"))) << existingText.toStdString();
    EXPECT_TRUE(existingText.contains(QStringLiteral("\nmodified on "))) << existingText.toStdString();

    // A folder question: its own texts; Cancel sets the flag.
    g_nReplaceAnswer = 0;
    QString folderLine;
    // The remembered answer has just been cleared, so the folder question really opens this time,
    // with its own template 1361.
    SetModalDialogHook([&](CVtDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 1361);
        folderLine = d.GetDlgItemText(1080);
        d.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    EXPECT_FALSE(ConfirmFolderReplace(QString::fromStdString(incomingFolder), QString::fromStdString(existingFolder)));
    // The result is just false; this flag is what tells the caller that the question was
    // cancelled.
    EXPECT_TRUE(g_bReplaceCancelled);
    EXPECT_TRUE(folderLine.startsWith(QStringLiteral("Le folder '"))) << folderLine.toStdString();
    SetModalDialogHook({});
    // Both are globals that the next replace question would otherwise start from.
    g_nReplaceAnswer = 0;
    g_bReplaceCancelled = false;
}

TEST(ItemDialogs, NamesStayWithin120AndTheNoticeRemembersItsBox) {
    // One character over the limit. Two outcomes are accepted: the edit cuts the name and OK
    // succeeds with at most 120 characters, or OK is refused with exactly one message.
    CDialAddMediaFile media;
    media.m_strName = QString(121, QLatin1Char('m'));
    int messages = 0;
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });
    SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); });
    // The edit takes no more than 120 characters: a longer name never comes back.
    if (media.DoModal() == IDOK) EXPECT_LE(media.m_strName.size(), 120);
    else EXPECT_EQ(messages, 1);
    // The limit itself is allowed: 120 characters pass and come back uncut.
    CDialAddMediaFile fits;
    fits.m_strName = QString(120, QLatin1Char('m'));
    EXPECT_EQ(fits.DoModal(), IDOK);
    EXPECT_EQ(fits.m_strName.size(), 120);

    SetModalDialogHook([](CVtDialog& d) {
        // The box has to be ticked before OK, as its state is read back through m_bDoNotPrompt
        // after DoModal.
        qobject_cast<QCheckBox*>(d.GetDlgItem(33028))->setChecked(true);
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    CDialDeletedItems notice;
    EXPECT_EQ(notice.DoModal(), IDOK);
    EXPECT_EQ(notice.m_bDoNotPrompt, 1);
    SetModalDialogHook({});
    SetMessageBoxHook({});
}

// Print of folders only with "Print Selected Items": "No item to print."; an empty library: 55522.
TEST(LibrarianPrinting, NothingToPrintIsSaid) {
    orvtest::TempDir dir;
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    // A printable file lies beside the folders but is not selected, so the message must come from
    // the selection and not from an empty folder.
    orvtest::WriteText(dir / "a.cur", "a");
    CDialogTestOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(dir.path().string(), false);
    // Select without Clear adds to the selection, so both folders end up selected.
    for (const char* name : {"one", "two"})
        list.SelectionModel()->select(list.Model()->index(list.FindRowByName(name), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<QString> texts;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return texts.push_back(text), IDOK; });
    SetModalDialogHook([](CVtDialog& d) {
        // Template 1335 is the print options dialog; OK takes it with the choices it opens with.
        EXPECT_EQ(d.GetTemplateId(), 1335);
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_FALSE(PrintLibrarianFolder(list, QString::fromStdString(dir.path().string())));
    // Nothing is added to this box, which makes it the empty library.
    CIconListBox cursors(nullptr, CIconListBox::kOwnerLibrarian);
    EXPECT_FALSE(PrintLibrarianLibrary(cursors));
    SetModalDialogHook({});
    SetMessageBoxHook({});
    // One message for each print call, in call order; the assertion also guards the indexing
    // below.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], QString::fromStdString(orv::LoadString(55618)));
    EXPECT_EQ(texts[1], QString::fromStdString(orv::LoadString(55522)));
}

// While item information is off nothing is written, not even for changed texts.
TEST(ItemPropertySheet, ItemInformationOffWritesNothing) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "a.cur", "a");
    CExplorerElement e;
    SetElementPath(e, (dir / "a.cur").string());
    e.m_nKind = EXPLORER_KIND_FILE;
    g_browseSettings.LibrarianItemInformation = 0;
    // The texts before and after differ in their first field, so with the setting on there would
    // be a change to save.
    ApplyItemTexts({&e}, ItemTexts{}, ItemTexts{"Ann", "", ""});
    // Put back before the check, so the global setting is right again whatever the outcome.
    g_browseSettings.LibrarianItemInformation = 1;
    // The texts of a.cur would go into a_cur.ii beside it, the dot of the name turned into an
    // underscore.
    EXPECT_FALSE(fs::exists(dir / "a_cur.ii"));
}
