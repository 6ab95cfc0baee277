/*
 * Keeps secrets in the desktop's keychain through QtKeychain and gives callers plain blocking
 * calls. Each operation first checks that a session bus can be found, then sets up a job on the
 * stack and hands it to RunJob, which waits in a local event loop and maps the library's error to
 * a Result.
 */
#include "settings/SecretStore.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QtGlobal>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Vantrel");

CSecretStore::Result ToResult(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError: return CSecretStore::Result::ok;
        case QKeychain::EntryNotFound: return CSecretStore::Result::notFound;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied: return CSecretStore::Result::unavailable;
        default: return CSecretStore::Result::failed;
    }
}

// Runs a job to its end inside a local event loop.
CSecretStore::Result RunJob(QKeychain::Job& job) {
    // The jobs live on the callers' stack, so the library must not delete them when they finish.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before the start, so that the finish signal cannot be missed and leave the loop
    // waiting.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Clicks and keys wait until the job ends, but timers and other events still run, so program
    // code can be entered again during a call.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ToResult(job.error());
}

class KeychainStore final : public CSecretStore {
public:
    Result Read(const QString& key, QString& value) override {
        if (!Available()) return Result::unavailable;
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        const Result r = RunJob(job);
        // On failure value keeps what the caller put in it.
        if (r == Result::ok) value = job.textData();
        return r;
    }
    Result Write(const QString& key, const QString& value) override {
        if (!Available()) return Result::unavailable;
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(value);
        return RunJob(job);
    }
    Result Remove(const QString& key) override {
        if (!Available()) return Result::unavailable;
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        const Result r = RunJob(job);
        // An entry that was not there counts as removed.
        return r == Result::notFound ? Result::ok : r;
    }

private:
    // Without a session bus every secret service is out of reach; asking would only wait.
    static bool Available() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
    }
};

}  // namespace

CSecretStore& GetSystemSecretStore() {
    static KeychainStore store;
    return store;
}
