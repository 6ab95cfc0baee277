#pragma once
// Helpers of the shell's tests: readable QString failures, and a fresh settings and folder
// environment per test.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

#include <QDir>
#include <map>

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/ProxySettings.h"
#include "app/SecretStore.h"
#include "common/TestSupport.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"

namespace apptest {

inline QString Q(const std::filesystem::path& p) { return orv::PathToQString(p); }

// A secret store in memory that can be switched off.
class FakeSecretStore : public CSecretStore {
public:
    bool available = true;
    std::map<QString, QString> values;
    int writes = 0;
    Result Read(const QString& key, QString& value) override {
        if (!available) return Result::unavailable;
        auto it = values.find(key);
        if (it == values.end()) return Result::notFound;
        value = it->second;
        return Result::ok;
    }
    Result Write(const QString& key, const QString& value) override {
        if (!available) return Result::unavailable;
        ++writes;
        values[key] = value;
        return Result::ok;
    }
    Result Remove(const QString& key) override {
        if (!available) return Result::unavailable;
        values.erase(key);
        return Result::ok;
    }
};

// Settings files, documents and cache folders of one test, and a clean slate of the globals.
class SettingsSandbox {
public:
    orvtest::TempDir dir;
    FakeSecretStore secrets;
    SettingsSandbox() {
        SetProfileFilesForTesting(AppIni(), MakerIni());
        Reset();
    }
    ~SettingsSandbox() { SetProfileFilesForTesting({}, {}); }
    QString AppIni() const { return Q(dir / "Orvanet.ini"); }
    QString MakerIni() const { return Q(dir / "Vantrel.ini"); }
    QString Documents() const { return Q(dir / "docs"); }
    SettingsEnvironment Env() {
        SettingsEnvironment env;
        env.app = &GetAppProfile();
        env.maker = &GetMakerProfile();
        env.secrets = &secrets;
        env.documentsFolder = Documents();
        env.cacheFolder = Q(dir / "cache");
        env.programFolder = Q(dir / "bin") + "/";
        return env;
    }
    // A new start: the profile files are opened afresh, the globals start from their defaults.
    void Reset() {
        SetProfileFilesForTesting(AppIni(), MakerIni());
        g_settings = CAppSettings();
        g_bSettingsLoaded = false;
        ResetAppGlobals();
        ResetProxyPassword();
    }
};

}  // namespace apptest
