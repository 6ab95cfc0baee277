// Files handed over by a later start while the first start's own windows are up (the splash, the
// File Associations warning, the Welcome page): each opens or is named once those are closed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "common/EventWait.h"
#include "ui/VtDialog.h"

using apptest::AppSandbox;

// A fresh profile (splash, File Associations warning and Welcome page all shown): a later start
// hands over a missing name, a picture, a cut picture and a pipe bearing a picture's name while
// the warning is up; the warning and the Welcome page are closed with Esc. The picture opens and
// each of the others is named in a message box the user sees.
TEST(ShellHeldHandOver, EveryFileHandedOverBehindTheStartsWindowsOpensOrIsNamed) {
    AppSandbox box;
    box.greetUser = true;
    // The real messages and message boxes, as the user meets them.
    SetPrompts(nullptr);
    SetMessageBoxHook({});
    QImage image(12, 9, QImage::Format_RGB888);
    image.fill(Qt::darkBlue);
    const QString good = apptest::Q(box.dir / "a.png");
    ASSERT_TRUE(image.save(good));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    box.File("cut.png", whole.read(30));
    const std::string pipe = (box.dir / "pipe.png").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const QStringList handed = {QStringLiteral("missing.png"), QStringLiteral("a.png"), QStringLiteral("cut.png"),
                                QStringLiteral("pipe.png")};

    QStringList shown;           // templates of the start's dialogs, in the order they came
    QStringList boxes;           // texts of the message boxes
    bool handedOver = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* message = qobject_cast<QMessageBox*>(modal)) {
            if (!message->isVisible()) return;
            boxes << message->text();
            message->accept();
            return;
        }
        auto* dialog = dynamic_cast<CVtDialog*>(modal);
        if (!dialog || !dialog->isVisible()) return;
        shown << QString::number(dialog->GetTemplateId());
        if (dialog->GetTemplateId() != 1384 && dialog->GetTemplateId() != 1392) {
            // Any other dialog tells of a file: its texts are what the user reads.
            QString text = dialog->windowTitle();
            for (const QLabel* label : dialog->findChildren<QLabel*>()) text += QLatin1Char(' ') + label->text();
            for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>()) text += QLatin1Char(' ') + edit->text();
            boxes << text;
        }
        if (dialog->GetTemplateId() == 1384 && !handedOver) {
            handedOver = true;
            EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), handed));
            QCoreApplication::processEvents();
        }
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    });
    watch.start();
    ASSERT_TRUE(box.Start());
    ASSERT_TRUE(handedOver) << shown.join(' ').toStdString();
    EXPECT_TRUE(shown.contains("1392")) << "the Welcome page came: " << shown.join(' ').toStdString();
    const auto named = [&](const QString& name) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const QString& t) { return t.contains(name); });
    };
    (void)QTest::qWaitFor([&] { return named("missing.png") && named("cut.png") && named("pipe.png"); },
                    orvtest::kEventWaitMs);
    watch.stop();
    for (const char* name : {"missing.png", "cut.png", "pipe.png"})
        EXPECT_TRUE(named(QString::fromLatin1(name))) << name << ": " << boxes.join(" / ").toStdString();
    std::vector<QString> images;
    for (CDocument* doc : box.DocsAt(kTplImage)) images.push_back(doc->GetPathName());
    EXPECT_EQ(images, std::vector<QString>{good});
    box.Stop();
}
