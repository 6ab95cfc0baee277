// Files handed over by a later start while the first start's own windows are up (the splash, the
// File Associations warning, the Welcome page): each opens or is named once those are closed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "common/EventWait.h"
#include "ui/VtDialog.h"

using apptest::AppSandbox;

namespace {

// The files a later start hands over: a missing name, a picture, a cut picture and a pipe bearing
// a picture's name (the picture opens; each of the others is named).
struct HandedFiles {
    QString good;
    QStringList names;

    explicit HandedFiles(AppSandbox& box) {
        QImage image(12, 9, QImage::Format_RGB888);
        image.fill(Qt::darkBlue);
        good = apptest::Q(box.dir / "a.png");
        EXPECT_TRUE(image.save(good));
        QFile whole(good);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        box.File("cut.png", whole.read(30));
        const std::string pipe = (box.dir / "pipe.png").string();
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        names = {QStringLiteral("missing.png"), QStringLiteral("a.png"), QStringLiteral("cut.png"),
                 QStringLiteral("pipe.png")};
    }
};

// What a dialog of the program shows the user: its title and texts.
QString DialogTexts(QWidget* dialog) {
    QString text = dialog->windowTitle();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) text += QLatin1Char(' ') + label->text();
    for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>()) text += QLatin1Char(' ') + edit->text();
    return text;
}

// A key held down, as the window system tells a busy program of it: the first press, then each
// repeat as a release and a press that bear one time stamp, neither marked as a repeat.
class HeldKey {
public:
    explicit HeldKey(Qt::Key key) : m_key(key) {}
    void Press(QWidget* window) {
        m_time += 700;
        Send(window, QEvent::KeyPress);
    }
    void Repeat(QWidget* window) {
        m_time += 40;
        const QPointer<QWidget> kept = window;
        Send(window, QEvent::KeyRelease);
        if (kept) Send(kept, QEvent::KeyPress);
    }
    void Release(QWidget* window) {
        m_time += 40;
        Send(window, QEvent::KeyRelease);
    }

private:
    void Send(QWidget* window, QEvent::Type type) {
        QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
        const QString text = m_key == Qt::Key_Escape ? QString(QChar(0x1B)) : QString();
        if (type == QEvent::KeyPress) {
            QKeyEvent check(QEvent::ShortcutOverride, m_key, Qt::NoModifier, text);
            check.setTimestamp(m_time);
            check.ignore();
            QApplication::sendEvent(target, &check);
            if (!target) return;
        }
        QKeyEvent event(type, m_key, Qt::NoModifier, text);
        event.setTimestamp(m_time);
        QApplication::sendEvent(target, &event);
    }

    Qt::Key m_key;
    ulong m_time = 5000;
};

// A fresh profile (the start's notices, warning and Welcome page all shown) with the real
// messages and message boxes, as the user meets them.
class ShellHeldHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        box.greetUser = true;
        SetPrompts(nullptr);
        SetMessageBoxHook({});
        ASSERT_FALSE(HasFailure());
    }

    AppSandbox box;
    const HandedFiles files{box};
};

}  // namespace

// A fresh profile (splash, File Associations warning and Welcome page all shown): a later start
// hands over a missing name, a picture, a cut picture and a pipe bearing a picture's name while
// the warning is up; the warning and the Welcome page are closed with Esc. The picture opens and
// each of the others is named in a message box the user sees.
TEST_F(ShellHeldHandOver, EveryFileHandedOverBehindTheStartsWindowsOpensOrIsNamed) {
    const QString good = files.good;
    const QStringList handed = files.names;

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
            boxes << DialogTexts(dialog);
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

// The same start, each window closed by Escape held down a moment (the warning, the Welcome page,
// then each message about a handed-over file): the repeats of the key that closed one window do
// not close the next, so the Welcome page stays and every file is named in a message the user sees.
TEST_F(ShellHeldHandOver, EscapeHeldOnTheStartsWindowsLeavesTheNextWindowsAndMessagesUp) {
    // Repeats each window meets while the key that closed the window before it is still held.
    constexpr int kRepeats = 6;
    HeldKey escape(Qt::Key_Escape);
    QPointer<QWidget> current;  // the window the held key's repeats reach
    bool held = false;
    int repeats = 0;
    bool handedOver = false;
    QStringList shown;           // every window of the start and of the hand-over, in order
    QStringList met;             // texts of every window that told of a file
    QStringList boxes;           // texts of those that stood the repeats
    QStringList closedByRepeats;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        QApplication::setActiveWindow(modal);
        auto* dialog = dynamic_cast<CVtDialog*>(modal);
        const int id = dialog ? dialog->GetTemplateId() : 0;
        auto* message = qobject_cast<QMessageBox*>(modal);
        const QString text = message ? message->text() : id != 1384 && id != 1392 ? DialogTexts(modal) : QString();
        if (modal != current) {
            current = modal;
            repeats = 0;
            shown << (id ? QString::number(id) : modal->windowTitle());
            if (!text.isEmpty()) met << text;
            if (id == 1384 && !handedOver) {
                handedOver = true;
                EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), files.names));
                QCoreApplication::processEvents();
            }
        }
        if (held && repeats < kRepeats) {
            // The key still down: its repeats reach the window now in front.
            ++repeats;
            escape.Repeat(modal);
            if (!current || !current->isVisible() || QApplication::activeModalWidget() != current.data())
                closedByRepeats << shown.last();
            return;
        }
        // The window stood the repeats (or none were due): the user reads it, lets the key go and
        // closes the window with Escape held again.
        if (!text.isEmpty()) boxes << text;
        if (held) escape.Release(modal);
        escape.Press(modal);
        held = true;
    });
    watch.start();
    ASSERT_TRUE(box.Start());
    ASSERT_TRUE(handedOver) << shown.join(' ').toStdString();
    const auto namedIn = [](const QStringList& texts, const QString& name) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(name); });
    };
    const auto named = [&](const QString& name) { return namedIn(boxes, name); };
    // Every file has been told of, and the last window that told of one is gone.
    (void)QTest::qWaitFor(
        [&] {
            return namedIn(met, "missing.png") && namedIn(met, "cut.png") && namedIn(met, "pipe.png") &&
                   (!current || !current->isVisible()) && !QApplication::activeModalWidget();
        },
        orvtest::kEventWaitMs);
    watch.stop();
    if (held) escape.Release(box.app->MainFrame());
    EXPECT_TRUE(closedByRepeats.isEmpty()) << "closed by the repeats of a key pressed in the window before: "
                                           << closedByRepeats.join(' ').toStdString() << " (all: "
                                           << shown.join(' ').toStdString() << ")";
    EXPECT_TRUE(shown.contains("1392")) << "the Welcome page came: " << shown.join(' ').toStdString();
    for (const char* name : {"missing.png", "cut.png", "pipe.png"})
        EXPECT_TRUE(named(QString::fromLatin1(name))) << name << ": " << boxes.join(" / ").toStdString();
    std::vector<QString> images;
    for (CDocument* doc : box.DocsAt(kTplImage)) images.push_back(doc->GetPathName());
    EXPECT_EQ(images, std::vector<QString>{files.good});
    box.Stop();
}
