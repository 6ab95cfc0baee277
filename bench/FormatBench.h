#pragma once
// Shared by the format benchmarks: a 2000 x 2000 picture, a scratch folder, and Pillow timing the
// same work in-process, run by turns with ours, so that each benchmark reports its time as a
// ratio to Pillow's ("vs_pillow", below 1 is faster). Without Pillow the ratio is left out.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/PackedDib.h"

namespace orvbench {

constexpr int kSide = 2000;

// A photo-like picture of `bits` (24 or 32) bits, 2000 pixels a side unless told: gradients,
// edges and some noise.
inline PackedDib TestPicture(int bits, int side = kSide) {
    PackedDib dib = CreateDib(side, side, static_cast<uint16_t>(bits));
    uint8_t* p = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(side, bits);
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* q = p + stride * static_cast<size_t>(y) + static_cast<size_t>(bits / 8) * x;
            const int noise = static_cast<int>((seed >> 16) & 7);
            q[0] = static_cast<uint8_t>((x * 255 / side + noise) & 255);
            q[1] = static_cast<uint8_t>((y * 255 / side + noise) & 255);
            q[2] = static_cast<uint8_t>(((x / 50 + y / 50) % 2) ? 220 : 30);
            if (bits == 32) q[3] = static_cast<uint8_t>((x + y) % 256);
        }
    return dib;
}

// A file the benchmark needs could not be made: stopped with a word, never timed on nothing.
inline void Require(bool made, const char* what) {
    if (made) return;
    std::fprintf(stderr, "The benchmark could not make %s.\n", what);
    std::abort();
}

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "orvbench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
        return std::filesystem::path(templ);
    }();
    return dir;
}

inline const std::string& Python() {
    static const std::string python = [] {
        for (const char* py : {"/usr/bin/python3", "python3"})
            if (std::system((std::string(py) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0) return std::string(py);
        return std::string();
    }();
    return python;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pillow doing the same work in a Python process of its own, timed inside that process: `setup`
// (statements) runs once untimed, then each Time() runs the expression `op` once and answers its
// seconds. Start-up, imports and setup never count. Not ok() without Pillow.
class PillowPeer {
public:
    PillowPeer(const std::string& setup, const std::string& op) {
        if (Python().empty()) return;
        const auto script = ScratchDir() / "peer.py";
        std::ofstream(script) << "import sys, time\nfrom PIL import Image\n"
                              << setup << "\n"
                              << "def op():\n    return (" << op << ")\n"
                              << "op()\nprint('ready', flush=True)\n"
                              << "for line in sys.stdin:\n"
                              << "    t = time.perf_counter(); op(); t = time.perf_counter() - t\n"
                              << "    print(repr(t), flush=True)\n";
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]), ::close(toChild[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[0]), ::close(toChild[1]), ::close(fromChild[0]), ::close(fromChild[1]);
            const std::string path = script.string();
            ::execl(Python().c_str(), Python().c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]), ::close(fromChild[1]);
        m_in = ::fdopen(toChild[1], "w");
        m_out = ::fdopen(fromChild[0], "r");
        char ready[16] = {};
        m_ok = m_pid > 0 && m_in && m_out && std::fscanf(m_out, "%15s", ready) == 1 && std::string(ready) == "ready";
    }
    ~PillowPeer() {
        if (m_in) std::fclose(m_in);  // the peer's loop ends with its input
        if (m_out) std::fclose(m_out);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    PillowPeer(const PillowPeer&) = delete;
    PillowPeer& operator=(const PillowPeer&) = delete;

    bool ok() const { return m_ok; }
    double Time() {
        double seconds = 0;
        if (!m_ok || std::fputs("\n", m_in) < 0 || std::fflush(m_in) != 0 || std::fscanf(m_out, "%lf", &seconds) != 1)
            m_ok = false;
        return seconds;
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_in = nullptr;
    std::FILE* m_out = nullptr;
    bool m_ok = false;
};

// Runs `work` in the benchmark loop, and Pillow's `op` once after each of our runs (that part
// untimed), so that both sides see the machine in the same state. Counter vs_pillow: median of
// our runs over median of Pillow's (below 1 is faster); pillow_ms: Pillow's median. Answers the
// median of our runs in seconds.
template <typename Work>
double RunAgainstPillow(benchmark::State& state, const std::string& setup, const std::string& op, Work work) {
    using Clock = std::chrono::steady_clock;
    PillowPeer peer(setup, op);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (peer.ok()) {
            state.PauseTiming();
            theirs.push_back(peer.Time());
            state.ResumeTiming();
        }
    }
    if (peer.ok() && !theirs.empty() && Median(theirs) > 0) {
        state.counters["vs_pillow"] = Median(ours) / Median(theirs);
        state.counters["pillow_ms"] = Median(theirs) * 1e3;
    } else {
        state.SetLabel("Pillow missing: no ratio");
    }
    return Median(ours);
}

// Writes a 2000 x 2000 file with Pillow (for formats the program does not write).
inline bool PillowSave(const std::filesystem::path& file, const std::string& mode, const std::string& args) {
    if (Python().empty()) return false;
    const auto script = ScratchDir() / "save.py";
    std::ofstream(script) << "from PIL import Image\n"
                          << "im = Image.linear_gradient('L').resize((" << kSide << ", " << kSide << "))\n"
                          << "im = Image.merge('RGB', (im, im.rotate(90), im.transpose(Image.FLIP_LEFT_RIGHT)))\n"
                          << "im.convert('" << mode << "').save(r'''" << file.string() << "''', " << args << ")\n";
    return std::system((Python() + " " + script.string()).c_str()) == 0;
}

}  // namespace orvbench
