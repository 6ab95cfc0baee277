// The open dialog of File > Open made as small as it goes keeps its labels whole, the folder box of
// "Look in" at its own minimum and the name of every type the user picks in "Files of type".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include "common/EventWait.h"
#include "AppTestSupport.h"

namespace {

// The width of the text part of a combo box.
int TextWidth(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

TEST(OpenDialogSize, SmallestOpenDialogKeepsLookInAndFilesOfTypeWhole) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);

    bool came = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || came) return;
        came = true;
        poll.stop();
        // The user makes the window as small as it lets itself be made.
        dialog->resize(1, 1);
        QApplication::processEvents();
        EXPECT_EQ(dialog->size(), dialog->minimumSize());
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(dialog) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << "\"" << label->text().toStdString() << "\" is cut off";
        }
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(lookIn && types);
        EXPECT_GE(lookIn->width(), lookIn->minimumSizeHint().width()) << "the folder box shrank to its icon";
        ASSERT_GT(types->count(), 1);
        for (int i = 0; i < types->count(); ++i) {
            types->setFocus(Qt::TabFocusReason);
            while (types->currentIndex() != i) QTest::keyClick(types, types->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
            QApplication::processEvents();
            const QString name = types->currentText().section(QStringLiteral(" ("), 0, 0);
            EXPECT_GE(TextWidth(types), types->fontMetrics().horizontalAdvance(name))
                << "\"" << name.toStdString() << "\" is cut off";
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(20);
    ASSERT_TRUE(apptest::ClickMenuCommand(frame, 57601));
    EXPECT_TRUE(QTest::qWaitFor([&] { return came && !QApplication::activeModalWidget(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(came);
}

}  // namespace
