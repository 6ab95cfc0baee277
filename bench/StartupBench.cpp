// Start-up of Orvanet to its first shown main window, beside a bare window of the same toolkit
// started by the same program file, in the same run; reported as times and their ratio. Both
// start in a fresh home folder on the offscreen platform and end as soon as the window is shown.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path OrvanetProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path() / "Orvanet";
}

// Wall time of one start in seconds; negative when it failed.
double TimeOneStart(const std::filesystem::path& program, bool bare) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-startup-XXXXXX").string();
    const char* home = ::mkdtemp(pattern.data());
    if (!home) return -1;
    const std::string runtime = std::string(home) + "/run";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home, 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv(bare ? "ORVANET_BENCH_BARE_WINDOW" : "ORVANET_BENCH_END_WHEN_SHOWN", "1", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) status = -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return (status == 0) ? seconds : -1;
}

void BM_StartupToShownWindow(benchmark::State& state) {
    const std::filesystem::path program = OrvanetProgram();
    if (program.empty() || !std::filesystem::exists(program)) {
        state.SkipWithError("build/bin/Orvanet is not built");
        return;
    }
    double full = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        const double b = TimeOneStart(program, true);
        const double f = TimeOneStart(program, false);
        if (b < 0 || f < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        bare += b;
        full += f;
        ++runs;
        state.SetIterationTime(f);
    }
    if (runs == 0) return;
    state.counters["orvanet_ms"] = full / runs * 1000;
    state.counters["bare_window_ms"] = bare / runs * 1000;
    state.counters["ratio"] = full / bare;
}

}  // namespace

BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
