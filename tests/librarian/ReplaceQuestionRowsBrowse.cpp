// The File Browser's questions in the table: the archive of Alt+A saved over a file.
#include "librarian/ReplaceQuestionTable.h"

#include <QApplication>
#include <QTest>

#include "app/AppTestSupport.h"
#include "browse/ui/ExplorerView.h"
#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/Document.h"
#include "platform/QtConvert.h"

namespace {

// A File Browser window on `work`, its icon clicked, Alt+A, and the archive's save dialog
// answered with the target, an older archive.
void CreateArchive(ReplaceQuestionTable& t, const QString& work) {
    orvtest::WriteAll(orv::QStringToPath(work + "/one.ico"),
                      cursortest::BuildCurIco(1, {{cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)), 1, 16, 16, 32, 0}}));
    orvtest::WriteText(orv::QStringToPath(t.target() = work + "/Icons.sit"), "an older archive");
    CDocument* doc = t.box.app->OpenDocumentFile(work);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The view's idle steps (the heartbeat's, stopped here) fill its list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->IdleStep();
            return view->List()->FindRowByName("one.ico") >= 0;
        },
        orvtest::kEventWaitMs));
    QAbstractItemView* list = view->List()->CurrentView();
    const QModelIndex icon = view->List()->Model()->index(view->List()->FindRowByName("one.ico"), 0);
    list->scrollTo(icon);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(icon).center());
    apptest::AnswerSaveDialog(t.target());
    libtest::TypeInFrame(t.box.Frame(), Qt::Key_A, Qt::AltModifier);
}

}  // namespace

std::vector<QuestionRow> BrowseQuestionRows() {
    return {{"Create archive", "src/browse/ui/BatchCommands.cpp", false, CreateArchive}};
}
