#include "app/AppPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QSaveFile>
#include <QUrl>

#include "cursor/ui/CursorDocHooks.h"
#include "platform/QtConvert.h"
#include "app/AppTexts.h"
#include "ui/MessageBox.h"
#include "platform/core/StringTable.h"

namespace {

CAppPrompts g_defaultPrompts;
CAppPrompts* g_prompts = nullptr;

QString AppTitleText() { return AppTitle(); }

constexpr qint64 kMaxDownloadBytes = qint64{2} << 30;

}  // namespace

CAppPrompts& Prompts() { return g_prompts ? *g_prompts : g_defaultPrompts; }
void SetPrompts(CAppPrompts* prompts) { g_prompts = prompts; }

QString ToQtFileFilter(const QString& pipeFilter) {
    const QStringList fields = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype k = 0; k + 1 < fields.size(); k += 2) {
        if (fields[k].isEmpty()) break;
        QString patterns = fields[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The patterns are written in capitals; files here are named in any case.
        QStringList both;
        for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            both << p.toLower();
            if (p != QLatin1String("*.*")) both << p;
        }
        both.removeDuplicates();
        QString description = fields[k];
        description.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        out << QStringLiteral("%1 (%2)").arg(description, both.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

int CAppPrompts::Message(const QString& text, uint32_t flags) { return AppMessageBox(text, flags); }

int CAppPrompts::SaveChanges(const QString& path) {
    const auto r = QMessageBox::question(QApplication::activeWindow(), AppTitleText(),
                                         AppFormat(62006, {path}),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return r == QMessageBox::Yes ? kIdYes : r == QMessageBox::No ? kIdNo : kIdCancel;
}

bool CAppPrompts::SaveCursorAs(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt) {
    return DefaultCursorSaveAsDialog(path, captionId, filterId, defaultExt);
}

int CAppPrompts::OverwriteCursor(const QString& path, const QString& sizeLine, const QString& dateLine) {
    return DefaultOverwriteCursor(path, sizeLine, dateLine);
}

int CAppPrompts::FileNotFound(const QString& path, bool) {
    const QString text = AppFormat(62007, {path});
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const auto r = QMessageBox::question(QApplication::activeWindow(), text.left(std::max<qsizetype>(bar, 0)),
                                         text.mid(bar + 1), QMessageBox::Yes | QMessageBox::No);
    return r == QMessageBox::Yes ? kIdOk : kIdCancel;
}

bool CAppPrompts::AskCursorType(int& type, bool& dontAskAgain) {
    const QStringList items{AppText(62012), AppText(62013)};
    bool ok = false;
    const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), AppText(62010), AppText(62011), items, type == 1 ? 1 : 0, false, &ok);
    if (!ok) return false;
    type = items.indexOf(chosen) == 1 ? 1 : 0;
    (void)dontAskAgain;
    return true;
}

bool CAppPrompts::TransferOptions(bool editorActive, int& action, bool& dontPrompt) {
    QStringList items{AppText(62016), AppText(62017)};
    if (editorActive) items << AppText(62018);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), AppText(62014), AppText(62015), items,
                                                 std::clamp(action, 0, static_cast<int>(items.size()) - 1), false, &ok);
    if (!ok) return false;
    action = static_cast<int>(items.indexOf(chosen));
    (void)dontPrompt;
    return true;
}

QStringList CAppPrompts::OpenFiles(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, folder, filter);
}

QString CAppPrompts::DownloadAddress() {
    bool ok = false;
    const QString url = QInputDialog::getText(QApplication::activeWindow(), orv::ToQString(orv::LoadString(62002)),
                                              orv::ToQString(orv::LoadString(62003)), QLineEdit::Normal,
                                              QStringLiteral("https://"), &ok);
    return ok ? url.trimmed() : QString();
}

bool CAppPrompts::Download(const QString& url, const QString& localFile) {
    const QUrl address(url);
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) return false;
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QProgressDialog progress(AppFormat(62019, {url}), QString(), 0, 0, QApplication::activeWindow());
    progress.setCancelButtonText(QProgressDialog::tr("Cancel"));
    progress.setWindowModality(Qt::ApplicationModal);
    QNetworkReply* reply = network.get(request);
    bool failed = false;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        const QByteArray chunk = reply->readAll();
        if (file.size() + chunk.size() > kMaxDownloadBytes || file.write(chunk) != chunk.size()) {
            failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &progress, [&](qint64 done, qint64 total) {
        progress.setMaximum(total > 0 ? 1000 : 0);
        if (total > 0) progress.setValue(static_cast<int>(done * 1000 / total));
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, reply, &QNetworkReply::abort);
    progress.show();
    loop.exec();
    const bool ok = !failed && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CAppPrompts::OpenExternally(const QString& target) {
    const QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}
