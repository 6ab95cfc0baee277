#include "settings/ProxySettings.h"

#include <QStringList>
#include <QtGlobal>

#include <memory>

#include "settings/AppSettings.h"
#include "settings/SecretStore.h"
#include "platform/ProfileStore.h"
#include "ui/MessageBox.h"

namespace {

QString g_strProxyPassword;
bool g_bPasswordKnown = false;  // read from the store, or set during this run
bool g_bPasswordDirty = false;  // must go to the store at the next save
bool g_bNotStoredTold = false;  // the user heard in this run that the password is not kept
bool g_bPasswordInFile = false; // an earlier version's clear copy stays in the file until a store takes it
CSecretStore* g_pSecrets = nullptr;
// The values as read: only what changed during this run is written over the file.
int g_nReadUseProxy = 0;
QString g_strReadLogin;

const QString kPasswordEntry = QStringLiteral("ProxyAuthenticationPassword");

// atoi: optional blanks and sign, then leading digits; anything else gives 0.
int AtoI(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
    int64_t n = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        n = n * 10 + (t[i].unicode() - '0');
        if (n > INT32_MAX) n = INT32_MAX;
    }
    return static_cast<int>(negative ? -n : n);
}

// The password into the store when it changed during this run.
ProxySecretStatus StorePassword(CSecretStore* secrets) {
    if (!g_bPasswordDirty) return g_strProxyPassword.isEmpty() ? ProxySecretStatus::none : ProxySecretStatus::stored;
    const QString key = QString::fromLatin1(kProxyPasswordKey);
    CSecretStore::Result r = CSecretStore::Result::unavailable;
    if (secrets) r = g_strProxyPassword.isEmpty() ? secrets->Remove(key) : secrets->Write(key, g_strProxyPassword);
    if (r != CSecretStore::Result::ok) return ProxySecretStatus::notStored;
    g_bPasswordDirty = false;
    return g_strProxyPassword.isEmpty() ? ProxySecretStatus::none : ProxySecretStatus::stored;
}

}  // namespace

int GetMakerProfileInt(CProfileStore& store, const QString& section, const QString& entry, int defaultValue) {
    const QString missing = QStringLiteral("\x01missing");
    const QString text = store.GetProfileString(section, entry, missing);
    return text == missing ? defaultValue : AtoI(text);
}

QString GetMakerProfileString(CProfileStore& store, const QString& section, const QString& entry,
                              const QString& defaultValue) {
    return store.GetProfileString(section, entry, defaultValue);
}

int GetMakerProfileInt(const QString& section, const QString& entry, int defaultValue) {
    return GetMakerProfileInt(GetMakerProfile(), section, entry, defaultValue);
}

QString GetMakerProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    return GetMakerProfileString(GetMakerProfile(), section, entry, defaultValue);
}

bool WriteMakerProfileInt(const QString& section, const QString& entry, int value) {
    return GetMakerProfile().WriteProfileString(section, entry, QString::number(value));
}

bool WriteMakerProfileString(const QString& section, const QString& entry, const QString& value) {
    return GetMakerProfile().WriteProfileString(section, entry, value);
}

void ParseProxyServerSetting(const QString& text, const QString& protocol, QString& host, int& port) {
    host.clear();
    port = 0;
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    QString server = t;
    const QStringList fields = t.split(QLatin1Char(';'));
    for (qsizetype k = 0; k < fields.size() && k < 5; ++k) {
        const qsizetype eq = fields[k].indexOf(QLatin1Char('='));
        if (eq >= 0 && fields[k].left(eq) == protocol) {
            server = fields[k].mid(eq + 1);
            break;
        }
    }
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    host = colon >= 0 ? server.left(colon) : server;
    port = colon >= 0 ? AtoI(server.mid(colon + 1)) : 0;
}

