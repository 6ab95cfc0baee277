#include "settings/ProxySettings.h"

#include <QStringList>
#include <QtGlobal>

#include "settings/AppSettings.h"
#include "settings/SecretStore.h"
#include "platform/ProfileStore.h"

namespace {

QString g_strProxyPassword;
bool g_bPasswordKnown = false;  // read from the store, or set during this run
bool g_bPasswordDirty = false;  // must go to the store at the next save
bool g_bNotStoredTold = false;  // the user heard in this run that the password is not kept
CSecretStore* g_pSecrets = nullptr;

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

    const QString clear = maker.GetProfileString(section, kPasswordEntry);
    if (clear.isEmpty()) return ProxySecretStatus::none;
    // An earlier version kept the password in the file: move it and erase it there.
    g_strProxyPassword = clear;
    g_bPasswordKnown = true;
    g_bPasswordDirty = true;
    ProxySecretStatus status = ProxySecretStatus::notStored;
    if (secrets && secrets->Write(QString::fromLatin1(kProxyPasswordKey), clear) == CSecretStore::Result::ok) {
        g_bPasswordDirty = false;
        status = ProxySecretStatus::stored;
    }
    maker.WriteProfileString(section, kPasswordEntry, QString());
    if (status == ProxySecretStatus::notStored)
        qWarning("Orvanet: no secret store is reachable; the proxy password is kept for this session only");
    return status;
}

ProxySecretStatus SaveProxySettings(CProfileStore& maker, CSecretStore* secrets) {
    const QString section = QString::fromLatin1(kProxySection);
    maker.WriteProfileString(section, QStringLiteral("UseProxyAuthentication"),
                             QString::number(g_settings.UseProxyAuthentication));
    maker.WriteProfileString(section, QStringLiteral("ProxyAuthenticationLogin"), g_settings.ProxyAuthenticationLogin);
    const ProxySecretStatus status = StorePassword(secrets);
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
    g_pSecrets = nullptr;
}
