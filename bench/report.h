// The benchmark's report, in Markdown: the machine it ran on, one table of ratios against
// the targets, and each case's programs with their medians, spread and peak resident size.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace bench {

// CPU, cores, memory, kernel, the file system of `work` and the load average now.
std::string MachineDescription(const std::filesystem::path& work);
std::string LoadAverage();

// A row of the targets' table: the subject's figure, the reference's, their ratio and the
// most it may be ("flat" and the like where no ratio stands alone).
struct TargetRow {
  std::string work;
  std::string subject;
  std::string reference;
  std::string ratio;
  std::string target;
  std::string met;  // "yes", "no", or "—" where nothing is asked
};

// The ratio of the medians of `subject` and `reference` in `result`, against `limit` (none:
// reported only).
TargetRow RatioRow(const std::string& work, const CaseResult& result, const std::string& subject,
                   const std::string& reference, std::optional<double> limit);
// How the peak resident size of `subject` changes from `smaller` (described by `smallerIs`)
// to `larger`, which should stay within `limit` times (none: reported only).
TargetRow GrowthRow(const std::string& work, const CaseResult& smaller,
                    const std::string& smallerIs, const CaseResult& larger,
                    const std::string& subject, std::optional<double> limit);

// The bytes `subject` read in `result`, as a multiple of the case's payload, against
// `limit` times: startup's reads (its libraries, its settings) count too, so the multiple
// is judged as shown, to two decimals.
TargetRow ReadRow(const std::string& work, const CaseResult& result, const std::string& subject,
                  double limit);

std::string TargetTable(const std::vector<TargetRow>& rows);
// Every program of the case: median, fastest and slowest run, the subject's median over
// the program's (the first row is the subject), the median peak resident size and, where
// the case has a payload, the median bytes read as a multiple of it.
std::string CaseTable(const CaseResult& result);

}  // namespace bench
