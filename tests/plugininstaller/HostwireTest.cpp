// Hostwire as the main program starts it: a copy of the program in a private folder beside
// "plugin.vtzb", the destination as its command line.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/TestSupport.h"
#include "plugininstaller/PluginInstaller.h"
#include "util/Vtzb.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> PluginBytes() {
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 300) & 0xFF);
    return bytes;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

class HostwireRun : public ::testing::Test {
protected:
    void SetUp() override {
        work = dir / "work";
        fs::create_directory(work);
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(ORV_HOSTWIRE_PATH, work / "Hostwire");
        payload = work / "plugin.vtzb";
    }
    void WritePayload(const std::vector<uint8_t>& plugin) {
        auto block = CompressToVtzb(plugin.data(), plugin.size());
        ASSERT_TRUE(block);
        orvtest::WriteAll(payload, *block);
    }
    // The command that starts Hostwire. Its ordinary rules are those of a normal user: when the
    // tests run as root, it runs as "nobody" through setpriv, the test folder handed over to it.
    std::string Hostwire() const {
        if (m_asRoot || ::geteuid() != 0) return Quote(work / "Hostwire");
        orvtest::RunCommand("chown -R nobody:nogroup " + Quote(dir.path()));
        return "setpriv --reuid=nobody --regid=nogroup --clear-groups " + Quote(work / "Hostwire");
    }
    // Runs Hostwire with `args` (already quoted) and `input` on standard input; `output` gets
    // what it wrote on standard error.
    int Run(const std::string& args, std::string* output, const std::string& input = "") {
        return orvtest::RunCommand("printf '" + input + "' | " + Hostwire() + " " + args + " 2>&1", output);
    }

    orvtest::TempDir dir;
    fs::path work;
    fs::path payload;
    bool m_asRoot = false;
};

// Hostwire as root (how pkexec starts it, and how CI runs the tests).
class HostwireRoot : public HostwireRun {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the rules of a root run need root";
        HostwireRun::SetUp();
        m_asRoot = true;
    }
};

// Shell text that waits until the program started as $pid runs from `exe`.
std::string WaitForStart(const fs::path& exe) {
    return "while [ \"$(readlink /proc/$pid/exe)\" != " + Quote(exe) + " ]; do sleep 0.02; done; ";
}

std::string Message(int id) { return std::string(GetHostwireMessage(id)); }

}  // namespace

TEST(HostwireDestination, OnlyThePluginNamesInAbsoluteFolders) {
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/opt/host/Plug-ins/Vantrel/ExportToOrvanet.aip", true},
        {"/opt/host/Plug-ins/ExportToOrvanet.8be", true},
        {"/opt/host with blanks/ExportToOrvanet.aip", true},
        {"/opt/host/Plug-ins/ExportToOrvanet.so", false},
        {"/opt/host/Plug-ins/exporttoorvanet.aip", false},
        {"/etc/passwd", false},
        {"/opt/host/../../etc/ExportToOrvanet.aip", false},
        {"/opt/./host/ExportToOrvanet.aip", false},
        {"/opt//host/ExportToOrvanet.aip", false},
        {"opt/host/ExportToOrvanet.aip", false},
        {"/ExportToOrvanet.aip", false},
        {"/opt/host/ExportToOrvanet.aip/", false},
        {"/opt/ho\nst/ExportToOrvanet.aip", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptedPluginDestination(c.path), c.accepted) << c.path;
}

