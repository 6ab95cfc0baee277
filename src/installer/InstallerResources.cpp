/*
 * Serves the installer's texts from two compiled-in files, creates its fonts and draws its
 * picture. The tables are filled on the first lookup at the latest and live in function-local
 * statics for the rest of the run. Localized strings take the language from the shared installer
 * state, while dialog texts take it from the suffix of the dialog's name and fall back to the
 * English dialog.
 */
#include "installer/InstallerResources.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "installer/InstallerApp.h"
#include "installer/core/InstallerLanguage.h"
#include "platform/core/StringTable.h"

// Q_INIT_RESOURCE declares a function and must be expanded outside any namespace, so it has this
// wrapper at file scope.
static void InitResourceData() { Q_INIT_RESOURCE(installer); }

namespace {

QHash<int, QString>& Strings() {
    static QHash<int, QString> strings;
    return strings;
}

// Key: dialog name + '\t' + control key.
QHash<QString, QString>& DialogTexts() {
    static QHash<QString, QString> texts;
    return texts;
}

QByteArray ReadResource(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void InitInstallerResources() {
    static bool done = false;
    if (done) return;
    done = true;
    InitResourceData();
    const QByteArray strings = ReadResource(":/stowline/strings.txt");
    for (const auto& [id, text] : orv::ParseStringTableText(std::string_view(strings.constData(), strings.size())))
        Strings().insert(static_cast<int>(id), QString::fromStdString(text));
    const QByteArray dialogs = ReadResource(":/stowline/dialogs.txt");
    for (const QByteArray& line : dialogs.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.split('\t');
        // A usable line has exactly three tab-separated fields: dialog, key and text. Others are
        // skipped, and a backslash followed by n in the text becomes a line break.
        if (fields.size() != 3) continue;
        QString text = QString::fromUtf8(fields[2]);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        DialogTexts().insert(QString::fromUtf8(fields[0]) + QLatin1Char('\t') + QString::fromUtf8(fields[1]), text);
    }
}

QString LoadInstallerString(int id) {
    InitInstallerResources();
    return Strings().value(id);
}

QString LoadLocalizedString(int englishId) {
    return LoadInstallerString(GetLocalizedStringId(englishId, Installer().language));
}

QString GetDialogText(const QString& dialogName, const QString& key) {
    InitInstallerResources();
    const auto it = DialogTexts().constFind(dialogName + QLatin1Char('\t') + key);
    if (it != DialogTexts().constEnd()) return *it;
    // The English template: the name without its language suffix.
    QString english = dialogName;
    // A suffix is an underscore and two characters: MAINDLG_DE has 10 characters with the
    // underscore at 7, and 10 - 7 = 3 leaves MAINDLG. A name without one is looked up again
    // unchanged and gives an empty text.
    const qsizetype underscore = english.lastIndexOf(QLatin1Char('_'));
    if (underscore > 0 && english.size() - underscore == 3) english.truncate(underscore);
    return DialogTexts().value(english + QLatin1Char('\t') + key);
}

InstallerFonts CreateInstallerFonts(double dpiY) {
    auto font = [dpiY](double points, QFont::Weight weight) {
        QFont f(QStringLiteral("Tahoma"));
        f.setStyleHint(QFont::SansSerif);
        // Points become whole pixels, rounded to the nearest and at least 1 because Qt rejects a
        // size of 0: 7 points at 96 dpi are 9.33, so 9 pixels, and 16 points are 21.33, so 21.
        f.setPixelSize(std::max(1, static_cast<int>(points * dpiY / 72.0 + 0.5)));
        f.setWeight(weight);
        return f;
    };
    InstallerFonts fonts;
    fonts.small = font(7, QFont::Normal);
    // A cell height of 10 points: about 8 points of character height.
    fonts.bold = font(8, QFont::Bold);
    fonts.title = font(16, QFont::Medium);
    return fonts;
}

void DrawInstallerPicture(QPainter& painter, const QRect& rect) {
    // An arrow pointer over a folder-coloured disc.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 48 x 48 grid and scaled by the shorter side: a 96 x 60
    // rectangle gives 60 / 48 = 1.25. The translation comes first so that it is not scaled too.
    const double s = std::min(rect.width(), rect.height()) / 48.0;
    painter.translate(rect.topLeft());
    painter.scale(s, s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 196, 64));
    painter.drawEllipse(QRectF(6, 6, 40, 40));
    QPainterPath arrow;
    arrow.moveTo(14, 4);
    arrow.lineTo(14, 38);
    arrow.lineTo(22, 30);
    arrow.lineTo(28, 43);
    arrow.lineTo(33, 41);
    arrow.lineTo(27, 28);
    arrow.lineTo(38, 28);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPath(arrow);
    painter.restore();
}

QIcon StowlineIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawInstallerPicture(painter, pixmap.rect());
    painter.end();
    return QIcon(pixmap);
}
