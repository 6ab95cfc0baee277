// Library > Import keeps the file type chosen in its open dialog for the next import.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"

using namespace libuitest;

namespace {

constexpr int kCmdImportCursors = 32973;

struct RealOpenDialog : apptest::ScriptedPrompts {
    QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter, int* typeIndex) override {
        return CAppPrompts::OpenFiles(title, folder, filter, typeIndex);
    }
};

// The next open dialog: `shown` hears the type it starts on; then the type at `row` (1-based)
// is chosen (`chosen` hears it) and `file` opened, or the dialog is cancelled when `file` is empty.
void AnswerOpenDialog(QString& shown, QString& chosen, int row, const QString& file) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown, &chosen, row, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        shown = dialog->selectedNameFilter();
        if (file.isEmpty()) return dialog->reject();
        const QString entry = dialog->nameFilters().value(row - 1);
        chosen = entry;
        dialog->selectNameFilter(entry);
        emit dialog->filterSelected(entry);
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(file);
        static_cast<QDialog*>(dialog)->accept();  // the Open button
    });
    poll->start(10);
}

}  // namespace

TEST(ImportDialogType, TheChosenTypeIsKept) {
    LibrarySandbox box;
    RealOpenDialog prompts;
    ASSERT_TRUE(box.StartQuiet());
    SetPrompts(&prompts);
    box.Frame().show();
    ASSERT_NE(box.Open(box.Library("lib.cul", Named({"a"}))), nullptr);
    const QString cursor = box.CursorFile("arrow.cur");
    QString first, chosen, second, unused;
    AnswerOpenDialog(first, chosen, 2, cursor);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdImportCursors));
    ASSERT_FALSE(chosen.isEmpty());
    ASSERT_NE(chosen, first);
    AnswerOpenDialog(second, unused, 0, QString());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdImportCursors));
    EXPECT_EQ(second, chosen);
    SetPrompts(&box.prompts);
}
