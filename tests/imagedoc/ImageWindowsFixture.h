#pragma once
// The program started with its main window shown and active, as the image windows' tests meet
// it, and the pictures they open in it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QSize>
#include <QTest>

#include <string>

#include "../app/AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/core/ImageObject.h"
#include "ui/VtDialog.h"

namespace imagedoctest {

// `image` saved as `name` in the sandbox's folder and opened as a file the user opens: its
// document, null when it was not written or did not open as a picture.
inline CDibDoc* OpenPicture(apptest::AppSandbox& box, const QImage& image, const std::string& name) {
    const QString path = apptest::Q(box.dir / name);
    if (!image.save(path)) return nullptr;
    return dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
}

// A click on the picture, as the user gives its window the focus: the widget that has it.
inline QWidget* ClickPicture(CMainFrame& frame, CDibView* view) {
    QApplication::setActiveWindow(&frame);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageRect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), view);
    return view;
}

// A click on a row of the image window's layers, frames or images.
inline void ClickLayerRow(CDibView* view, int row) {
    auto* bar = dynamic_cast<CDibLayersFrame*>(view->GetParentFrame())->LayersBar();
    QListWidget* list = bar->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    QCoreApplication::processEvents();
}

// A picture of `size` whose pixel (x, y) has the colour colour(x, y).
template <class Colour>
QImage Painted(QSize size, QImage::Format format, Colour colour) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, colour(x, y));
    return image;
}

// A picture whose colours change from each pixel to the next (no area of one colour that the
// work on it passes over quickly), of `alpha` everywhere.
inline QImage Varied(QSize size, QImage::Format format, int alpha = 255) {
    return Painted(size, format, [alpha](int x, int y) { return qRgba(x * 7 & 255, y * 3 & 255, (x ^ y) & 255, alpha); });
}

// Each test starts the program afresh (the image windows' remembered values as a start of the
// program has them), its main window shown and active.
class ShownImageWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ImageGlobals() = {};
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        SetImageDocHooks({});
    }
    CDibDoc* Open(const QImage& image, const std::string& name) { return OpenPicture(box, image, name); }

    apptest::AppSandbox box;
};

// The file of a project of one `width` x `height` image without layers; empty when it cannot be made.
inline QByteArray EmptyProjectBytes(uint32_t width, uint32_t height) {
    ImageObjectFile project;
    project.width = width;
    project.height = height;
    project.images.push_back(std::make_unique<CLayeredImage>());
    project.images[0]->m_nWidth = int32_t(width);
    project.images[0]->m_nHeight = int32_t(height);
    const auto bytes = WriteImageObject(project);
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()))
                 : QByteArray();
}

}  // namespace imagedoctest
