// Compiling a library into a package and installing the package: the package's byte layout
// (judged by Python's zlib), the cursors installed by the package itself, and failures and stops
// that leave nothing behind.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/TestSupport.h"
#include "cursor/IconGroup.h"
#include "installer/CursorFixtures.h"
#include "installer/core/CursorInstall.h"
#include "installer/core/CursorPreview.h"
#include "installer/core/InstallerLanguage.h"
#include "installer/core/PackageData.h"
#include "library/PackageCompiler.h"
#include "platform/ResourceStoreQt.h"
#include "platform/core/ResourceStore.h"
#include "util/MessageLog.h"
#include "util/TempFiles.h"
#include "util/Vtzb.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

// Builds a small cursor library in a temporary folder, compiles it into a package through the real
// worker thread, and checks what is left on disk. SetUp fills the global package settings and the
// cursor groups, which tests may alter before calling Compile. Compile hands both to the worker
// and returns its result. Tests then read the package, the message log, the output folder and the
// temp folder. The program resources, temp folder and settings are process-wide, so each test has
// to start from SetUp's values.
class PackageCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        orv::InstallProgramResources();
        fs::create_directories(m_dir / "tmp");
        // The temp folder is moved inside the test's own folder so that TempFiles counts only what
        // a compile left behind.
        orv::SetTempFolder((m_dir / "tmp").string());
        // Two static cursors and an animated one, read as the library holds them.
        std::vector<Bytes> frames = {MakeCurFile({SolidImage(32, 32, 1)}), MakeCurFile({SolidImage(32, 32, 2)})};
        AddGroup("Arrow.cur", MakeCurFile({SolidImage(32, 8), SolidImage(48, 32)}), "Arrow");
        AddGroup("Busy.ani", MakeAniFile(frames, {0, 1, 0}, 3), "Busy");
        // The empty name is deliberate: the package is expected to carry this cursor as
        // "Untitled".
        AddGroup("Hand.cur", MakeCurFile({SolidImage(32, 4)}), "");
        PackageSettings& s = g_packageSettings;
        // The settings are global, so assigning a fresh object clears what an earlier test stored,
        // such as a missing install location.
        s = PackageSettings();
        s.installLocation = (m_dir / "out").string();
        s.installFileName = "Neon Set.exe";
        s.title = "Neon Set";
        s.copyright = "(c) 2009 Vantrel";
        s.author = "Ann";
        s.webAddress = "https://example.com/";
        s.comment = "Bright cursors";
        s.withInformation = true;
        s.information = "Read me";
        // With the agreement switched off, its text must not reach the package; the layout test
        // expects an empty seventh text although one is set here.
        s.withAgreement = false;
        s.agreement = "ignored";
        // The output folder has to exist beforehand, because a compile into a missing folder fails
        // and does not create it.
        fs::create_directories(m_dir / "out");
    }
    void TearDown() override {
        orv::SetProgramResources({});
        orv::SetTempFolder("");
    }
    // Goes through a real file because the group loads from a path. The file stays in the folder,
    // where the layout test later reads it as the source to compare with.
    void AddGroup(const std::string& file, const Bytes& bytes, const std::string& name) {
        orvtest::WriteAll(m_dir / file, bytes);
        auto group = std::make_unique<CIconGroup>();
        ASSERT_TRUE(group->LoadFromFile(m_dir / file)) << file;
        // Set after loading, so the group ends up with the given name whatever the load stored.
        group->m_strName = name;
        // The raw pointer stays valid after the move below, since moving a unique_ptr does not
        // move the group it owns.
        m_pointers.push_back(group.get());
        m_groups.push_back(std::move(group));
    }
    // Runs the worker on its own thread, as the dialog does; `stopFirst` asks for a stop at once.
    int Compile(bool stopFirst = false, std::function<void(int)> onPercent = {}) {
        CompileJob job;
        job.onPercent = std::move(onPercent);
        std::atomic<int> stop{stopFirst ? 1 : 0}, percent{0}, stage{0};
        // The job holds only pointers to these locals, which is sound because the worker is joined
        // before the function returns.
        job.stopRequest = &stop;
        job.percent = &percent;
        job.stage = &stage;
        job.cursors = &m_pointers;
        std::thread worker(CompileWorkerThread, &job);
        worker.join();
        // The done flag must be set on failure and stop as well; stage and percent are checked
        // only after success.
        EXPECT_EQ(job.done.load(), 1);
        if (job.result == kCompileOk) {
            EXPECT_EQ(stage.load(), 4);
            EXPECT_EQ(percent.load(), 100);
        }
        return job.result;
    }
    size_t TempFiles() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(m_dir / "tmp")) n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    // Single quotes keep spaces, as in "Neon Set.exe", within one shell argument. The path itself
    // must hold no single quote.
    static std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

    orvtest::TempDir m_dir;
    // Owns the groups; m_pointers is the list handed to the job and may also hold nulls.
    std::vector<std::unique_ptr<CIconGroup>> m_groups;
    std::vector<CIconGroup*> m_pointers;
};

}  // namespace

