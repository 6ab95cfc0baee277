#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDockWidget>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "ImageWindowsFixture.h"
#include "LoadErrorAnswer.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DragOutline.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/ImageObjectLayersBar.h"
#include "imagedoc/ImageObjectView.h"
#include "imagedoc/ImageViewMath.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "ui/DragRecord.h"
#include "ui/MessageBox.h"

using apptest::AnswerSaveDialog;
using apptest::AppSandbox;
using apptest::ChooseMenuCommand;
using apptest::MenuAction;

namespace {

constexpr int kObjTestNewProject = 33346, kObjTestPaste = 57637, kObjTestSave = 57603, kObjTestSaveAs = 57604;

class ImageObjectDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        GetImageDocHooks().saveAsDialog = [this](QString& path, int&, const QString& caption, const QString&) {
            asked << "saveas:" + caption;
            if (saveAnswers.isEmpty()) return false;
            path = saveAnswers.takeFirst();
            return true;
        };
        GetImageDocHooks().loadError = [this](QString& path) {
            asked << "loaderror:" + path;
            if (retryAnswers.isEmpty()) return false;
            path = retryAnswers.takeFirst();
            return true;
        };
    }
    void TearDown() override {
        box.Stop();
        SetImageDocHooks({});
    }
    QString Path(const std::string& name) { return apptest::Q(box.dir / name); }

    // File > New > Image Project through the main frame, without the dialog.
    CImageObjectDoc* NewProject(int width, int height, bool transparent, uint32_t colour = 0x0000FF) {
        g_settings.NewPicWidth = width;
        g_settings.NewPicHeight = height;
        g_settings.NewPicTransparentBackground = transparent ? 1 : 0;
        g_settings.NewPicBackgroundColor = colour;
        const size_t before = box.DocsAt(kTplImageProject).size();
        if (!box.Frame().RouteCommand(kObjTestNewProject)) return nullptr;
        const auto docs = box.DocsAt(kTplImageProject);
        return docs.size() == before + 1 ? dynamic_cast<CImageObjectDoc*>(docs.back()) : nullptr;
    }
    static CImageObjectView* ViewOf(CDocument* doc) {
        return doc ? dynamic_cast<CImageObjectView*>(doc->GetFirstView()) : nullptr;
    }
    // A picture on the clipboard in the program's own 32-bit format.
    static void PutDib32OnClipboard(int width, int height, QRgb colour) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const PackedDib dib = orv::ui::QImageToDib(image, true);
        auto* data = new QMimeData;
        data->setData(g_cfDib32, QByteArray(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size())));
        QGuiApplication::clipboard()->setMimeData(data);
    }

    AppSandbox box;
    QStringList asked;
    QStringList saveAnswers;
    QStringList retryAnswers;
};

std::vector<std::string> LayerNames(const CLayeredImage& image) {
    std::vector<std::string> names;
    for (const auto& layer : image.m_layers) names.push_back(layer->m_strName);
    return names;
}

}  // namespace

