#include "library/PackageCompiler.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <chrono>
#include <optional>
#include <thread>

#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/IconGroup.h"
#include "installer/core/PackageData.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/ResourceStore.h"
#include "util/BinaryIo.h"
#include "util/FileUtils.h"
#include "util/MessageLog.h"
#include "util/PathUtils.h"
#include "util/TempFiles.h"
#include "util/Vtzb.h"

PackageSettings g_packageSettings;

namespace {

constexpr uint32_t IDS_COMPILING = 55560;
constexpr const char* kTempWriteFailed = "Can't write temporary file \"%s\": %s.";

// The private temporary file of one compilation; removed with the object.
class TempDataFile {
public:
    // False with the system's reason in `error` (0 when it gave none).
    bool Create(int& error) {
        errno = 0;
        m_path = MakeUniqueFileName("tmp");
        if (m_path.empty()) {
            error = errno;
            return false;
        }
        m_fd = ::open(m_path.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        error = m_fd >= 0 ? 0 : errno;
        return m_fd >= 0;
    }
    // Writes every byte; false with the system's reason in `error` (a full disk, a file size limit).
    bool Write(const std::vector<uint8_t>& bytes, int& error) {
        errno = 0;
        if (WriteFileExact(m_fd, bytes.data(), bytes.size())) return true;
        error = errno ? errno : EIO;
        return false;
    }
    const std::string& Path() const { return m_path; }
    ~TempDataFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    int Fd() const { return m_fd; }
    int64_t Size() const {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// The settings part: seven counted strings.
std::vector<uint8_t> SettingsPart(const PackageSettings& s) {
    std::vector<uint8_t> out;
    for (const std::string* text : {&s.title, &s.copyright, &s.author, &s.webAddress, &s.comment})
        orv::AppendCountedString(out, *text);
    orv::AppendCountedString(out, s.withInformation ? s.information : std::string());
    orv::AppendCountedString(out, s.withAgreement ? s.agreement : std::string());
    return out;
}

// One entry of the cursor part: name, size, cursor file. A cursor whose file cannot be made gets
// the size 0 (the installer leaves it out).
std::vector<uint8_t> CursorEntryBytes(const CIconGroup& group) {
    const std::string name = group.GetName();
    std::vector<uint8_t> file;
    const std::vector<const CIconImage*> images = ImagePointers(group.m_arrImages);
    const bool made = group.m_bAnimated ? WriteAniToMemory(file, images, group.m_strTitle, group.m_strAuthor)
                                        : WriteCurToMemory(file, images);
    if (!made || file.size() > UINT32_MAX) file.clear();
    std::vector<uint8_t> out;
    orv::AppendCountedString(out, name);
    orv::AppendLe32(out, static_cast<uint32_t>(file.size()));
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

class Worker {
public:
    explicit Worker(CompileJob* job) : m_job(job) {}

    void Run() {
        PackageSettings& s = g_packageSettings;
        s.packagePath = MakePackagePath(s.installLocation, s.installFileName);
        ClearMessageLog();
        orv::ClearFileError();
        if (s.packagePath.empty()) return Fail("The Install Filename names a folder or a hidden file: give a file name only.");
        AddMessageLogFormatId(IDS_COMPILING, s.packagePath);
        AddMessageLogLine(std::string(77, '-'));
        Progress(0, 3);

        TempDataFile temp;
        int error = 0;
        if (!temp.Create(error)) {
            if (error == 0) return Fail("Can't create temporary file.");
            if (temp.Path().empty()) {
                AddMessageLogFormat("Can't create temporary file: %s.", orv::FileErrorWords(error));
                m_job->result = kCompileFailed;
                return;
            }
            return FailWithCause("Can't create temporary file \"%s\": %s.", temp.Path(), error);
        }
        const std::vector<uint8_t> settings = SettingsPart(s);
        if (!temp.Write(settings, error)) return FailWithCause(kTempWriteFailed, temp.Path(), error);
        const uint32_t settingsSize = static_cast<uint32_t>(settings.size());
        if (Stopped()) return;
        Progress(0, 6);

        const std::vector<CIconGroup*> none;
        const std::vector<CIconGroup*>& cursors = m_job->cursors ? *m_job->cursors : none;
        // The count is that of the entries written: empty places in the list are skipped.
        std::vector<uint8_t> count;
        orv::AppendLe32(count, static_cast<uint32_t>(std::count_if(cursors.begin(), cursors.end(),
                                                                   [](const CIconGroup* g) { return g != nullptr; })));
        if (!temp.Write(count, error)) return FailWithCause(kTempWriteFailed, temp.Path(), error);
        for (const CIconGroup* group : cursors) {
            if (group == nullptr) continue;
            m_job->WaitWhileHeld();
            const std::vector<uint8_t> entry = CursorEntryBytes(*group);
            if (!temp.Write(entry, error)) return FailWithCause(kTempWriteFailed, temp.Path(), error);
        }
        const int64_t total = temp.Size();
        if (total < settingsSize || total - settingsSize > UINT32_MAX - 8 - int64_t{settingsSize})
            return Fail("Can't compress CUL file - Not enough memory.");
        const uint32_t cursorSize = static_cast<uint32_t>(total - settingsSize);
        if (Stopped()) return;
        Progress(1, 25);

        std::vector<uint8_t> data;
        try {
            data.reserve(size_t{settingsSize} + cursorSize + 8);
        } catch (const std::bad_alloc&) {
            return Fail("Can't compress CUL file - Not enough memory.");
        }
        orv::AppendLe32(data, settingsSize);
        orv::AppendLe32(data, cursorSize);
        data.resize(size_t{settingsSize} + cursorSize + 8);
        if (::lseek(temp.Fd(), 0, SEEK_SET) != 0 || !ReadFileExact(temp.Fd(), data.data() + 8, data.size() - 8))
            return Fail("Can't compress CUL file - Unable to read Temp File.");
        Progress(1, 35);
        if (Stopped()) return;

        std::optional<std::vector<uint8_t>> block = CompressToVtzb(data.data(), data.size());
        if (!block) return Fail("Can't compress CUL file - Compression Internal Error.");
        Progress(1, 45);
        data = {};
        if (Stopped()) return;
        Progress(2, 50);

        orv::AtomicSaveFile package(s.packagePath);
        if (!package.IsOpen()) return CannotCreatePackage();
        // A new package is a program: runnable by whoever may read it, as the save made it new
        // under the umask (0777 less it, where the umask takes the same from reading and
        // running). A package there already keeps its mode.
        struct stat made {};
        const auto runnable = [&] { return (made.st_mode & 07777) | ((made.st_mode & 0444) >> 2); };
        if (!package.ReplacesAFile() && (::fstat(package.Fd(), &made) != 0 || ::fchmod(package.Fd(), runnable()) != 0)) {
            package.MarkFailed();
            return CannotCreatePackage();
        }
        SetPercent(60);

        if (!WriteInstaller(package)) {
            if (const int cause = orv::LastFileError().error; cause != 0)
                AddErrorFormat("Can't write Install Runtime to \"%s\": %s.", s.packagePath, orv::FileErrorWords(cause));
            else
                AddErrorFormat("Can't write Install Runtime to \"%s\".", s.packagePath);
            AddMessageLogLine("Temporary Drive may be Full. Please check and try again.");
            m_job->result = kCompileInstallerFailed;
            return;
        }
        SetPercent(70);
        if (Stopped()) return;

        // The block without its magic: its length, the unpacked size and the stream.
        std::vector<uint8_t> length;
        orv::AppendLe32(length, static_cast<uint32_t>(block->size() - 4));
        if (block->size() - 4 > UINT32_MAX || !package.Write(length.data(), length.size()) ||
            !package.Write(block->data() + 4, block->size() - 4) || !package.Commit())
            return CannotCreatePackage();
        Progress(3, 90);

        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Progress(4, 100);
    }

private:
    void Progress(int stage, int percent) {
        if (m_job->stage) m_job->stage->store(stage);
        SetPercent(percent);
    }
    void SetPercent(int percent) {
        if (m_job->percent) m_job->percent->store(percent);
        if (m_job->onPercent) m_job->onPercent(percent);
    }
    bool Stopped() {
        m_job->WaitWhileHeld();
        if (m_job->stopRequest && m_job->stopRequest->load() != 0) {
            m_job->result = kCompileStopped;
            return true;
        }
        return false;
    }
    void Fail(const char* line) {
        AddMessageLogLine(line);
        m_job->result = kCompileFailed;
    }
    // `format` takes the file and the system's words for `error`.
    void FailWithCause(const char* format, const std::string& file, int error) {
        AddMessageLogFormat(format, file, orv::FileErrorWords(error));
        m_job->result = kCompileFailed;
    }
    void CannotCreatePackage() {
        // The reason, as the package's writer noted it. A folder or a read-only file found at the
        // name is no running program and no full disk: the advice is left out.
        const orv::FileErrorNote& note = orv::LastFileError();
        if (note.error != 0)
            AddErrorFormat("Can't create Install file \"%s\": %s.", g_packageSettings.packagePath, orv::FileRefusalWords(note));
        else
            AddErrorFormat("Can't create Install file \"%s\".", g_packageSettings.packagePath);
        if (!note.madeReadOnly && !note.notAFile)
            AddMessageLogLine("Program is running? Disk full?. Please check and try again.");
        m_job->result = kCompileFailed;
    }
    // The installer as the program carries it; it must be exactly the stub the package data is
    // read behind.
    static bool WriteInstaller(orv::AtomicSaveFile& package) {
        std::optional<std::vector<uint8_t>> carried = LoadResourceBytes(ResId("VTZB"), ResId("CULINSTALL"));
        if (!carried) return false;
        std::optional<std::vector<uint8_t>> installer = UncompressVtzb(carried->data(), carried->size());
        return installer && installer->size() == InstallerStubSize(installer->data(), installer->size()) &&
               package.Write(installer->data(), installer->size());
    }

    CompileJob* m_job;
};

}  // namespace

bool CompileJob::Hold() {
    std::lock_guard lock(m_gate);
    if (done.load() != 0) return false;
    m_bHeld = true;
    return true;
}

void CompileJob::Release() {
    {
        std::lock_guard lock(m_gate);
        m_bHeld = false;
    }
    m_released.notify_all();
}

void CompileJob::WaitWhileHeld() {
    std::unique_lock lock(m_gate);
    m_released.wait(lock, [this] { return !m_bHeld; });
}

void CompileJob::Finish() {
    std::unique_lock lock(m_gate);
    m_released.wait(lock, [this] { return !m_bHeld; });
    done = 1;
}

std::string MakePackagePath(const std::string& location, const std::string& fileName) {
    if (fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos) return {};
    // "." and ".." name folders; any other name that begins with a dot (or none) makes a hidden
    // package, or one with nothing before ".exe".
    if (fileName.empty() || fileName.front() == '.') return {};
    std::string path = location;
    if (path.empty() || path.back() != '/') path += '/';
    path += GetPathWithoutExtension(fileName);
    path += ".exe";
    return path;
}

void CompileWorkerThread(CompileJob* job) {
    // Idle priority: the compilation only takes what the rest of the system leaves.
    sched_param param{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param);
    // Nothing may escape the thread: a failure is reported, and the unwinding has already
    // removed the temporary file and the unfinished package.
    try {
        Worker(job).Run();
    } catch (const std::bad_alloc&) {
        AddMessageLogLine("Can't compress CUL file - Not enough memory.");
        job->result = kCompileFailed;
    } catch (const std::exception& e) {
        AddMessageLogFormat("Can't compile the library: %s", e.what());
        job->result = kCompileFailed;
    }
    job->Finish();
}
