#pragma once
// Where secrets (the proxy password) are kept: the system's secret service, never a settings
// file. The interface lets tests and start-up without a desktop session use another store.

#include <QString>

class CSecretStore {
public:
    enum class Result { ok, notFound, unavailable, failed };
    virtual ~CSecretStore() = default;
    virtual Result Read(const QString& key, QString& value) = 0;
    virtual Result Write(const QString& key, const QString& value) = 0;
    virtual Result Remove(const QString& key) = 0;
};

// The system secret service (through QtKeychain, libsecret behind it), under the service name
// "Vantrel". Each call waits for the service; without a session bus it answers unavailable.
CSecretStore& GetSystemSecretStore();