// A new opaque project gets a Background layer; a pasted picture becomes a centred layer above
// it, shown in the composite; its eye box hides it; Save As .vio writes a file that reads back
// into the same model and writes the same bytes again.
TEST_F(ImageObjectDocumentTest, NewProjectPasteHideSaveAndReread) {
    CImageObjectDoc* doc = NewProject(64, 48, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetTitle().startsWith("Image"));
    const int number = doc->GetTitle().mid(5).toInt();
    EXPECT_GE(number, 1);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(doc->GetLayerCount(0), 1);
    EXPECT_EQ(doc->GetLayer(0, 0)->m_strName, "Background");
    EXPECT_EQ(doc->m_dib.GetWidth(), 64);
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3) & 0xFFFFFFu, 0x0000FFu);
    CImageObjectView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CImageObjectFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CImageObjectLayersBar* bar = frame->LayersBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(view->CurrentLayerIndex(), 0);

    // Editing commands are off; reading ones work on the composite.
    EXPECT_FALSE(view->IsCommandEnabled(32863)) << "Crop";
    EXPECT_FALSE(view->IsCommandEnabled(57643)) << "Undo";
    EXPECT_FALSE(view->IsCommandEnabled(32864)) << "Resize";
    EXPECT_FALSE(view->IsCommandEnabled(33350)) << "Delete Layer with one layer";
    EXPECT_TRUE(view->IsCommandEnabled(32833)) << "Copy";

    // The list moves to the right of the view and back.
    auto* row = qobject_cast<QBoxLayout*>(bar->parentWidget()->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->indexOf(bar), g_settings.PosDibLayersBar == 0 ? 0 : 1);
    EXPECT_TRUE(box.Frame().RouteCommand(32866));
    EXPECT_EQ(row->indexOf(bar), 1);
    EXPECT_EQ(g_settings.PosDibLayersBar, 1);
    EXPECT_TRUE(box.Frame().RouteCommand(32865));
    EXPECT_EQ(row->indexOf(bar), 0);

    PutDib32OnClipboard(10, 8, qRgba(0, 255, 0, 255));
    EXPECT_TRUE(view->IsCommandEnabled(kObjTestPaste));
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestPaste));
    ASSERT_EQ(doc->GetLayerCount(0), 2);
    const CImageLayer* pasted = doc->GetLayer(0, 1);
    EXPECT_EQ(pasted->m_strName, "Layer 1");
    EXPECT_EQ(pasted->m_rcBounds[0], 27);
    EXPECT_EQ(pasted->m_rcBounds[1], 20);
    EXPECT_EQ(view->CurrentLayerIndex(), 1);
    EXPECT_EQ(bar->CurrentRow(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_dib.GetPixel(30, 24) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_TRUE(view->IsCommandEnabled(33350));

    // A picture file dropped on the view becomes a layer too, once the drop has ended; a file
    // that does not read is reported.
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 255, 255));
        const QString png = Path("drop.png");
        ASSERT_TRUE(picture.save(png));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(box.File("notes.txt"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        asked.clear();
        QApplication::sendEvent(view, &drop);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the adding, queued by the drop
        ASSERT_EQ(doc->GetLayerCount(0), 3);
        EXPECT_EQ(asked, QStringList{"loaderror:" + Path("notes.txt")});
        EXPECT_EQ(doc->m_dib.GetPixel(32, 24) & 0xFFFFFFu, 0xFF0000u);
        ASSERT_TRUE(view->DeleteCurrentLayer(false));
        EXPECT_EQ(view->CurrentLayerIndex(), 1);
    }

    // The eye box of the top row hides the pasted layer.
    const QRect row0 = bar->List()->visualRect(bar->List()->model()->index(0, 0));
    QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, QPoint(row0.x() + 10, row0.center().y()));
    EXPECT_FALSE(doc->GetLayer(0, 1)->m_bVisible);
    EXPECT_EQ(doc->m_dib.GetPixel(30, 24) & 0xFFFFFFu, 0x0000FFu);

    const QString vio = Path("project.vio");
    saveAnswers = {vio};
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSaveAs));
    EXPECT_EQ(doc->GetPathName(), vio);
    EXPECT_FALSE(doc->IsModified());
    QFile f(vio);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ImageObjectFile back;
    ASSERT_TRUE(ReadImageObject(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())), back));
    ASSERT_EQ(back.images.size(), 1u);
    const CLayeredImage& image = *back.images[0];
    EXPECT_EQ(image.m_nWidth, 64);
    EXPECT_EQ(image.m_nHeight, 48);
    EXPECT_EQ(LayerNames(image), (std::vector<std::string>{"Background", "Layer 1"}));
    for (int i = 0; i < 2; ++i) {
        const CImageLayer& a = *doc->GetLayer(0, i);
        const CImageLayer& b = *image.m_layers[static_cast<size_t>(i)];
        EXPECT_EQ(a.m_bVisible, b.m_bVisible) << i;
        EXPECT_EQ(a.m_pixels, b.m_pixels) << i;
        EXPECT_EQ(std::vector<int>(a.m_rcBounds, a.m_rcBounds + 4), std::vector<int>(b.m_rcBounds, b.m_rcBounds + 4)) << i;
    }
    const auto again = WriteImageObject(back);
    ASSERT_TRUE(again);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(again->data()), static_cast<qsizetype>(again->size())), bytes);

    // A file that does not read asks for another; the project file given there opens, unmodified.
    const QString bad = box.File("bad.vio", bytes.left(bytes.size() - 1));
    retryAnswers = {vio};
    asked.clear();
    auto* reopened = dynamic_cast<CImageObjectDoc*>(box.app->OpenDocumentFile(bad));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(asked, QStringList{"loaderror:" + bad});
    EXPECT_FALSE(reopened->IsModified());
    ASSERT_EQ(reopened->GetLayerCount(0), 2);
    EXPECT_FALSE(reopened->GetLayer(0, 1)->m_bVisible);
    EXPECT_TRUE(reopened->GetLayer(0, 1)->m_dib) << "the hidden layer's row shows its picture";
    EXPECT_EQ(reopened->m_dib.GetPixel(30, 24), doc->m_dib.GetPixel(30, 24));
    EXPECT_EQ(box.app->OpenDocumentFile(box.File("worse.vio", "x")), nullptr) << "cancelled";

    // The next project counts on.
    CImageObjectDoc* second = NewProject(16, 16, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTitle(), QString("Image%1").arg(number + 1));
    EXPECT_EQ(second->GetLayer(0, 0)->m_strName, "Layer 1");
}

