// The launcher's cost against what it cannot avoid, as ratios measured in one run, round by round, so
// that load on the machine weighs on both sides of each ratio alike:
//  1. padded package: launcher --diagnostics wall time / a single-threaded OpenSSL SHA-256 (EVP, 1 MiB
//     reads) of the same three executables (bridge, pcbnew, kicad-cli). Goal <= 0.7.
//  2. release package: launcher --diagnostics wall time / a minimal runner that spawns the package's
//     two probe children (bridge and kicad-cli with --version) back to back, each captured through a
//     pipe and waited for. Goal <= 1.2.
//  3. peak resident memory of the launcher's --diagnostics run on the padded package. Goal < 6 MiB.
// With --wine, the Windows launcher of a padded package under Wine against the same kind of baseline
// over its own files; Wine's SHA-256 is software and says nothing of Windows, so it has no goal.
// Prints min / median / max over the rounds; fails only when something does not work, never on a figure.
//
//   verification_bench --padded <launcher> --release <launcher> [--rounds N] [--release-runs N]
//                      [--wine <wine64> <Windows launcher> [--wine-rounds N]]
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "lumenstack/processors.h"

extern char** environ;

namespace lumenstack {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct ChildRun {
  bool succeeded = false;
  std::string output;
};

// The minimal runner: posix_spawn with standard output and error into one pipe and an empty input,
// read to the end, wait4. The same steps as the launcher's probes, with nothing else around them.
ChildRun runCaptured(const std::vector<std::string>& command) {
  ChildRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  const int nullDevice = open("/dev/null", O_RDONLY | O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, nullDevice, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  close(nullDevice);
  if (rc == 0) {
    char buffer[16384];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  close(fds[0]);
  return run;
}

// One thread, one EVP SHA-256 per file, read in 1 MiB blocks: what digesting the files one after
// another costs without anything else.
bool hashOneAfterAnother(const std::vector<std::string>& paths) {
  const auto block = std::make_unique_for_overwrite<unsigned char[]>(1 << 20);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context != nullptr;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ok = ok && fd >= 0 && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    for (ssize_t n; ok && (n = read(fd, block.get(), 1 << 20)) != 0;) {
      ok = n > 0 && EVP_DigestUpdate(context, block.get(), static_cast<std::size_t>(n)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
    if (fd >= 0) close(fd);
  }
  EVP_MD_CTX_free(context);
  return ok;
}

struct Series {
  std::vector<double> values;
  void add(double value) { values.push_back(value); }
  [[nodiscard]] std::string text(int decimals) const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    char line[128];
    std::snprintf(line, sizeof line, "median %.*f (min %.*f, max %.*f)", decimals, median, decimals, sorted.front(),
                  decimals, sorted.back());
    return line;
  }
};

struct Options {
  std::string padded;
  std::string release;
  std::string wine;
  std::string wineLauncher;
  int rounds = 5;
  int releaseRuns = 20;
  int wineRounds = 3;
};

std::optional<std::vector<std::string>> digestedExecutables(const std::string& launcher) {
  const Result<installLayout> layout = discoverLayout(launcher, "", {});
  if (!layout) {
    std::fprintf(stderr, "layout of %s: %s\n", launcher.c_str(), layout.error().message().c_str());
    return std::nullopt;
  }
  return std::vector<std::string>{layout->bridge, layout->editor, layout->cli};
}

// Peak resident memory in MiB, through GNU time, which forks from its own small process: the kernel
// counts the memory that a child had before exec into its peak, and a child spawned from this
// benchmark would start with the benchmark's. 0 when it cannot be read.
double peakMiB(const std::vector<std::string>& command) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "peak-kib=%M"};
  timed.insert(timed.end(), command.begin(), command.end());
  const ChildRun run = runCaptured(timed);
  const std::size_t at = run.output.rfind("peak-kib=");
  if (!run.succeeded || at == std::string::npos) return 0;
  return std::atof(run.output.c_str() + at + 9) / 1024.0;
}

bool failed(const ChildRun& run, std::string_view what) {
  if (run.succeeded) return false;
  std::fprintf(stderr, "%.*s failed:\n%s\n", static_cast<int>(what.size()), what.data(), run.output.c_str());
  return true;
}

int bench(const Options& o) {
  const auto padded = digestedExecutables(o.padded);
  const auto release = digestedExecutables(o.release);
  if (!padded || !release) return 1;
  const std::vector<std::string> paddedRun = {o.padded, "--diagnostics"};
  const std::vector<std::string> releaseRun = {o.release, "--diagnostics"};
  const std::vector<std::string> bridgeProbe = {(*release)[0], "--version"};
  const std::vector<std::string> cliProbe = {(*release)[2], "--version"};

  // One unmeasured round first: the files enter the page cache and the programs are loaded once.
  if (!hashOneAfterAnother(*padded) || failed(runCaptured(paddedRun), "padded --diagnostics") ||
      failed(runCaptured(releaseRun), "release --diagnostics")) {
    return 1;
  }

  Series paddedRatio, paddedSeconds, baselineSeconds, peakMemory, releaseRatio, releaseMs, runnerMs;
  for (int round = 0; round < o.rounds; ++round) {
    auto start = Clock::now();
    if (!hashOneAfterAnother(*padded)) return 1;
    const double baseline = secondsSince(start);
    start = Clock::now();
    const ChildRun launcher = runCaptured(paddedRun);
    const double launcherSeconds = secondsSince(start);
    if (failed(launcher, "padded --diagnostics")) return 1;
    paddedRatio.add(launcherSeconds / baseline);
    paddedSeconds.add(launcherSeconds);
    baselineSeconds.add(baseline);
    const double peak = peakMiB(paddedRun);
    if (peak <= 0) {
      std::fprintf(stderr, "no peak memory figure from /usr/bin/time\n");
      return 1;
    }
    peakMemory.add(peak);

    // The small package: runs alternate, so a burst of load hits both sides.
    double launcherTotal = 0;
    double runnerTotal = 0;
    for (int run = 0; run < o.releaseRuns; ++run) {
      start = Clock::now();
      const ChildRun bridge = runCaptured(bridgeProbe);
      const ChildRun cli = runCaptured(cliProbe);
      runnerTotal += secondsSince(start);
      if (failed(bridge, "bridge --version") || failed(cli, "kicad-cli --version")) return 1;
      start = Clock::now();
      const ChildRun document = runCaptured(releaseRun);
      launcherTotal += secondsSince(start);
      if (failed(document, "release --diagnostics")) return 1;
    }
    releaseRatio.add(launcherTotal / runnerTotal);
    releaseMs.add(launcherTotal * 1000 / o.releaseRuns);
    runnerMs.add(runnerTotal * 1000 / o.releaseRuns);
  }

  std::printf("processors available: %zu; %d rounds, %d release runs per round\n", availableProcessors(), o.rounds,
              o.releaseRuns);
  std::printf("padded package, --diagnostics / one-thread OpenSSL SHA-256 of its 3 executables (goal <= 0.7):\n");
  std::printf("  ratio   %s\n  launcher %s s, baseline %s s\n", paddedRatio.text(3).c_str(),
              paddedSeconds.text(3).c_str(), baselineSeconds.text(3).c_str());
  std::printf("release package, --diagnostics / minimal runner of its two probes (goal <= 1.2):\n");
  std::printf("  ratio   %s\n  launcher %s ms, runner %s ms\n", releaseRatio.text(3).c_str(), releaseMs.text(2).c_str(),
              runnerMs.text(2).c_str());
  std::printf("padded package, --diagnostics peak resident memory (goal < 6 MiB):\n  %s MiB\n",
              peakMemory.text(2).c_str());

  if (o.wine.empty()) return 0;
  const auto wineFiles = digestedExecutables(o.wineLauncher);
  if (!wineFiles) return 1;
  const std::vector<std::string> wineRun = {o.wine, o.wineLauncher, "--diagnostics"};
  if (failed(runCaptured(wineRun), "Wine --diagnostics")) return 1;
  Series wineRatio, wineSeconds;
  for (int round = 0; round < o.wineRounds; ++round) {
    auto start = Clock::now();
    if (!hashOneAfterAnother(*wineFiles)) return 1;
    const double baseline = secondsSince(start);
    start = Clock::now();
    if (failed(runCaptured(wineRun), "Wine --diagnostics")) return 1;
    const double seconds = secondsSince(start);
    wineRatio.add(seconds / baseline);
    wineSeconds.add(seconds);
  }
  std::printf("Windows launcher under Wine, padded package, --diagnostics / native one-thread SHA-256 (no goal):\n");
  std::printf("  ratio   %s\n  launcher %s s\n", wineRatio.text(3).c_str(), wineSeconds.text(3).c_str());
  return 0;
}

}  // namespace
}  // namespace lumenstack

int main(int argc, char** argv) {
  lumenstack::Options o;
  const auto count = [](const char* text) { return std::max(1, std::atoi(text)); };
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--padded" && hasValue) {
      o.padded = argv[++i];
    } else if (option == "--release" && hasValue) {
      o.release = argv[++i];
    } else if (option == "--rounds" && hasValue) {
      o.rounds = count(argv[++i]);
    } else if (option == "--release-runs" && hasValue) {
      o.releaseRuns = count(argv[++i]);
    } else if (option == "--wine" && i + 2 < argc) {
      o.wine = argv[++i];
      o.wineLauncher = argv[++i];
    } else if (option == "--wine-rounds" && hasValue) {
      o.wineRounds = count(argv[++i]);
    } else {
      o.padded.clear();
      break;
    }
  }
  if (o.padded.empty() || o.release.empty()) {
    std::fprintf(stderr,
                 "usage: verification_bench --padded <launcher> --release <launcher> [--rounds N] [--release-runs N]\n"
                 "                          [--wine <wine64> <Windows launcher> [--wine-rounds N]]\n");
    return 2;
  }
  return lumenstack::bench(o);
}
