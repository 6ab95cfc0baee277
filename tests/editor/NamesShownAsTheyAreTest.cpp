// A name the user gave shows as it stands wherever a dialog shows it: an "&" in a file name is
// drawn, not taken for a mnemonic that underlines the next letter.
#include "EditorTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "common/EventWait.h"
#include "ui/VtPropertySheet.h"

namespace {

class NamesShownAsTheyAreTest : public editortest::EditorTest {};

// The text drawn plainly where the label draws its text: black on white, top left, wrapped.
QImage PlainText(const QWidget* label, const QString& text) {
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(label->font());
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(), label->size()), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft, text);
    return image;
}

}  // namespace

// Alt+Enter in a cursor's and in a picture's window: the sheet's "File name:" shows the name.
TEST_F(NamesShownAsTheyAreTest, PropertySheetsShowTheFileNameAsItIs) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = apptest::Q(box.dir / "x & y.png");
    ASSERT_TRUE(picture.save(png));
    const struct {
        QString path;
        QString name;
    } rows[] = {{box.CursorFile("a & |%1 new.cur"), QStringLiteral("a & |%1 new.cur")},
                {png, QStringLiteral("x & y.png")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_NE(box.app->OpenDocumentFile(row.path), nullptr);
        QCoreApplication::processEvents();
        QString shown;
        QImage drawn, plain;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<CVtPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet || !shown.isNull()) return;
            QWidget* label = sheet->GetActivePage() ? sheet->GetActivePage()->GetDlgItem(5328) : nullptr;
            shown = label ? orv::ui::WindowText(label) : QStringLiteral("<no label>");
            if (label) {
                drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
                plain = PlainText(label, row.name);
            }
            static_cast<QDialog*>(sheet)->reject();
        });
        poll.start(10);
        // Alt+Enter where the focus is once the document's window opened.
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return !shown.isNull(); }, orvtest::kEventWaitMs);
        poll.stop();
        EXPECT_EQ(shown, row.name);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn, plain) << "the label draws the name as it stands";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}