// Save As PNG writes the composite and leaves the project's name and modified mark; Save on a
// path of another kind asks for a name instead of writing a project there.
TEST_F(ImageObjectDocumentTest, ExportKeepsTheProject) {
    CImageObjectDoc* doc = NewProject(20, 20, true);
    ASSERT_NE(doc, nullptr);
    CImageObjectView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    PutDib32OnClipboard(4, 4, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestPaste));
    // The transparent single layer takes the pasted pixels at its top-left corner.
    ASSERT_EQ(doc->GetLayerCount(0), 1);
    EXPECT_EQ(doc->GetLayer(0, 0)->m_rcBounds[0], 0);
    PutDib32OnClipboard(6, 6, qRgba(0, 0, 255, 128));
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestPaste));
    ASSERT_EQ(doc->GetLayerCount(0), 2);
    const QString vio = Path("keep.vio");
    saveAnswers = {vio};
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSaveAs));
    ASSERT_TRUE(view->ReplaceLayerPixels(doc->GetLayer(0, 0)->m_dib));
    EXPECT_TRUE(doc->IsModified());

    const QString png = Path("flat.png");
    saveAnswers = {png};
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSaveAs));
    EXPECT_EQ(doc->GetPathName(), vio);
    EXPECT_TRUE(doc->IsModified());
    CDIB written;
    written.LoadFromFile(orv::ToStdString(png));
    ASSERT_FALSE(written.IsEmpty());
    ASSERT_EQ(written.GetWidth(), 20);
    for (QPoint p : {QPoint(1, 1), QPoint(10, 10), QPoint(18, 18)})
        EXPECT_EQ(written.GetPixel(p.x(), p.y()), doc->m_dib.GetPixel(p.x(), p.y())) << p.x();

    // A write that fails says so and keeps the name and the modified mark.
    box.prompts.messages.clear();
    saveAnswers = {Path("missing/folder/p.vio")};
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSaveAs));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith("Error while saving")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(doc->GetPathName(), vio);
    EXPECT_TRUE(doc->IsModified());

    asked.clear();
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSave));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(doc->IsModified());

    doc->SetPathName(png);
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(box.Frame().RouteCommand(kObjTestSave));
    EXPECT_EQ(asked.size(), 1) << "Save on a picture's path asks for a name";
    CDIB still;
    still.LoadFromFile(orv::ToStdString(png));
    EXPECT_EQ(still.GetWidth(), 20);
    EXPECT_TRUE(doc->IsModified());
}

// The project's own menu and the real save dialog: the dialog offers the project first and a
// typed "p.vio" stays a project with its layers; a typed picture name exports the composite and
// keeps the project's name and modified mark; F3 cannot turn the project into a flat picture.
TEST_F(ImageObjectDocumentTest, SaveAsThroughTheMenuAndTheRealDialog) {
    GetImageDocHooks().saveAsDialog = nullptr;
    CImageObjectDoc* doc = NewProject(24, 24, false);
    ASSERT_NE(doc, nullptr);
    CMainFrame& frame = box.Frame();
    for (const QRgb colour : {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 255)}) {
        PutDib32OnClipboard(4, 4, colour);
        ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestPaste));
    }
    ASSERT_EQ(doc->GetLayerCount(0), 3);
    QAction* addToLibrarian = MenuAction(frame, 32770);
    ASSERT_NE(addToLibrarian, nullptr);
    EXPECT_FALSE(addToLibrarian->isEnabled());
    EXPECT_TRUE(MenuAction(frame, 33350) && MenuAction(frame, 33350)->isEnabled()) << "Delete Layer";

    QStringList filters;
    const QString vio = Path("p.vio");
    AnswerSaveDialog(vio, 0, &filters);
    ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestSaveAs));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters[0].contains("*.vio")) << filters[0].toStdString();
    EXPECT_EQ(doc->GetPathName(), vio);
    EXPECT_FALSE(doc->IsModified());
    CImageObjectDoc reread;
    ASSERT_TRUE(reread.ReadImageObjectFile(vio));
    EXPECT_EQ(reread.GetLayerCount(0), 3);

    struct Export {
        const char* typed;
        int row;
        const char* written;
    };
    for (const Export& e : {Export{"flat.png", 0, "flat.png"}, Export{"shot", 4, "shot.png"}}) {
        doc->SetModifiedFlag(true);
        AnswerSaveDialog(Path(e.typed), e.row);
        ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestSaveAs)) << e.typed;
        QImage written(Path(e.written));
        EXPECT_EQ(written.width(), 24) << e.typed;
        EXPECT_EQ(doc->GetPathName(), vio) << e.typed;
        EXPECT_TRUE(doc->IsModified()) << e.typed;
    }
    // F3 (disabled) leaves the project alone; Ctrl+S writes it again.
    QTest::keyClick(&frame, Qt::Key_F3);
    EXPECT_EQ(doc->GetPathName(), vio);
    ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestSave));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(reread.ReadImageObjectFile(vio));
    EXPECT_EQ(reread.GetLayerCount(0), 3);
}