// Only the part after the last dot is replaced, so "my.set.v2.zip" keeps "my.set.v2", and a
// trailing slash on the folder is not doubled.
TEST(PackagePath, ExtensionBecomesExe) {
    EXPECT_EQ(MakePackagePath("/home/ann/out", "Neon.exe"), "/home/ann/out/Neon.exe");
    EXPECT_EQ(MakePackagePath("/home/ann/out/", "Neon.cul"), "/home/ann/out/Neon.exe");
    EXPECT_EQ(MakePackagePath("/o", "Neon"), "/o/Neon.exe");
    EXPECT_EQ(MakePackagePath("/o", "my.set.v2.zip"), "/o/my.set.v2.exe");
}

// A name that holds a folder would put the package beside or above the location: no path.
TEST(PackagePath, NameWithAFolderGivesNoPath) {
    for (const char* name : {"../Esc2", "sub/Neon", "/abs/Neon.exe", "..//x", "a/"})
        EXPECT_EQ(MakePackagePath("/home/ann/pk2", name), "") << name;
}

// A name that begins with a dot would make a hidden package, or one with no name before ".exe".
TEST(PackagePath, NameThatWouldHideThePackageGivesNoPath) {
    for (const char* name : {"", ".", "..", "...", ".exe", "..Esc2", ".Neon.exe"})
        EXPECT_EQ(MakePackagePath("/home/ann/pk2", name), "") << name;
    // A dot at the end is allowed: it starts an empty extension, which is replaced like any other.
    EXPECT_EQ(MakePackagePath("/home/ann/pk2", "Neon."), "/home/ann/pk2/Neon.exe");
}