TEST(HostwireFolders, MissingLevelsAreCreatedAndFilesRefused) {
    orvtest::TempDir dir;
    EXPECT_TRUE(CreateFolderLevels((dir / "a/b/c/").string()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    orvtest::WriteText(dir / "file", "x");
    EXPECT_FALSE(CreateFolderLevels((dir / "file/sub").string()));
    EXPECT_FALSE(CreateFolderLevels("/a"));
}

TEST_F(HostwireRun, NoCommandLineEndsAtOnceAndKeepsThePayload) {
    WritePayload(PluginBytes());
    std::string output;
    EXPECT_EQ(Run("", &output), 0);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(fs::exists(payload));
}

TEST_F(HostwireRun, InstallsIntoMissingFoldersAndDeletesThePayload) {
    WritePayload(PluginBytes());
    const fs::path dest = dir / "host/Plug-ins/Vantrel/ExportToOrvanet.aip";
    std::string output;
    EXPECT_EQ(Run(Quote(dest), &output), 0);
    EXPECT_NE(output.find(Message(kMsgInstalled)), std::string::npos) << output;
    EXPECT_EQ(orvtest::ReadAll(dest), PluginBytes());
    EXPECT_FALSE(fs::exists(payload));
    // Nothing else is left in the plug-in folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dest.parent_path()), fs::directory_iterator()), 1);
}

// A payload that is no VTZB block, one cut short and one of nothing are refused; the plug-in
// already installed stays as it was.
TEST_F(HostwireRun, ForeignOrDamagedPayloadIsRefusedAndRemoved) {
    const std::vector<uint8_t> old(200000, 0x5A);
    for (const std::string kind : {"magic", "stream", "empty"}) {
        auto block = kind == "empty" ? *CompressToVtzb(nullptr, 0) : *CompressToVtzb(PluginBytes().data(), PluginBytes().size());
        if (kind == "magic") block[0] = 'X';
        else if (kind == "stream") block.resize(block.size() / 2);
        orvtest::WriteAll(payload, block);
        const fs::path dest = dir / "host/ExportToOrvanet.aip";
        fs::create_directories(dest.parent_path());
        orvtest::WriteAll(dest, old);
        std::string output;
        EXPECT_EQ(Run(Quote(dest), &output), kMsgCannotLoadData) << kind;
        EXPECT_NE(output.find(Message(kMsgCannotLoadData)), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(payload)) << kind;
        EXPECT_EQ(orvtest::ReadAll(dest), old) << kind;
    }
}

TEST_F(HostwireRun, PayloadFolderMustBePrivateAndPayloadNoLink) {
    WritePayload(PluginBytes());
    const fs::path dest = dir / "host/ExportToOrvanet.aip";
    fs::permissions(work, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec, fs::perm_options::add);
    std::string output;
    EXPECT_EQ(Run(Quote(dest), &output), kMsgCannotLoadData);
    EXPECT_TRUE(fs::exists(payload));  // not our folder: nothing is deleted there
    EXPECT_FALSE(fs::exists(dest));

    fs::permissions(work, fs::perms::owner_all, fs::perm_options::replace);
    fs::rename(payload, dir / "elsewhere.vtzb");
    fs::create_symlink(dir / "elsewhere.vtzb", payload);
    EXPECT_EQ(Run(Quote(dest), &output), kMsgCannotLoadData);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_TRUE(fs::exists(dir / "elsewhere.vtzb"));
    // The link itself is removed from the private folder, as a damaged payload is.
    EXPECT_FALSE(fs::is_symlink(payload));
}

TEST_F(HostwireRun, RefusedDestinationsWriteNothing) {
    const fs::path victim = dir / "victim";
    orvtest::WriteText(victim, "keep");
    fs::create_directories(dir / "host");
    for (const fs::path& dest : {dir / "host/../victim", dir / "host/ExportToOrvanet.sh"}) {
        WritePayload(PluginBytes());
        std::string output;
        EXPECT_EQ(Run(Quote(dest), &output), kMsgCannotCopy) << dest;
        EXPECT_NE(output.find(Message(kMsgCannotCopy)), std::string::npos) << output;
        EXPECT_EQ(orvtest::ReadAll(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    }
    EXPECT_FALSE(fs::exists(dir / "host/ExportToOrvanet.sh"));
}

TEST_F(HostwireRun, FolderThatIsAFileFailsWithTheFolderMessage) {
    WritePayload(PluginBytes());
    orvtest::WriteText(dir / "host", "a file");
    std::string output;
    EXPECT_EQ(Run(Quote(dir / "host/Vantrel/ExportToOrvanet.aip"), &output), kMsgCannotCreateFolder);
    EXPECT_NE(output.find(Message(kMsgCannotCreateFolder)), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(payload));
}

// A plug-in in use is a running program's file here: it cannot be opened for writing until the
// program has ended.
TEST_F(HostwireRun, PluginInUseWaitsForRetryOrCancel) {
    const fs::path dest = dir / "host/ExportToOrvanet.aip";
    fs::create_directories(dest.parent_path());
    fs::copy_file("/bin/sleep", dest);
    const std::vector<uint8_t> old = orvtest::ReadAll(dest);

    WritePayload(PluginBytes());
    std::string output;
    int status = orvtest::RunCommand(Quote(dest) + " 30 & pid=$!; " + WaitForStart(dest) + "printf 'c\\n' | " +
                                         Hostwire() + " " + Quote(dest) + " 2>&1; status=$?; kill $pid; exit $status",
                                     &output);
    EXPECT_EQ(status, kHostwireExitCancelled);
    EXPECT_NE(output.find(Message(kMsgPluginInUse)), std::string::npos) << output;
    EXPECT_EQ(output.find(Message(kMsgInstalled)), std::string::npos) << output;
    EXPECT_EQ(orvtest::ReadAll(dest), old);

    WritePayload(PluginBytes());
    // The host ends only once Hostwire has asked.
    const std::string log = Quote(dir / "log");
    status = orvtest::RunCommand(
        Quote(dest) + " 30 & pid=$!; " + WaitForStart(dest) + "{ until grep -q Retry " + log +
            " 2>/dev/null; do sleep 0.02; done; kill $pid; "
            "while readlink /proc/$pid/exe >/dev/null 2>&1; do sleep 0.02; done; echo r; } | " +
            Hostwire() + " " + Quote(dest) + " 2>" + log + "; cat " + log,
        &output);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find(Message(kMsgPluginInUse)), std::string::npos) << output;
    EXPECT_NE(output.find(Message(kMsgInstalled)), std::string::npos) << output;
    EXPECT_EQ(orvtest::ReadAll(dest), PluginBytes());
}

// Each failure an ordinary user's install meets, made on the disk: Hostwire ends with the message
// and the cause the system gave (the file or folder and its words), never asks Retry for what
// waiting cannot mend, keeps an old plug-in as it was, and takes back the folders it made.
TEST_F(HostwireRun, EachFailureEndsWithItsCauseAndTakesBackItsFolders) {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases are made as root and run as nobody";
    struct Case {
        const char* failure;
        std::function<void(const fs::path& host)> make;  // on the host folder, made empty
        const char* destination;                         // below the host folder
        int exit;
        std::string cause;  // its words, after the quoted path
        const char* quoted; // the path the cause names, below the host folder
    };
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const Case cases[] = {
        {"full volume", [](const fs::path&) {}, "Plug-ins/Vantrel/ExportToOrvanet.aip", kMsgCannotCopy,
         std::strerror(ENOSPC), "Plug-ins/Vantrel/ExportToOrvanet.aip"},
        {"555 folder", [](const fs::path& h) { fs::create_directories(h / "Plug-ins"); },
         "Plug-ins/ExportToOrvanet.aip", kMsgCannotCopy, std::strerror(EACCES), "Plug-ins/ExportToOrvanet.aip"},
        {"555 folder above the ones to make", [](const fs::path& h) { fs::create_directories(h / "Plug-ins"); },
         "Plug-ins/Host/Vantrel/ExportToOrvanet.aip", kMsgCannotCreateFolder, std::strerror(EACCES), "Plug-ins/Host"},
        {"read-only old plug-in",
         [&](const fs::path& h) {
             fs::create_directories(h / "Plug-ins");
             orvtest::WriteAll(h / "Plug-ins/ExportToOrvanet.aip", old);
         },
         "Plug-ins/ExportToOrvanet.aip", kMsgPluginNotWritable, std::strerror(EACCES), "Plug-ins/ExportToOrvanet.aip"},
        {"old plug-in replaced by a folder",
         [](const fs::path& h) { fs::create_directories(h / "Plug-ins/ExportToOrvanet.aip"); },
         "Plug-ins/ExportToOrvanet.aip", kMsgCannotCopy, "it is a folder, not a file", "Plug-ins/ExportToOrvanet.aip"},
        {"folder that is a file", [](const fs::path& h) { orvtest::WriteText(h / "Plug-ins", "a file"); },
         "Plug-ins/Vantrel/ExportToOrvanet.aip", kMsgCannotCreateFolder, "it is a file, not a folder", "Plug-ins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const fs::path host = dir / "host";
        const bool full = std::string(c.failure) == "full volume";
        fs::create_directories(host);
        if (full) {
            // Room for folders but not for the plug-in.
            ASSERT_EQ(::mount("tmpfs", host.c_str(), "tmpfs", 0, "size=12k,mode=0755"), 0);
        }
        c.make(host);
        WritePayload(PluginBytes());
        const std::string hostwire = Hostwire();  // hands the folders to the user
        if (std::string(c.failure).starts_with("555")) fs::permissions(host / "Plug-ins", fs::perms(0555));
        if (std::string(c.failure).starts_with("read-only")) fs::permissions(host / "Plug-ins/ExportToOrvanet.aip", fs::perms(0444));
        std::string output;
        const int status = orvtest::RunCommand("printf 'r\\nr\\n' | " + hostwire + " " + Quote(host / c.destination) + " 2>&1", &output);
        EXPECT_EQ(status, c.exit) << output;
        EXPECT_NE(output.find(Message(c.exit)), std::string::npos) << output;
        const std::string causeLine = std::string(kHostwireCaption) + ": " + kHostwireCauseMark + "\"" +
                                      (host / c.quoted).string() + "\": " + c.cause + "\n";
        EXPECT_NE(output.find(causeLine), std::string::npos) << output;
        EXPECT_EQ(output.find("Retry"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(payload));
        // Nothing the run made stays; what was there is as it was.
        if (full) {
            EXPECT_EQ(std::distance(fs::directory_iterator(host), fs::directory_iterator()), 0);
        } else if (std::string(c.failure).starts_with("read-only")) {
            EXPECT_EQ(orvtest::ReadAll(host / "Plug-ins/ExportToOrvanet.aip"), old);
            EXPECT_EQ(std::distance(fs::directory_iterator(host / "Plug-ins"), fs::directory_iterator()), 1);
        } else if (std::string(c.failure).starts_with("555")) {
            EXPECT_EQ(std::distance(fs::directory_iterator(host / "Plug-ins"), fs::directory_iterator()), 0);
        }
        if (full) ::umount2(host.c_str(), MNT_DETACH);
        fs::permissions(host, fs::perms::owner_all, fs::perm_options::add);
        if (fs::is_directory(host / "Plug-ins")) fs::permissions(host / "Plug-ins", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(host);
    }
}

// The user's run over an old plug-in, judged by stat, getfacl and ls -i: the file keeps its mode,
// its other name, its access list, another user's ownership in a shared group folder, and a link
// at its name leads to the file written; a new plug-in takes the mode the umask gives. Each run
// says it installed the plug-in.
TEST_F(HostwireRun, AnOldPluginKeepsWhatItIsAndANewOneTakesTheUmask) {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases are made as root and run as nobody";
    const fs::path folder = dir / "host/Plug-ins";
    const fs::path plugin = folder / "ExportToOrvanet.8be";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // Runs in the plug-in folder.
    const auto shell = [&](const std::string& command) {
        std::string output;
        EXPECT_EQ(orvtest::RunCommand("cd " + Quote(folder) + " && " + command + " 2>&1", &output), 0)
            << command << "\n" << output;
        return output;
    };
    const auto stat = [&](const fs::path& file) { return shell("stat -c '%a %U %G %h' " + Quote(file)); };
    const struct Case {
        const char* plugin;
        const char* umask;
        std::string setUp;  // shell commands on the folder handed to the user, in the folder
        std::function<void()> check;
    } cases[] = {
        {"0600", "022", "chmod 600 ExportToOrvanet.8be", [&] { EXPECT_EQ(stat(plugin), "600 nobody nogroup 1\n"); }},
        {"with a second name", "022", "ln ExportToOrvanet.8be other.8be",
         [&] {
             EXPECT_EQ(shell("ls -i ExportToOrvanet.8be | cut -d' ' -f1"), shell("ls -i other.8be | cut -d' ' -f1"));
             EXPECT_EQ(orvtest::ReadAll(folder / "other.8be"), PluginBytes());
         }},
        {"with an access list", "022", "setfacl -m u:daemon:rw ExportToOrvanet.8be",
         [&] { EXPECT_NE(shell("getfacl -cp ExportToOrvanet.8be").find("user:daemon:rw-"), std::string::npos); }},
        {"of another user, 664 in a 2775 group folder", "022",
         "chown root:nogroup . && chmod 2775 . && chown daemon:nogroup ExportToOrvanet.8be && chmod 664 ExportToOrvanet.8be",
         [&] { EXPECT_EQ(stat(plugin), "664 daemon nogroup 1\n"); }},
        {"behind a link", "022", "mv ExportToOrvanet.8be real.8be && ln -s real.8be ExportToOrvanet.8be",
         [&] {
             EXPECT_TRUE(fs::is_symlink(plugin));
             EXPECT_EQ(orvtest::ReadAll(folder / "real.8be"), PluginBytes());
         }},
        {"new, umask 077", "077", "rm ExportToOrvanet.8be", [&] { EXPECT_EQ(stat(plugin), "600 nobody nogroup 1\n"); }},
        {"new, umask 002", "002", "rm ExportToOrvanet.8be", [&] { EXPECT_EQ(stat(plugin), "664 nobody nogroup 1\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        fs::create_directories(folder);
        orvtest::WriteAll(plugin, old);
        WritePayload(PluginBytes());
        const std::string hostwire = Hostwire();  // hands the folders to the user
        shell(c.setUp);
        const std::string output = shell("umask " + std::string(c.umask) + " && " + hostwire + " " + Quote(plugin) + " </dev/null");
        EXPECT_NE(output.find(Message(kMsgInstalled)), std::string::npos) << output;
        EXPECT_EQ(orvtest::ReadAll(plugin), PluginBytes());
        c.check();
        fs::remove_all(dir / "host");
    }
}

TEST(HostwireRootRules, OnlyPluginFoldersOrTheirVantrelFolder) {
    const struct {
        const char* folder;
        bool accepted;
    } cases[] = {
        {"/opt/Adobe/Illustrator/Plug-ins", true},
        {"/opt/Adobe/Illustrator/Plug-ins/Vantrel", true},
        {"/usr/lib/gimp/2.0/plug-ins", true},
        {"/opt/host/plugins/Vantrel", true},
        {"/opt/host/Plug-ins/Other", false},
        {"/opt/host/Plug-ins/Vantrel/Vantrel", false},
        {"/etc", false},
        {"/etc/cron.d", false},
        {"Plug-ins", false},
        {"/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsRootPluginFolder(c.folder), c.accepted) << c.folder;
}

// As root: a folder that is no plug-in folder is refused with the rule said (a writable folder of
// the user's own too), a missing Plug-ins folder of an existing host is made, the host's own
// folders never, and no link is followed on the way, nor one at the plug-in's name.
TEST_F(HostwireRoot, WritesOnlyIntoPluginFoldersThroughNoLink) {
    fs::create_directories(dir / "host/Plug-ins");
    fs::create_directories(dir / "other");
    fs::create_directories(dir / "myplugs");
    fs::create_directory_symlink(dir / "host", dir / "link");
    const struct {
        fs::path destination;
        int message;
    } refused[] = {
        {dir / "host/ExportToOrvanet.aip", kMsgRootPluginFoldersOnly},  // not a plug-in folder
        {dir / "myplugs/ExportToOrvanet.8be", kMsgRootPluginFoldersOnly},
        {dir / "other/Vantrel/ExportToOrvanet.aip", kMsgRootPluginFoldersOnly},
        {dir / "link/Plug-ins/Vantrel/ExportToOrvanet.aip", kMsgCannotCreateFolder},  // a link on the way
        {dir / "nohost/Plug-ins/Vantrel/ExportToOrvanet.aip", kMsgCannotCreateFolder},  // no such host
    };
    for (const auto& c : refused) {
        WritePayload(PluginBytes());
        std::string output;
        EXPECT_EQ(Run(Quote(c.destination), &output), c.message) << c.destination;
        EXPECT_NE(output.find(Message(c.message)), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(payload)) << c.destination;
    }
    EXPECT_NE(Message(kMsgRootPluginFoldersOnly).find("as root, plug-ins are installed only into a Plug-ins folder"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "host/ExportToOrvanet.aip"));
    EXPECT_FALSE(fs::exists(dir / "myplugs/ExportToOrvanet.8be"));
    EXPECT_FALSE(fs::exists(dir / "host/Plug-ins/Vantrel"));
    EXPECT_FALSE(fs::exists(dir / "other/Vantrel"));
    EXPECT_FALSE(fs::exists(dir / "nohost"));

    orvtest::WriteText(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "host/Plug-ins/ExportToOrvanet.8be");
    WritePayload(PluginBytes());
    std::string output;
    EXPECT_EQ(Run(Quote(dir / "host/Plug-ins/ExportToOrvanet.8be"), &output), kMsgCannotCopy);
    EXPECT_NE(output.find("ExportToOrvanet.8be\": it is not a file"), std::string::npos) << output;
    EXPECT_EQ(orvtest::ReadAll(dir / "victim"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));

    for (const fs::path& destination : {dir / "host/Plug-ins/Vantrel/ExportToOrvanet.aip",
                                        dir / "other/Plug-ins/Vantrel/ExportToOrvanet.aip",
                                        dir / "third/plugins/ExportToOrvanet.8be"}) {
        if (destination.parent_path().filename() == "plugins") fs::create_directories(dir / "third");
        WritePayload(PluginBytes());
        std::string output;
        EXPECT_EQ(Run(Quote(destination), &output), 0) << destination << output;
        EXPECT_EQ(orvtest::ReadAll(destination), PluginBytes()) << destination;
    }
}

TEST_F(HostwireRoot, PayloadFolderBelongsToTheInvokingUserAndIsReachedThroughNoLink) {
    EXPECT_TRUE(IsPrivateFolder(work.string(), 0));
    fs::create_directory_symlink(work, dir / "worklink");
    EXPECT_FALSE(IsPrivateFolder((dir / "worklink").string(), 0));
    EXPECT_FALSE(IsPrivateFolder((dir / "worklink/").string(), 0));
    // A private folder of root is not the folder of another user who asked for the run.
    const uid_t nobody = 65534;
    EXPECT_FALSE(IsPrivateFolder(work.string(), nobody));
    WritePayload(PluginBytes());
    EXPECT_FALSE(LoadPluginPayload(work.string(), nobody));
    EXPECT_TRUE(fs::exists(payload));
    ASSERT_EQ(::chown(work.c_str(), nobody, nobody), 0);
    EXPECT_FALSE(LoadPluginPayload(work.string(), nobody));  // the payload is still root's
    EXPECT_FALSE(fs::exists(payload));  // and is removed from the user's folder
    WritePayload(PluginBytes());
    ASSERT_EQ(::chown(payload.c_str(), nobody, nobody), 0);
    EXPECT_EQ(LoadPluginPayload(work.string(), nobody), PluginBytes());
}