// Save, Save All and Close -> Yes on a new project write a project through the real dialog; a
// close whose save only exported a picture keeps the window open.
TEST_F(ImageObjectDocumentTest, NewProjectSavesAsAProject) {
    GetImageDocHooks().saveAsDialog = nullptr;
    CMainFrame& frame = box.Frame();
    auto modifiedProject = [&] {
        CImageObjectDoc* doc = NewProject(16, 16, false);
        if (!doc) return doc;
        PutDib32OnClipboard(4, 4, qRgba(255, 0, 0, 255));
        frame.RouteCommand(kObjTestPaste);
        return doc->GetLayerCount(0) == 2 && doc->IsModified() ? doc : nullptr;
    };
    auto layersIn = [](const QString& path) {
        CImageObjectDoc reread;
        return reread.ReadImageObjectFile(path) ? reread.GetLayerCount(0) : -1;
    };

    // A picture exported through Save As does not make the next project's Save an export.
    CImageObjectDoc* exported = modifiedProject();
    ASSERT_NE(exported, nullptr);
    AnswerSaveDialog(Path("export"), 4);
    ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestSaveAs));
    ASSERT_TRUE(QFileInfo::exists(Path("export.png")));
    ViewOf(exported)->GetParentFrame()->close();  // No to saving it
    apptest::FlushDeletes();

    CImageObjectDoc* saved = modifiedProject();
    ASSERT_NE(saved, nullptr);
    AnswerSaveDialog(Path("typed"));
    ASSERT_TRUE(ChooseMenuCommand(frame, kObjTestSave));
    EXPECT_EQ(saved->GetPathName(), Path("typed.vio"));
    EXPECT_EQ(layersIn(Path("typed.vio")), 2);
    EXPECT_FALSE(QFileInfo::exists(Path("typed.png")));

    CImageObjectDoc* all = modifiedProject();
    ASSERT_NE(all, nullptr);
    AnswerSaveDialog(Path("all"));
    ASSERT_TRUE(ChooseMenuCommand(frame, 32917));
    EXPECT_EQ(all->GetPathName(), Path("all.vio"));
    EXPECT_EQ(layersIn(Path("all.vio")), 2);
    EXPECT_FALSE(all->IsModified());

    CImageObjectDoc* closing = modifiedProject();
    ASSERT_NE(closing, nullptr);
    const size_t open = box.DocsAt(kTplImageProject).size();
    box.prompts.saveAnswer = kIdYes;
    AnswerSaveDialog(Path("picture.png"));
    ViewOf(closing)->GetParentFrame()->close();
    apptest::FlushDeletes();
    ASSERT_EQ(box.DocsAt(kTplImageProject).size(), open) << "an export does not save the project";
    EXPECT_TRUE(closing->IsModified());
    EXPECT_TRUE(QFileInfo::exists(Path("picture.png")));
    AnswerSaveDialog(Path("closed"));
    ViewOf(closing)->GetParentFrame()->close();
    apptest::FlushDeletes();
    EXPECT_EQ(box.DocsAt(kTplImageProject).size(), open - 1);
    EXPECT_EQ(layersIn(Path("closed.vio")), 2);
}

