// Measures a case: the program under test and its references run side by side, a round at
// a time, each run checked, so that a fast wrong answer shows as a failure, not a figure.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace bench {

// One program of a case, with what is done before each of its runs (untimed) and the check
// of each run's answer: empty when the answer is right, otherwise what is wrong with it.
struct Runner {
  std::string name;
  Command command;
  std::function<void()> prepare = [] {};
  std::function<std::string(const RunResult&)> check;
};

struct CaseSettings {
  int rounds = 5;      // timed runs of each program
  bool warmUp = true;  // one untimed (but checked) run of each first
  bool cold = false;   // the caches dropped before every run
  bool flush = false;  // dirty pages written out before every run
  double limitSeconds = 60;
};

// The runs of one program in a case.
struct Timing {
  std::string name;
  std::vector<double> seconds;
  std::vector<long> peakRssKiB;
  std::vector<long long> bytesRead;  // -1 where unknown
  std::string failure;               // the first wrong answer, if any; its runs then stopped
  bool timedOut = false;

  bool Measured() const { return failure.empty() && !timedOut && !seconds.empty(); }
  double Median() const;
  double Fastest() const;
  double Slowest() const;
  long MedianRssKiB() const;
  // The median of the bytes read; -1 when some run's are unknown.
  long long MedianBytesRead() const;
};

struct CaseResult {
  std::string title;
  std::string settings;         // how it was run, for the report
  std::vector<Timing> timings;  // in the order of the runners; the first is the subject
  double limitSeconds = 0;
  // The bytes of the payload a copy case copies, which the bytes read are set against; 0
  // where the bytes read are not reported.
  long long payloadBytes = 0;

  // The timing of the program named so; the first one when none is.
  const Timing& Of(const std::string& name) const;
  bool Failed() const;
};

// Runs `runners` (the first one is the program measured, the others its references) in
// rounds: the starting program moves on by one each round, so that no program always runs
// right after the same one. Says on stderr how it goes.
CaseResult RunCase(const std::string& title, std::vector<Runner>& runners,
                   const CaseSettings& settings, const std::filesystem::path& scratch);

// Runs `runner` once, prepared as a case prepares it, and gives its check's verdict.
std::string RunAndCheck(Runner& runner, const std::filesystem::path& scratch);

}  // namespace bench
