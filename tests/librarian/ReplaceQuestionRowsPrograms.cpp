// The rows of the program files' questions: a program window's Save As onto another file, and the
// compile wizard's package file, asked about on its first page and written at "Go and Compile!".
#include <QApplication>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "library/CursorLibrary.h"
#include "library/ui/PackageCompilerDialog.h"
#include "librarian/ReplaceQuestionTable.h"
#include "platform/QtConvert.h"
#include "platform/ResourceStoreQt.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kSaveAs = 57604, kCompilePackage = 32824;
constexpr int kInformationPage = 1256, kShowText = 5111, kTextBox = 5747, kSaveText = 5621;
constexpr int kPackagePage = 1254, kCompilation = 1260, kNext = 5494, kNameBox = 5328, kLocationBox = 5447;

bool WriteProgram(const QString& path, std::initializer_list<const char*> names) {
    return orv::WriteCursorLibraryDll(orv::QStringToPath(path), orv::GroupPointers(libuitest::Named(names))).ok();
}

void ProgramSaveAs(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(WriteProgram(work + "/tools.dll", {"a", "b"}));
    ASSERT_TRUE(WriteProgram(t.target() = work + "/other.dll", {"x"}));
    ASSERT_NE(t.box.app->OpenDocumentFile(work + "/tools.dll"), nullptr);
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSaveAs));
}

void TypeInto(CVtDialog& d, int id, const QString& text) {
    QWidget* edit = d.GetDlgItem(id);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Cursor Library > Compile from a library window: the package named on the first page, Next on
// the others and "Go and Compile!", the compilation let finish. The first page shown again (after
// a refusal or a question asked again) is cancelled.
void CompilePackage(ReplaceQuestionTable& t, const QString& work) {
    orv::InstallProgramResources();  // the installer the package is made of
    ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"a", "b"})));
    ASSERT_TRUE(WriteProgram(t.target() = work + "/Setup.exe", {"x"}));
    ASSERT_NE(t.OpenLibrary(work + "/lib.cul"), nullptr);
    t.onOtherDialog = [work, firstPage = 0](CVtDialog& d) mutable {
        switch (d.GetTemplateId()) {
            case kPackagePage:
                if (++firstPage > 1) return static_cast<QDialog&>(d).reject();
                TypeInto(d, kNameBox, QStringLiteral("Setup"));
                TypeInto(d, kLocationBox, work);
                break;
            case kCompilation: {
                auto& compilation = static_cast<CDialCompilation&>(d);
                EXPECT_TRUE(QTest::qWaitFor([&] { return compilation.m_bFinished; }, orvtest::kEventWaitMs));
                return d.OnCommand(IDCANCEL, 0, nullptr);
            }
            default: break;
        }
        QTest::mouseClick(d.GetDlgItem(kNext), Qt::LeftButton);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(t.box.Frame(), kCompilePackage));
}

// The wizard's third page: an information text typed and Save... onto the target, in the program's
// save dialog; then the wizard is left.
void CompileSaveText(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"a", "b"})));
    t.target() = work + "/readme.txt";
    orvtest::WriteText(orv::QStringToPath(t.target()), "my precious readme");
    ASSERT_NE(t.OpenLibrary(work + "/lib.cul"), nullptr);
    t.onOtherDialog = [&t, work](CVtDialog& d) {
        switch (d.GetTemplateId()) {
            case kPackagePage:
                TypeInto(d, kNameBox, QStringLiteral("Setup"));
                TypeInto(d, kLocationBox, work);
                break;
            case kInformationPage: {
                if (!d.IsDlgButtonChecked(kShowText))
                    QTest::mouseClick(d.GetDlgItem(kShowText), Qt::LeftButton, {}, QPoint(4, 4));
                QApplication::processEvents();
                QWidget* text = d.GetDlgItem(kTextBox);
                text->setFocus();
                QTest::keyClicks(text, QStringLiteral("the wizard's text"));
                // Save... follows the text on the next pass of the dialog's loop.
                EXPECT_TRUE(QTest::qWaitFor([&] { return d.GetDlgItem(kSaveText)->isEnabled(); }, orvtest::kEventWaitMs));
                apptest::AnswerSaveDialog(t.target());
                QTest::mouseClick(d.GetDlgItem(kSaveText), Qt::LeftButton);
                return d.EndDialog(IDCANCEL);
            }
            default: break;
        }
        QTest::mouseClick(d.GetDlgItem(kNext), Qt::LeftButton);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(t.box.Frame(), kCompilePackage));
}

}  // namespace

std::vector<QuestionRow> ProgramQuestionRows() {
    return {
        {"program Save As", "src/library/ui/FileExeDoc.cpp", false, ProgramSaveAs},
        {"compile package", "src/library/ui/CompileWizard.cpp", false, CompilePackage},
        {"compile Save Text", "src/app/FileDialogs.cpp", false, CompileSaveText},
    };
}