// Moving, duplicating and deleting layers keep the list, the current layer and the model in step.
TEST_F(ImageObjectDocumentTest, LayerOperations) {
    CImageObjectDoc* doc = NewProject(32, 32, false);
    ASSERT_NE(doc, nullptr);
    CImageObjectView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    CLayeredImage* image = doc->GetImage(0);
    for (int i = 0; i < 3; ++i) {
        CDIB dib;
        dib.Attach(CreateDib(8, 8, 32));
        FillDib32(dib.m_hDIB, 0x00FF00u, 100);
        ASSERT_TRUE(view->AddDibAsLayer(dib));
    }
    ASSERT_EQ(LayerNames(*image), (std::vector<std::string>{"Background", "Layer 1", "Layer 2", "Layer 3"}));

    struct Move {
        int from, to, landed;
    };
    for (const Move& m : {Move{0, 3, 2}, Move{2, 0, 0}, Move{3, 1, 1}, Move{1, 4, 3}}) {
        const std::string moved = image->m_layers[static_cast<size_t>(m.from)]->m_strName;
        ASSERT_TRUE(view->MoveLayer(m.from, m.to));
        EXPECT_EQ(image->m_layers[static_cast<size_t>(m.landed)]->m_strName, moved) << m.from << "->" << m.to;
        EXPECT_EQ(view->CurrentLayerIndex(), m.landed);
        EXPECT_EQ(view->GetLayersListBox()->CurrentRow(), 4 - m.landed - 1);
    }
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(view->MoveLayer(2, 2));
    EXPECT_FALSE(view->MoveLayer(2, 3)) << "just above itself";
    EXPECT_FALSE(view->MoveLayer(0, 5));
    EXPECT_FALSE(doc->IsModified());

    const int source = 1;
    const std::string name = image->m_layers[source]->m_strName;
    ASSERT_TRUE(view->DuplicateLayer(source, 2));
    ASSERT_TRUE(view->DuplicateLayer(source, 3));
    EXPECT_EQ(image->m_layers[2]->m_strName, name + " copy");
    EXPECT_EQ(image->m_layers[3]->m_strName, name + " copy 2");
    EXPECT_EQ(MakeLayerCopyName(*image, "Nothing"), "Nothing copy");

    // Delete asks; No keeps the layer, Yes removes the top one and selects the new top row.
    view->FillLayersList(0);
    view->SyncCurrentLayer();
    ASSERT_EQ(view->CurrentLayerIndex(), 5);
    box.prompts.messages.clear();
    QTest::keyClick(view->GetLayersListBox()->List(), Qt::Key_Delete);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith("Delete the layer")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(doc->GetLayerCount(0), 6);
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return 6; });
    QTest::keyClick(view->GetLayersListBox()->List(), Qt::Key_Delete);
    EXPECT_EQ(doc->GetLayerCount(0), 5);
    EXPECT_EQ(view->GetLayersListBox()->CurrentRow(), 0);
    EXPECT_EQ(view->CurrentLayerIndex(), 4);

    // A row dragged onto another takes its place.
    QListView* list = view->GetLayersListBox()->List();
    const std::string bottom = image->m_layers[0]->m_strName;
    const QPoint from = list->visualRect(list->model()->index(4, 0)).center();
    const QPoint to = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(image->m_layers[3]->m_strName, bottom);
    EXPECT_EQ(view->GetLayersListBox()->CurrentRow(), 1);

    // With Ctrl the dragged row is copied there instead: the top layer's copy goes in above the
    // fourth row's layer (index 1), so that it shows as the fourth row.
    const std::string top = image->m_layers[4]->m_strName;
    const QPoint topRow = list->visualRect(list->model()->index(0, 0)).center();
    const QPoint fourthRow = list->visualRect(list->model()->index(3, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, topRow);
    QTest::mouseMove(list->viewport(), fourthRow);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::ControlModifier, fourthRow);
    ASSERT_EQ(doc->GetLayerCount(0), 6);
    EXPECT_EQ(image->m_layers[5]->m_strName, top);
    EXPECT_EQ(image->m_layers[2]->m_strName, top + " copy");
    EXPECT_EQ(view->CurrentLayerIndex(), 2);
    EXPECT_EQ(view->GetLayersListBox()->CurrentRow(), 3);
}

