// Revert (F12) of each kind of document while another program moves another file of that kind to
// its name under the question: the Yes was about the file the question showed, so the question
// comes again with the file there now. No keeps the edited window; Yes shows the new file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <functional>
#include <vector>

#include "LibraryUiTestSupport.h"
#include "app/CursorFileBytes.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "imagedoc/DibDoc.h"
#include "library/ui/LibraryDialogs.h"

using namespace libuitest;

namespace {

struct DocumentKind {
    const char* name;
    int position;
    // The bytes of a valid file of this kind; `variant` tells the files apart by their size.
    std::function<bool(const QString& path, int variant)> write;
    // What the window shows of it, which tells the variants apart, and that of each variant.
    std::function<int(CDocument&)> shown;
    int shows[3];
};

bool WritePicture(const QString& path, int variant) {
    QImage image(20 + 22 * variant, 20 + 14 * variant, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(100 * variant, 220, 220));
    return image.save(path, "PNG");
}

bool WriteCursor(const QString& path, int variant) {
    QFile f(path);
    const QByteArray bytes = apptest::CursorFileBytes({16 + 16 * variant}, 3 + variant);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool WriteNamedLibrary(const QString& path, int variant) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i <= variant; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), 1 + i));
    return WriteLibrary(path, groups);
}

const DocumentKind kKinds[] = {
    {"pic.png", kTplImage, WritePicture, [](CDocument& d) { return dynamic_cast<CDibDoc&>(d).m_dib.GetWidth(); }, {20, 42, 64}},
    {"arrow.cur", kTplStaticCursor, WriteCursor,
     [](CDocument& d) { return dynamic_cast<CCursorDoc&>(d).GetImage(0)->m_nWidth; }, {16, 32, 48}},
    {"set.cul", kTplCursorLibrary, WriteNamedLibrary,
     [](CDocument& d) { return dynamic_cast<CFileCulView&>(*d.GetFirstView()).List().GetCount(); }, {1, 2, 3}},
};

struct RevertQuestion {
    QString path, size, date;
};

}  // namespace

TEST(RevertAnotherFile, TheQuestionComesAgainForTheFileThereNow) {
    RegisterCursorEditorKinds();
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    SetLibraryPrompts(nullptr);  // the library window's own question
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    for (const DocumentKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString path = apptest::Q(box.dir / kind.name);
        const QString moved1 = path + ".moved1", moved2 = path + ".moved2";
        ASSERT_TRUE(kind.write(path, 0));
        ASSERT_TRUE(kind.write(moved1, 1));
        ASSERT_TRUE(kind.write(moved2, 2));
        CDocument* edited = box.app->OpenDocumentFile(path);
        ASSERT_NE(edited, nullptr);
        ASSERT_EQ(box.PositionOf(edited), kind.position);
        ASSERT_EQ(kind.shown(*edited), kind.shows[0]);
        edited->SetModifiedFlag(true);

        // F12; at the first question another file is moved to the name, as `mv` does; the
        // answers are Yes, then `second`.
        const auto revert = [&](const QString& movedIn, int second, QString& movedSize) {
            std::vector<RevertQuestion> asked;
            SetModalDialogHook([&](CVtDialog& d) {
                if (d.GetTemplateId() != 1503) return static_cast<QDialog&>(d).reject();
                asked.push_back({d.GetDlgItemText(5513), d.GetDlgItemText(5329), d.GetDlgItemText(5331)});
                if (asked.size() == 1) {
                    QString date;
                    FileSizeAndDateLines(movedIn, movedSize, date);
                    std::filesystem::rename(orv::QStringToPath(movedIn), orv::QStringToPath(path));
                }
                QTest::mouseClick(d.GetDlgItem(asked.size() == 1 ? kIdYes : second), Qt::LeftButton);
            });
            CView* view = edited->GetFirstView();
            auto* library = dynamic_cast<CFileCulView*>(view);
            QWidget* target = library ? static_cast<QWidget*>(&library->List()) : view;
            view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
            target->setFocus();
            QTest::keyClick(target, Qt::Key_F12);
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                apptest::FlushDeletes();
            }
            SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
            return asked;
        };

        QString movedSize;
        std::vector<RevertQuestion> asked = revert(moved1, kIdNo, movedSize);
        ASSERT_EQ(asked.size(), 2u) << "asked again about the file moved there";
        EXPECT_EQ(asked[1].path, path);
        EXPECT_NE(asked[1].size, asked[0].size);
        EXPECT_EQ(asked[1].size, movedSize) << "the size of the file there now";
        std::vector<CDocument*> open = box.DocsAt(kind.position);
        ASSERT_EQ(open, std::vector<CDocument*>{edited}) << "No keeps the edited window";
        EXPECT_TRUE(edited->IsModified());
        EXPECT_EQ(edited->GetPathName(), path);
        EXPECT_EQ(kind.shown(*edited), kind.shows[0]);

        asked = revert(moved2, kIdYes, movedSize);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].size, movedSize);
        open = box.DocsAt(kind.position);
        ASSERT_EQ(open.size(), 1u);
        ASSERT_NE(open.front(), edited) << "Yes read the file there now";
        EXPECT_FALSE(open.front()->IsModified());
        EXPECT_EQ(open.front()->GetPathName(), path);
        EXPECT_EQ(kind.shown(*open.front()), kind.shows[2]);
        open.front()->OnCloseDocument();
        apptest::FlushDeletes();
    }
    SetLibraryPrompts(&box.libPrompts);
}
