#pragma once
// Compiling a cursor library into an installable package: the installer Stowline as the main
// program carries it (payload CULINSTALL, exactly its stub size, InstallerStubSize) followed by the package
// data (installer/core/PackageData.h). The worker runs on its own thread; it talks to the dialog
// only through the job block, whose shared values are atomic, and to the user through the message
// log.
//
// The data passes once through a private temporary file and once through memory. The package is
// written beside its final name and renamed into place only when complete, so a failure or a stop
// leaves neither the temporary file nor a partial package (an older package stays as it was).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CIconGroup;

// The settings the compile wizard fills before the compilation dialog opens.
struct PackageSettings {
    std::string installLocation;  // folder of the package
    std::string installFileName;  // its file name; the extension becomes ".exe"
    std::string title, copyright, author, webAddress, comment;
    bool withInformation = false;
    std::string information;
    bool withAgreement = false;
    std::string agreement;
    std::string packagePath;  // set by the worker
};
extern PackageSettings g_packageSettings;

enum CompileResult : int {
    kCompileOk = 0,              // also while running
    kCompileStopConfirmed = 1,   // set by the dialog
    kCompileFailed = 2,
    kCompileInstallerFailed = 3,
    kCompileStopped = 9,
};

// Stages: 0 creating the library data, 1 compressing, 2 writing the installer, 3 appending and
// checking, 4 finished.
struct CompileJob {
    std::atomic<int> result{kCompileOk};
    std::atomic<int> done{0};                  // 1 once the worker has ended, whatever the outcome
    std::atomic<int>* stopRequest = nullptr;   // non-zero once the user confirmed a stop
    std::atomic<int>* percent = nullptr;       // 0 .. 100
    std::atomic<int>* stage = nullptr;         // 0 .. 4
    const std::vector<CIconGroup*>* cursors = nullptr;  // the caller's, unchanged while it runs
    // Called on the worker thread with each new percentage (tests watch, or fail, the steps).
    std::function<void(int percent)> onPercent;

    // The dialog holds the worker while it asks whether to stop: the worker waits at its next
    // check point or cursor and does not end before the release. False, holding nothing, once
    // the worker has ended.
    bool Hold();
    void Release();
    // Worker side: waits while held.
    void WaitWhileHeld();
    // Worker side, its last action: done = 1, once not held.
    void Finish();

private:
    std::mutex m_gate;
    std::condition_variable m_released;
    bool m_bHeld = false;
};

// Folder + '/' (unless it ends with one) + the file name without its extension + ".exe"; empty when
// the file name holds a folder ("/"), which would put the package outside the folder, or begins
// with a dot (".", "..", "...", ".exe"), which would make a hidden package or one with no name.
std::string MakePackagePath(const std::string& location, const std::string& fileName);

// The worker: compiles g_packageSettings and the job's cursors into g_packageSettings.packagePath.
// Runs at idle priority; sets done (CompileJob::Finish) as its last action.
void CompileWorkerThread(CompileJob* job);