ProxySecretStatus LoadProxySettings(CProfileStore& maker, CSecretStore* secrets) {
    const QString section = QString::fromLatin1(kProxySection);
    g_pSecrets = secrets;
    g_settings.UseProxyAuthentication = GetMakerProfileInt(maker, section, QStringLiteral("UseProxyAuthentication"), 0);
    g_settings.ProxyAuthenticationLogin = GetMakerProfileString(maker, section, QStringLiteral("ProxyAuthenticationLogin"));

    g_nReadUseProxy = g_settings.UseProxyAuthentication;
    g_strReadLogin = g_settings.ProxyAuthenticationLogin;

    g_bPasswordInFile = false;
    const QString clear = maker.GetProfileString(section, kPasswordEntry);
    if (clear.isEmpty()) return ProxySecretStatus::none;
    // An earlier version kept the password in the file: moved into the secret store and erased
    // there; without a store it stays where it is (erased, it would be lost at the next start).
    g_strProxyPassword = clear;
    g_bPasswordKnown = true;
    if (secrets && secrets->Write(QString::fromLatin1(kProxyPasswordKey), clear) == CSecretStore::Result::ok) {
        g_bPasswordDirty = false;
        maker.WriteProfileString(section, kPasswordEntry, QString());
        return ProxySecretStatus::stored;
    }
    g_bPasswordDirty = true;
    g_bPasswordInFile = true;
    if (!g_bNotStoredTold) {
        g_bNotStoredTold = true;
        TellWhenStarted(QStringLiteral("No secret store is reachable: the proxy password stays in %1, where an earlier "
                                       "version kept it, until one is.")
                            .arg(maker.FileName()),
                        MB_OK | MB_ICONEXCLAMATION);
    }
    return ProxySecretStatus::notStored;
}

ProxySecretStatus SaveProxySettings(CProfileStore& maker, CSecretStore* secrets) {
    const QString section = QString::fromLatin1(kProxySection);
    const QString use = QStringLiteral("UseProxyAuthentication"), login = QStringLiteral("ProxyAuthenticationLogin");
    // Another instance of the program may have written the file since this one read it; the
    // batch holds the file from that read to the write.
    {
        CProfileStore::Batch batch(maker);
        const std::shared_ptr<const CProfileStore> now = maker.FileAsItIsNow();
        const auto lacks = [&](const QString& name) { return !now || !now->HasEntry(section, name); };
        if (g_settings.UseProxyAuthentication != g_nReadUseProxy || lacks(use))
            maker.WriteProfileString(section, use, QString::number(g_settings.UseProxyAuthentication));
        if (g_settings.ProxyAuthenticationLogin != g_strReadLogin || lacks(login))
            maker.WriteProfileString(section, login, g_settings.ProxyAuthenticationLogin);
    }
    g_nReadUseProxy = g_settings.UseProxyAuthentication;
    g_strReadLogin = g_settings.ProxyAuthenticationLogin;
    const ProxySecretStatus status = StorePassword(secrets);
    // The file's clear copy goes once a store holds the password, or once it is no longer the
    // user's password (a new one, kept for this run only, as the user was told).
    const bool fileCopyStale = maker.GetProfileString(section, kPasswordEntry) != g_strProxyPassword;
    if (g_bPasswordInFile && (status != ProxySecretStatus::notStored || fileCopyStale)) {
        maker.WriteProfileString(section, kPasswordEntry, QString());
        g_bPasswordInFile = false;
    }
    if (status == ProxySecretStatus::notStored)
        qWarning("Orvanet: no secret store is reachable; the proxy password was not saved");
    return status;
}

bool StoreConfirmedProxyPassword() {
    if (StorePassword(g_pSecrets) != ProxySecretStatus::notStored || g_strProxyPassword.isEmpty() || g_bNotStoredTold)
        return false;
    g_bNotStoredTold = true;
    return true;
}

QString GetProxyPassword() {
    if (!g_bPasswordKnown) {
        g_bPasswordKnown = true;
        QString value;
        if (g_pSecrets && g_pSecrets->Read(QString::fromLatin1(kProxyPasswordKey), value) == CSecretStore::Result::ok)
            g_strProxyPassword = value;
    }
    return g_strProxyPassword;
}

void SetProxyPassword(const QString& password) {
    if (g_bPasswordKnown && password == g_strProxyPassword) return;
    g_strProxyPassword = password;
    g_bPasswordKnown = true;
    g_bPasswordDirty = true;
}

void ResetProxyPassword() {
    g_strProxyPassword.clear();
    g_bPasswordKnown = false;
    g_bPasswordDirty = false;
    g_bNotStoredTold = false;
    g_bPasswordInFile = false;
    g_pSecrets = nullptr;
}