// A project opens at the fit lowered to the zoom table, also below 100 where the image view
// stays at 100.
TEST(ImageObjectZoomTest, FirstZoomFollowsTheFit) {
    struct Case {
        QSize image;
        int lowest, zoom;
    };
    for (const Case& c : {Case{{1000, 800}, 0, 50}, Case{{10, 10}, 0, 1600}, Case{{1000, 800}, 100, 100},
                          Case{{100000, 100}, 0, 25}, Case{{700, 400}, 0, 66}})
        EXPECT_EQ(imagedoc::InitialZoom(c.image, QSize(500, 400), c.lowest), c.zoom) << c.image.width();
}

namespace {

CDragOutlineWnd* VisibleOutline() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* outline = dynamic_cast<CDragOutlineWnd*>(w); outline && outline->isVisible()) return outline;
    return nullptr;
}

QPoint RowCentre(QListView* list, int row) { return list->visualRect(list->model()->index(row, 0)).center(); }

}  // namespace

// Rows dragged through the real widgets of two project windows side by side: into the other
// window a row is always copied; within a window Ctrl copies; a short move only selects; a drop
// outside every list changes nothing. The drag shows an outline window and an insertion mark.
TEST_F(ImageObjectDocumentTest, RowDragsBetweenProjectWindows) {
    // Within the offscreen screen, where the window under a point can be found.
    box.Frame().setGeometry(0, 0, 780, 580);
    for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>()) dock->hide();
    box.Frame().show();
    CImageObjectDoc* docA = NewProject(32, 32, false);
    CImageObjectDoc* docB = NewProject(16, 16, true);
    ASSERT_TRUE(docA && docB);
    CImageObjectView* viewA = ViewOf(docA);
    CImageObjectView* viewB = ViewOf(docB);
    for (uint32_t colour : {0x00FF00u, 0x0000FFu}) {
        CDIB dib;
        dib.Attach(CreateDib(8, 8, 32));
        FillDib32(dib.m_hDIB, colour, 100);
        ASSERT_TRUE(viewA->AddDibAsLayer(dib));
    }
    docA->SetModifiedFlag(false);
    docB->SetModifiedFlag(false);
    for (auto [view, x] : {std::pair{viewA, 0}, std::pair{viewB, 390}}) {
        view->GetParentFrame()->showNormal();
        view->GetParentFrame()->setGeometry(x, 0, 380, 450);
    }
    QCoreApplication::processEvents();
    QListView* listA = viewA->GetLayersListBox()->List();
    QListView* listB = viewB->GetLayersListBox()->List();
    QWidget* port = listA->viewport();

    // The identify answers of the view and the list (also asked through their children).
    EXPECT_EQ(IdentifyWidget(viewA, VTM_IDENTIFYIMAGEVIEW), DropAnswer::kImageView);
    EXPECT_EQ(IdentifyWidget(listB->viewport(), VTM_IDENTIFYLAYERSLIST), DropAnswer::kLayersList);
    EXPECT_EQ(IdentifyWidget(viewA, VTM_IDENTIFYLAYERSLIST), 0u);
    EXPECT_EQ(IdentifyWidget(listA, VTM_IDENTIFYIMAGEVIEW), 0u);

    // A press that moves less than 5 pixels selects the row and drags nothing.
    const QPoint layer1 = RowCentre(listA, 1);
    QTest::mousePress(port, Qt::LeftButton, {}, layer1);
    QTest::mouseMove(port, layer1 + QPoint(4, 4));
    EXPECT_EQ(g_dragRecord.nDragState, 1);
    EXPECT_EQ(VisibleOutline(), nullptr);
    QTest::mouseRelease(port, Qt::LeftButton, {}, layer1 + QPoint(4, 4));
    EXPECT_EQ(g_dragRecord.nDragState, 0);
    EXPECT_EQ(viewA->CurrentLayerIndex(), 1);
    EXPECT_FALSE(docA->IsModified());

    // Layer 1 dragged onto the other window's only row: the mark shows above that row, the
    // outline follows the pointer; the drop puts a copy on top there and leaves the source.
    QTest::mousePress(port, Qt::LeftButton, {}, layer1);
    QTest::mouseMove(port, layer1 + QPoint(0, 8));
    EXPECT_EQ(g_dragRecord.nDragState, 2);
    CDragOutlineWnd* outline = VisibleOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->width(), listA->visualRect(listA->model()->index(1, 0)).width() + 2);
    const QPoint onB = listB->viewport()->mapToGlobal(RowCentre(listB, 0));
    QTest::mouseMove(port, port->mapFromGlobal(onB));
    EXPECT_TRUE(outline->geometry().contains(onB)) << "the outline moved with the pointer";
    auto* markedB = dynamic_cast<CImageObjectLayersList*>(listB);
    ASSERT_NE(markedB, nullptr);
    EXPECT_EQ(markedB->MarkRow(), 0);
    EXPECT_TRUE(g_dragRecord.bDragCopy) << "into another window a drag copies";
    QTest::mouseRelease(port, Qt::LeftButton, {}, port->mapFromGlobal(onB));
    EXPECT_EQ(VisibleOutline(), nullptr);
    EXPECT_EQ(markedB->MarkRow(), -1);
    EXPECT_EQ(g_dragRecord.nDragState, 0);
    ASSERT_EQ(LayerNames(*docB->GetImage(0)), (std::vector<std::string>{"Layer 1", "Layer 1 copy"}));
    EXPECT_EQ(LayerNames(*docA->GetImage(0)), (std::vector<std::string>{"Background", "Layer 1", "Layer 2"}));
    EXPECT_FALSE(docA->IsModified());
    EXPECT_TRUE(docB->IsModified());
    EXPECT_EQ(viewB->GetLayersListBox()->CurrentRow(), 0);
    // The green layer was centred in 32 x 32 (12 to 19): in 16 x 16 its corner shows.
    EXPECT_EQ(docB->m_dib.GetPixel(14, 14) & 0xFFFFFFu, 0x00FF00u);

    // Within the window Ctrl copies: the Background's copy goes on top.
    const QPoint background = RowCentre(listA, 2), topRow = RowCentre(listA, 0) - QPoint(0, 10);
    QTest::mousePress(port, Qt::LeftButton, {}, background);
    QTest::mouseMove(port, background - QPoint(0, 20));
    QTest::mouseMove(port, topRow, 0);
    EXPECT_EQ(dynamic_cast<CImageObjectLayersList*>(listA)->MarkRow(), 0);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, topRow);
    EXPECT_EQ(LayerNames(*docA->GetImage(0)),
              (std::vector<std::string>{"Background", "Layer 1", "Layer 2", "Background copy"}));
    EXPECT_EQ(viewA->GetLayersListBox()->CurrentRow(), 0);
    EXPECT_TRUE(docA->IsModified());

    // Released where no layers list is: nothing changes.
    docA->SetModifiedFlag(false);
    const QPoint row1 = RowCentre(listA, 1);
    QTest::mousePress(port, Qt::LeftButton, {}, row1);
    QTest::mouseMove(port, row1 + QPoint(0, 10));
    const QPoint outside = port->mapFromGlobal(box.Frame().mapToGlobal(QPoint(775, 575)));
    QTest::mouseMove(port, outside);
    QTest::mouseRelease(port, Qt::LeftButton, {}, outside);
    EXPECT_EQ(docA->GetLayerCount(0), 4);
    EXPECT_FALSE(docA->IsModified());

    // A picture file of the program's file lists dropped on the list becomes a layer.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 255));
    const QString png = Path("dragged.png");
    ASSERT_TRUE(picture.save(png));
    g_dragRecord.strDropFilePath = png;
    CDropTarget* target = DropTargetOf(listB->viewport());
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->ReceiveDrop());
    EXPECT_EQ(docB->GetLayerCount(0), 3);
    g_dragRecord.strDropFilePath = Path("missing.png");
    EXPECT_FALSE(target->ReceiveDrop());
    EXPECT_EQ(docB->GetLayerCount(0), 3);
    g_dragRecord.ResetHandOver();

    // So does one dropped from the desktop.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(listB->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(listB->viewport(), &drop);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the adding, queued by the drop
    EXPECT_EQ(docB->GetLayerCount(0), 4);

    // Space in the list hands the keyboard to the view (the view's own Space would zoom to 100).
    const int zoom = viewA->Zoom();
    ASSERT_NE(zoom, 100);
    QTest::keyClick(listA, Qt::Key_Space);
    EXPECT_EQ(viewA->Zoom(), zoom);
    EXPECT_EQ(QApplication::focusWidget(), viewA);
}