TEST_F(PackageCompiler, PackageLayoutAndInstallation) {
    ASSERT_EQ(Compile(), kCompileOk);
    const fs::path package = m_dir / "out/Neon Set.exe";
    EXPECT_EQ(g_packageSettings.packagePath, package.string());
    EXPECT_EQ(GetMessageLogLines(), (std::vector<std::string>{"Compiling \"" + package.string() + "\"...",
                                                              std::string(77, '-')}));
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator()), 1);

    // The stub, N, then U and one zlib stream: S, C, the seven texts and the three cursors.
    const std::string python = orvtest::PythonWithPillow().empty() ? "python3" : orvtest::PythonWithPillow();
    std::string output;
    // The script finds the package data without the program's own code. It takes the end of the
    // ELF section header table (offset plus entry size times count) and rounds it up to 65536, so
    // an end of 70000 gives 131072. N there must reach exactly to the end of the file. Each text
    // is stored with a count that includes its closing zero, so "Ann" has count 4 and the next
    // item starts 8 bytes on.
    ASSERT_EQ(orvtest::RunCommand(
                  python + " -c \"import struct,zlib,sys\n"
                           "d=open(sys.argv[1],'rb').read()\n"
                           "h,=struct.unpack_from('<Q',d,40); e,k=struct.unpack_from('<HH',d,58); o=-(-(h+e*k)//65536)*65536\n"
                           "n,=struct.unpack_from('<I',d,o); b=d[o+4:o+4+n]; assert o+4+n==len(d)\n"
                           "u,=struct.unpack_from('<I',b,0); x=zlib.decompress(b[4:]); assert len(x)==u\n"
                           "s,c=struct.unpack_from('<II',x,0); assert 8+s+c==u\n"
                           "p=8; t=[]\n"
                           "for i in range(7):\n"
                           " k,=struct.unpack_from('<I',x,p); t.append(x[p+4:p+3+k].decode('cp1252')); assert x[p+3+k]==0; p+=4+k\n"
                           "assert p==8+s\n"
                           "m,=struct.unpack_from('<I',x,p); p+=4; names=[]\n"
                           "for i in range(m):\n"
                           " k,=struct.unpack_from('<I',x,p); names.append(x[p+4:p+3+k].decode()); p+=4+k\n"
                           " q,=struct.unpack_from('<I',x,p); names.append(x[p+4:p+8].hex()); p+=4+q\n"
                           "assert p==u\n"
                           "print('|'.join(t+names))\" " +
                  Quote(package),
                  &output),
              0)
        << output;
    // The hex values are the first four bytes of each cursor's data: 00000200 opens a static
    // cursor file and 52494646 is "RIFF", which opens an animated one.
    EXPECT_EQ(output, "Neon Set|(c) 2009 Vantrel|Ann|https://example.com/|Bright cursors|Read me||Arrow|00000200|Busy|"
                      "52494646|Untitled|00000200\n");

    // The package's own installer writes the cursors; each has the pictures of its source.
    const fs::path dest = m_dir / "installed";
    // The test adds no execute permission, so the compiler must already have made the package
    // runnable.
    ASSERT_EQ(orvtest::RunCommand("STOWLINE_INSTALL_TO=" + Quote(dest) + " " + Quote(package) + " 2>&1", &output), 0)
        << output;
    const struct {
        const char* installed;
        const char* source;
        bool animated;
    } files[] = {{"Arrow.cur", "Arrow.cur", false}, {"Busy.ani", "Busy.ani", true}, {"Untitled.cur", "Hand.cur", false}};
    for (const auto& f : files) {
        const Bytes installed = orvtest::ReadAll(dest / f.installed);
        const Bytes source = orvtest::ReadAll(m_dir / f.source);
        ASSERT_FALSE(installed.empty()) << f.installed;
        auto decode = [&f](const Bytes& b) {
            std::vector<std::vector<uint32_t>> pictures;
            for (const ImageNode& n : f.animated ? DecodeAniImages(b.data(), b.size()) : DecodeCurImages(b.data(), b.size()))
                pictures.push_back(n.pixels);
            // Sorting makes the comparison independent of the order in which a file stores its
            // pictures.
            std::sort(pictures.begin(), pictures.end());
            return pictures;
        };
        EXPECT_EQ(decode(installed), decode(source)) << f.installed;
    }
    if (orvtest::HasProgram("icotool")) {
        ASSERT_EQ(orvtest::RunCommand("icotool -l " + Quote(dest / "Arrow.cur"), &output), 0);
        EXPECT_NE(output.find("--width=48 --height=48 --bit-depth=32"), std::string::npos) << output;
        EXPECT_NE(output.find("--width=32 --height=32 --bit-depth=8"), std::string::npos) << output;
    }
}

// The stop flag is raised before the thread starts, so the worker sees it at its first check.
TEST_F(PackageCompiler, StopLeavesNothing) {
    ASSERT_EQ(Compile(true), kCompileStopped);
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_TRUE(fs::is_empty(m_dir / "out"));
}

