#pragma once
// Values shared by the maker's programs (the maker-wide store, one section per name) and the
// proxy authentication values kept there. The proxy password lives in the system secret store;
// a clear-text password left in the settings file by an earlier version is moved there once
// and erased. When no secret store is reachable a password typed in is kept for this run only,
// and one the file holds stays there.

#include <QString>

class CProfileStore;
class CSecretStore;

int GetMakerProfileInt(const QString& section, const QString& entry, int defaultValue);
QString GetMakerProfileString(const QString& section, const QString& entry, const QString& defaultValue = {});
bool WriteMakerProfileInt(const QString& section, const QString& entry, int value);
bool WriteMakerProfileString(const QString& section, const QString& entry, const QString& value);

// The same on a given store (the maker-wide one in the program; tests pass their own).
int GetMakerProfileInt(CProfileStore& store, const QString& section, const QString& entry, int defaultValue);
QString GetMakerProfileString(CProfileStore& store, const QString& section, const QString& entry,
                              const QString& defaultValue = {});

// Host and port of one protocol in a proxy setting "http=host:port;ftp=host:port" (first five
// fields; protocol names compared exactly); without a matching field the whole text is split at
// its first ':'. An empty (or blank) text gives an empty host and port 0.
void ParseProxyServerSetting(const QString& text, const QString& protocol, QString& host, int& port);

// What became of the password at the last load or save.
enum class ProxySecretStatus {
    none,         // nothing to keep (no password)
    stored,       // in the secret store
    notStored,    // no secret store reachable: kept for this run only, never written in clear
};

// Reads UseProxyAuthentication and the login into g_settings, and moves an old clear-text
// password into the secret store, erasing it from the settings file once the store has it;
// without a store it stays in the file, and the user is told so once.
ProxySecretStatus LoadProxySettings(CProfileStore& maker, CSecretStore* secrets);
// Writes UseProxyAuthentication and the login when they changed during this run (or the file
// lacks them), and the password to the secret store when it changed or still waits for one.
ProxySecretStatus SaveProxySettings(CProfileStore& maker, CSecretStore* secrets);
// Puts a password the user has just confirmed (Preferences' OK, the proxy question) into the
// secret store of the last load at once, so that the user learns there whether it outlives the
// run: true when the user is to be told that it lasts for this run only, which is said once a run.
bool StoreConfirmedProxyPassword();

// The proxy password, read from the secret store on first use.
QString GetProxyPassword();
void SetProxyPassword(const QString& password);

// Forgets the password and the store of the last load (a fresh start, for tests).
void ResetProxyPassword();

inline constexpr const char* kProxySection = "Internet Access";
inline constexpr const char* kProxyPasswordKey = "Internet Access/ProxyAuthenticationPassword";
