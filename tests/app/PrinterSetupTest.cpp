// File > Printer Settings is a printer set-up: chosen from the menu bar, it offers the printer,
// the paper size and the orientation with OK and Cancel and no Print; OK stores the choice for
// the prints that follow, Cancel keeps the one before.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "devices/AppPrinter.h"

namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

QAbstractButton* ButtonOf(QDialog* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (Plain(b->text()) == text && b->isVisible()) return b;
    return nullptr;
}

QComboBox* BoxLabelled(QDialog* dialog, const QString& label) {
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (Plain(l->text()) == label) return qobject_cast<QComboBox*>(l->buddy());
    return nullptr;
}

// Chooses File > Printer Settings with the mouse and lets `drive` answer the dialog it opens (the
// dialog is closed with Escape when `drive` leaves it open); false when no dialog came.
bool RunPrinterSettings(CMainFrame& frame, const std::function<void(QDialog*)>& drive) {
    bool came = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || came) return;
        came = true;
        poll.stop();
        QApplication::setActiveWindow(dialog);
        drive(dialog);
        if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(20);
    if (!apptest::ClickMenuCommand(frame, 57606)) return false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return came && !QApplication::activeModalWidget(); }, orvtest::kEventWaitMs));
    return came;
}

TEST(PrinterSetup, ChoosesPaperAndOrientationForLaterPrintsWithoutPrinting) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);

    QStringList buttons;
    ASSERT_TRUE(RunPrinterSettings(frame, [&](QDialog* dialog) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) buttons << Plain(b->text());
        EXPECT_NE(BoxLabelled(dialog, QStringLiteral("Name:")), nullptr) << "the printer is chosen here";
        QComboBox* size = BoxLabelled(dialog, QStringLiteral("Size:"));
        QAbstractButton* landscape = ButtonOf(dialog, QStringLiteral("Landscape"));
        QAbstractButton* ok = ButtonOf(dialog, QStringLiteral("OK"));
        if (!size || !landscape || !ok) {
            ADD_FAILURE() << "no paper size, orientation or OK in the dialog";
            return;
        }
        QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(6, landscape->height() / 2));
        size->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(size, QStringLiteral("A5"));
        EXPECT_EQ(size->currentText(), QStringLiteral("A5"));
        QTest::mouseClick(ok, Qt::LeftButton);
    }));
    EXPECT_FALSE(buttons.contains(QStringLiteral("Print"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel"))) << buttons.join(QLatin1Char(',')).toStdString();

    // Every later print starts from the choice.
    ASSERT_NE(AppPrinter(), nullptr);
    QPrinter later;
    StartFromAppPrinter(later);
    EXPECT_EQ(later.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(later.pageLayout().pageSize().id(), QPageSize::A5);

    // Shown again it holds the choice; a change given up with Escape keeps it.
    ASSERT_TRUE(RunPrinterSettings(frame, [&](QDialog* dialog) {
        QComboBox* size = BoxLabelled(dialog, QStringLiteral("Size:"));
        QAbstractButton* landscape = ButtonOf(dialog, QStringLiteral("Landscape"));
        QAbstractButton* portrait = ButtonOf(dialog, QStringLiteral("Portrait"));
        ASSERT_TRUE(size && landscape && portrait);
        EXPECT_EQ(size->currentText(), QStringLiteral("A5"));
        EXPECT_TRUE(landscape->isChecked());
        QTest::mouseClick(portrait, Qt::LeftButton, {}, QPoint(6, portrait->height() / 2));
        size->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(size, QStringLiteral("Letter"));
        QTest::keyClick(size, Qt::Key_Escape);
    }));
    EXPECT_EQ(AppPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(AppPrinter()->pageLayout().pageSize().id(), QPageSize::A5);
}

}  // namespace
