// Only the running of a case's rounds and the statistics of its timings.
#include "bench/measure.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench {
namespace {

// The middle value, or the mean of the two middle ones; zero for none.
template <class T>
T MedianOf(std::vector<T> values) {
  if (values.empty()) return T{};
  // Sorts the function's own copy, so the caller's figures stay in the order of the runs.
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For whole-number types the mean of the two middle values drops its fraction: 3 and 4 give 3 as
  // longs but 3.5 as doubles.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One run of `runner`, checked; false when its runs are to stop.
bool RunOnce(Runner& runner, const CaseSettings& settings, const std::filesystem::path& scratch,
             Timing& timing, bool timed) {
  // The order matters: what the preparation writes is flushed next, and what it leaves cached is
  // dropped after that, so neither weighs on the run being timed.
  runner.prepare();
  if (settings.flush) FlushWrites();
  if (settings.cold && !DropCaches()) throw std::runtime_error("cannot drop the caches");
  const RunResult result = RunChild(runner.command, scratch, settings.limitSeconds);
  // Tested before the result is judged, so that a run cut short by the user is not recorded as a
  // time-out or a wrong answer.
  if (Interrupted()) throw std::runtime_error("interrupted");
  if (result.timedOut) {
    timing.timedOut = true;
    std::fprintf(stderr, "    %s: over %.0f s, stopped\n", runner.name.c_str(),
                 settings.limitSeconds);
    return false;
  }
  timing.failure = runner.check(result);
  if (!timing.failure.empty()) {
    std::fprintf(stderr, "    %s: WRONG ANSWER: %s\n", runner.name.c_str(), timing.failure.c_str());
    return false;
  }
  // The three lists grow together, so one index means the same run in each of them.
  if (timed) {
    timing.seconds.push_back(result.seconds);
    timing.peakRssKiB.push_back(result.peakRssKiB);
    timing.bytesRead.push_back(result.bytesRead);
  }
  std::fprintf(stderr, "    %-34s %8.3f s %8.1f MB%s\n", runner.name.c_str(), result.seconds,
               result.peakRssKiB / 1024.0, timed ? "" : "  (warm-up)");
  return true;
}

}  // namespace

double Timing::Median() const { return MedianOf(seconds); }
// Needs at least one timed run, since the iterator of an empty list must not be dereferenced;
// Measured() tells whether there is one.
double Timing::Fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
double Timing::Slowest() const { return *std::max_element(seconds.begin(), seconds.end()); }
long Timing::MedianRssKiB() const { return MedianOf(peakRssKiB); }
long long Timing::MedianBytesRead() const {
  // A -1 sorted in among real counts would shift the median: -1, 100 and 300 would give 100,
  // though the unknown run may have read 500 bytes.
  if (std::find(bytesRead.begin(), bytesRead.end(), -1) != bytesRead.end()) return -1;
  return MedianOf(bytesRead);
}

const Timing& CaseResult::Of(const std::string& name) const {
  for (const Timing& timing : timings) {
    if (timing.name == name) return timing;
  }
  return timings.front();
}

bool CaseResult::Failed() const {
  // A time-out alone does not count as a failure here.
  return std::any_of(timings.begin(), timings.end(),
                     [](const Timing& timing) { return !timing.failure.empty(); });
}

CaseResult RunCase(const std::string& title, std::vector<Runner>& runners,
                   const CaseSettings& settings, const std::filesystem::path& scratch) {
  CaseResult result;
  result.title = title;
  result.limitSeconds = settings.limitSeconds;
  result.settings = "median of " + std::to_string(settings.rounds) + " runs" +
                    (settings.warmUp ? " after a warm-up run" : "") +
                    (settings.cold ? ", caches dropped before each run" : ", warm cache") +
                    (settings.flush ? ", dirty pages written out before each run" : "");
  for (const Runner& runner : runners) {
    // Built in the order of the runners, so that one index below finds a runner, its timing and
    // its flag in `going`.
    result.timings.push_back({runner.name, {}, {}, {}, "", false});
  }
  std::vector<bool> going(runners.size(), true);
  std::fprintf(stderr, "== %s (%s)\n", title.c_str(), result.settings.c_str());
  // The warm-up is an extra round 0: five rounds with a warm-up make six passes, the first
  // untimed.
  const int rounds = settings.rounds + (settings.warmUp ? 1 : 0);
  for (int round = 0; round < rounds; ++round) {
    const bool timed = !settings.warmUp || round > 0;
    for (std::size_t step = 0; step < runners.size(); ++step) {
      // With three runners, round 0 goes 0, 1, 2 and round 1 goes 1, 2, 0. A stopped runner keeps
      // its place and is skipped.
      const std::size_t which = (step + static_cast<std::size_t>(round)) % runners.size();
      if (!going[which]) continue;
      going[which] = RunOnce(runners[which], settings, scratch, result.timings[which], timed);
    }
  }
  return result;
}

std::string RunAndCheck(Runner& runner, const std::filesystem::path& scratch) {
  // Takes no case settings: nothing is flushed or dropped, and the limit is fixed at 60 seconds.
  runner.prepare();
  return runner.check(RunChild(runner.command, scratch, 60));
}

}  // namespace bench
