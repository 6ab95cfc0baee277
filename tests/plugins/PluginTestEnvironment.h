#pragma once
// What the plug-ins' tests share: one private runtime folder and a stand-in main program on PATH
// for the whole test program (the plug-ins find their folders once, as in a host), and the
// program's socket answering as when it runs.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/TestSupport.h"

namespace plugintest {

namespace fs = std::filesystem;

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<orvtest::TempDir>();
        s_root = m_dir->path();
        fs::permissions(s_root, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(Runtime());
        fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(Bin());
        ::setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
        const std::string path = Bin().string() + ":/usr/bin:/bin";
        ::setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override { m_dir.reset(); }
    static fs::path Runtime() { return s_root / "runtime"; }
    static fs::path Bin() { return s_root / "bin"; }
    static fs::path TransferFolder() { return Runtime() / "Vantrel/ovpstmp"; }
    static fs::path TransferFile() { return TransferFolder() / "ovps00001.ovp"; }
    // Where the stand-in program installed last records its start. Each installation records in
    // a file of its own: a stand-in that a test started and did not wait for may end during a
    // later test, and must not look like that test's start.
    static fs::path Started() { return s_root / ("started-" + std::to_string(s_installs) + ".txt"); }
    static void NextInstall() { ++s_installs; }

private:
    std::unique_ptr<orvtest::TempDir> m_dir;
    static inline fs::path s_root;
    static inline int s_installs = 0;
};

// The stand-in program records its argument count and first argument in Started().
inline void InstallProgram() {
    Environment::NextInstall();
    const fs::path script = Environment::Bin() / "Orvanet";
    const std::string started = Environment::Started().string();
    orvtest::WriteText(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + started + ".part'\n"
                               "mv '" + started + ".part' '" + started + "'\n");
    fs::permissions(script, fs::perms::owner_all);
}

inline std::string WaitForStart() {
    for (int i = 0; i < 500 && !fs::exists(Environment::Started()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<uint8_t> text = orvtest::ReadAll(Environment::Started());
    return std::string(text.begin(), text.end());
}

// The running program's socket, listening while it lives.
class RunningProgram {
public:
    RunningProgram() {
        m_path = (Environment::Runtime() / "Vantrel/VTOrvanetClass").string();
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        fs::create_directories(Environment::Runtime() / "Vantrel");
        ::unlink(m_path.c_str());
        listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 4) == 0;
    }
    ~RunningProgram() {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    bool listening = false;

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace plugintest