TEST_F(PackageCompiler, FailuresLeaveNoPartialPackage) {
    // An older package stays as it was when the new one cannot be made.
    const fs::path package = m_dir / "out/Neon Set.exe";
    orvtest::WriteText(package, "old package");

    // The installer is missing from the program's resources.
    orv::SetProgramResources([](const ResId&, const ResId&) { return std::optional<std::vector<uint8_t>>(); });
    EXPECT_EQ(Compile(), kCompileInstallerFailed);
    EXPECT_EQ(GetMessageLogLines().back(), "Temporary Drive may be Full. Please check and try again.");
    // The first two lines are the heading and the rule of dashes, so the first error is at index
    // 2.
    EXPECT_NE(GetMessageLogLines()[2].find("Can't write Install Runtime to"), std::string::npos);
    orv::InstallProgramResources();

    // A disk that fills up while the package is written.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the worker can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    const auto carried = LoadResourceBytes(ResId("VTZB"), ResId("CULINSTALL"));
    ASSERT_TRUE(carried);
    const auto installer = UncompressVtzb(carried->data(), carried->size());
    ASSERT_TRUE(installer);
    small.rlim_cur = installer->size() + 100;  // the installer fits, the data does not
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is lifted, since the limit applies to
    // every file this process writes.
    const int full = Compile();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(full, kCompileFailed);
    EXPECT_EQ(GetMessageLogLines().back(), "Program is running? Disk full?. Please check and try again.");

    // A folder that does not exist.
    g_packageSettings.installLocation = (m_dir / "missing").string();
    EXPECT_EQ(Compile(), kCompileFailed);
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    // The old package must survive all three failures byte for byte, with no partial file beside
    // it.
    EXPECT_EQ(orvtest::ReadAll(package), Bytes({'o', 'l', 'd', ' ', 'p', 'a', 'c', 'k', 'a', 'g', 'e'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator()), 1);
    EXPECT_EQ(TempFiles(), 0u);
}

// Empty places in the list are not counted, a name in any script is installed as it was named,
// and a failure that throws inside the worker is reported and leaves no file.
TEST_F(PackageCompiler, CountsWhatItWritesAndSurvivesAThrow) {
    // The null sits between real groups. Were it counted, the package would announce four cursors
    // but hold three, and loading would refuse it.
    m_pointers.insert(m_pointers.begin() + 1, nullptr);
    const std::string name = "\u0421\u0442\u0440\u0435\u043b\u043a\u0430";
    m_groups[0]->m_strName = name;
    ASSERT_EQ(Compile(), kCompileOk);
    const fs::path package = m_dir / "out/Neon Set.exe";
    auto loaded = LoadPackageData(package, kLangRussian);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->cursors.size(), 3u);
    EXPECT_EQ(loaded->cursors[0].name, name);
    ASSERT_TRUE(InstallCursors((m_dir / "installed").string(), {loaded->cursors[0]}));
    EXPECT_TRUE(fs::exists(m_dir / "installed" / (name + ".cur")));

    // The first compile's package is removed so that an empty folder shows the failing runs left
    // nothing.
    fs::remove(package);
    for (int at : {25, 70}) {
        // The callback throws on the worker's thread, where an uncaught exception would end the
        // whole process. The worker must report exactly 25 and 70 percent, or nothing is thrown
        // and the compile succeeds.
        EXPECT_EQ(Compile(false, [at](int percent) {
                      if (percent == at) throw std::bad_alloc();
                  }),
                  kCompileFailed)
            << at;
        EXPECT_EQ(GetMessageLogLines().back(), "Can't compress CUL file - Not enough memory.") << at;
        EXPECT_TRUE(fs::is_empty(m_dir / "out")) << at;
        EXPECT_EQ(TempFiles(), 0u) << at;
    }
}