// Held near the bottom edge of a layers list during a drag, the list scrolls on its timer; away
// from the edges it stays.
TEST_F(ImageObjectDocumentTest, RowDragScrollsTheListAtItsEdge) {
    box.Frame().setGeometry(0, 0, 780, 580);
    for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>()) dock->hide();
    box.Frame().show();
    CImageObjectDoc* doc = NewProject(16, 16, false);
    ASSERT_NE(doc, nullptr);
    CImageObjectView* view = ViewOf(doc);
    for (int i = 0; i < 12; ++i) {
        CDIB dib;
        dib.Attach(CreateDib(8, 8, 32));
        FillDib32(dib.m_hDIB, 0x00FF00u, 100);
        ASSERT_TRUE(view->AddDibAsLayer(dib));
    }
    view->GetParentFrame()->showNormal();
    view->GetParentFrame()->setGeometry(0, 0, 380, 260);
    QCoreApplication::processEvents();
    QListView* list = view->GetLayersListBox()->List();
    QWidget* port = list->viewport();
    list->scrollToTop();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const QPoint start = RowCentre(list, 0);
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, start + QPoint(0, 30));
    QTest::qWait(250);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "away from the edges";
    QTest::mouseMove(port, QPoint(start.x(), port->height() - 3));
    // A row at each tick of the drag timer (100 ms); a loaded machine may run it late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->value() >= 2; }, orvtest::kEventWaitMs));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(start.x(), port->height() - 3));
    EXPECT_EQ(g_dragRecord.nDragState, 0);
}

// Retry in the Load Error dialog with another project: the window names the project it read and
// Save writes that one. It has no layers: a pasted picture gives it its size, and the title and
// the scroll range follow.
TEST_F(ImageObjectDocumentTest, RetryWithAnotherProjectSavesThatProject) {
    GetImageDocHooks().loadError = nullptr;
    const QByteArray bytes = imagedoctest::EmptyProjectBytes(10, 8);
    ASSERT_FALSE(bytes.isEmpty());
    const QString good = box.File("good.vio", bytes);
    const QString bad = box.File("bad.vio", "not a project");

    imagedoctest::RetryLoadWith(good);
    auto* doc = dynamic_cast<CImageObjectDoc*>(box.app->OpenDocumentFile(bad));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), good);
    EXPECT_EQ(g_astrRecentlyUsed.value(0), good);
    ASSERT_EQ(doc->GetLayerCount(0), 0);

    PutDib32OnClipboard(600, 400, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(ChooseMenuCommand(box.Frame(), kObjTestPaste));
    ASSERT_EQ(doc->GetLayerCount(0), 1);
    CImageObjectView* view = ViewOf(doc);
    const QString title = view->GetParentFrame()->windowTitle();
    EXPECT_TRUE(title.startsWith("good.vio - 600x400")) << title.toStdString();
    const QSize shown = view->Geometry().DisplayedSize();
    int range = 0;
    for (QScrollBar* bar : view->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal) range = bar->maximum() + bar->pageStep();
    EXPECT_EQ(range, shown.width()) << "the scroll range spans the pasted picture";

    ASSERT_TRUE(ChooseMenuCommand(box.Frame(), kObjTestSave));
    EXPECT_FALSE(doc->IsModified());
    CImageObjectDoc reread;
    ASSERT_TRUE(reread.ReadImageObjectFile(good));
    EXPECT_EQ(reread.GetLayerCount(0), 1);
    QFile left(bad);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), "not a project");
}

// A foreign 32-bit block whose header claims more pixels than it holds is refused as the cursor
// editor refuses it: with a word and no layer; a picture offered beside it is pasted instead.
TEST_F(ImageObjectDocumentTest, PasteRefusesABadDib32Block) {
    CImageObjectDoc* doc = NewProject(64, 48, false);
    ASSERT_NE(doc, nullptr);
    QByteArray block(40 + 64, '\0');
    const auto put32 = [&block](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2048);
    put32(8, 2048);
    block[12] = 1;   // planes
    block[14] = 32;  // bits per pixel
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture ? "with a picture beside it" : "alone");
        auto* data = new QMimeData;
        data->setData(g_cfDib32, block);
        QImage picture(5, 4, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 255, 0, 255));
        if (withPicture) data->setImageData(picture);
        QGuiApplication::clipboard()->setMimeData(data);
        box.prompts.messages.clear();
        ASSERT_TRUE(ChooseMenuCommand(box.Frame(), kObjTestPaste));
        if (!withPicture) {
            EXPECT_EQ(doc->GetLayerCount(0), 1) << "no blank layer";
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(box.prompts.messages.size(), 1);
        } else {
            ASSERT_EQ(doc->GetLayerCount(0), 2);
            const CImageLayer* pasted = doc->GetLayer(0, 1);
            EXPECT_EQ(pasted->m_rcBounds[2] - pasted->m_rcBounds[0] + 1, 5);
            EXPECT_TRUE(box.prompts.messages.isEmpty());
        }
    }
}
