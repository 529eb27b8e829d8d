// Only the writing of the benchmark's report.
#include "bench/report.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {
namespace {

// `value` formatted by printf's `format`.
std::string Format(const char* format, double value) {
  char text[64];
  // `format` must take exactly one double; a text longer than 63 characters is cut.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Seconds with three significant decimals below ten seconds, two above.
std::string SecondsText(double seconds) {
  // The choice is made before rounding, so 9.9996 is still shown with three decimals, as "10.000
  // s".
  return Format(seconds < 10 ? "%.3f s" : "%.2f s", seconds);
}

// KiB as MB (2^20 bytes) with one decimal.
std::string MegabytesText(long kib) { return Format("%.1f MB", kib / 1024.0); }

// The median, or why there is none.
std::string MedianText(const Timing& timing, double limitSeconds) {
  // A program stopped in a later round still holds its earlier timings; these two tests come first
  // so that no median is shown for it.
  if (!timing.failure.empty()) return "wrong answer";
  if (timing.timedOut) return "over " + SecondsText(limitSeconds);
  return SecondsText(timing.Median());
}

// The first line of /proc/cpuinfo that starts with `key`, its value.
std::string CpuInfo(const std::string& key) {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    // Searching backwards from position 0 can match only at the start of the line. The value
    // begins after the colon and the one space that follows it.
    if (line.rfind(key, 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// The name of the file system that holds `folder`, or its magic number.
std::string FileSystemOf(const std::filesystem::path& folder) {
  static const std::map<long, const char*> names = {{EXT4_SUPER_MAGIC, "ext4"},
                                                    {XFS_SUPER_MAGIC, "xfs"},
                                                    {BTRFS_SUPER_MAGIC, "btrfs"},
                                                    {TMPFS_MAGIC, "tmpfs"},
                                                    {OVERLAYFS_SUPER_MAGIC, "overlayfs"}};
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return "unknown";
  // The type of f_type differs between architectures, hence the cast to the map's key type.
  const auto found = names.find(static_cast<long>(info.f_type));
  if (found != names.end()) return found->second;
  char text[32];
  std::snprintf(text, sizeof text, "type %#lx", static_cast<unsigned long>(info.f_type));
  return text;
}

// subject / reference, as "1.23x".
std::string Ratio(double subject, double reference) { return Format("%.2fx", subject / reference); }

// The median bytes `timing` read as a multiple of `payloadBytes`, or why there is none.
std::string ReadText(const Timing& timing, long long payloadBytes) {
  // A dash means the program has no valid timing; "unknown" means it was timed but the bytes of
  // some run are missing. `payloadBytes` is the divisor and must not be zero.
  if (!timing.Measured()) return "—";
  const long long read = timing.MedianBytesRead();
  return read < 0 ? "unknown" : Ratio(double(read), double(payloadBytes));
}

}  // namespace

std::string MachineDescription(const std::filesystem::path& work) {
  utsname system{};
  uname(&system);
  const long memoryPages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  std::ostringstream text;
  // Pages and page size are multiplied as doubles, since the product in bytes may not fit a long
  // of 32 bits.
  text << CpuInfo("model name") << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, "
       << Format("%.1f GiB", double(memoryPages) * double(pageSize) / (1 << 30))
       << " memory; Linux " << system.release << "; fixtures on " << FileSystemOf(work) << " ("
       << work.string() << ")";
  return text.str();
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  // If the file cannot be read the figures stay zero, and the text is "0 0 0".
  double one = 0, five = 0, fifteen = 0;
  file >> one >> five >> fifteen;
  std::ostringstream text;
  text << one << " " << five << " " << fifteen;
  return text.str();
}

TargetRow RatioRow(const std::string& work, const CaseResult& result, const std::string& subject,
                   const std::string& reference, std::optional<double> limit) {
  const Timing& of = result.Of(subject);
  const Timing& against = result.Of(reference);
  // The dashes for ratio and verdict stand unless a branch below replaces them, as when the
  // reference has no median to compare with.
  TargetRow row{work,
                MedianText(of, result.limitSeconds),
                against.name + " " + MedianText(against, result.limitSeconds),
                "—",
                limit ? Format("≤ %.1fx", *limit) : "—",
                "—"};
  if (of.Measured() && against.Measured()) {
    row.ratio = Ratio(of.Median(), against.Median());
    // Judged on the exact medians, not on the ratio as printed: 2.004 s against 1 s with a limit
    // of 2 shows "2.00x" and still gives "no".
    if (limit) row.met = of.Median() <= *limit * against.Median() ? "yes" : "no";
  } else if (of.timedOut && against.Measured()) {
    // The subject ran at least to the time limit, so this ratio is a lower bound: a limit of 60 s
    // against a median of 20 s gives "> 3.00x".
    row.ratio = "> " + Ratio(result.limitSeconds, against.Median());
    if (limit) row.met = "no";
  } else if (!of.failure.empty()) {
    // Reported even where no limit is set, so that a wrong answer never passes for a row that is
    // merely informative.
    row.met = "no (wrong answer)";
  }
  return row;
}

TargetRow GrowthRow(const std::string& work, const CaseResult& smaller,
                    const std::string& smallerIs, const CaseResult& larger,
                    const std::string& subject, std::optional<double> limit) {
  const Timing& small = smaller.Of(subject);
  const Timing& large = larger.Of(subject);
  TargetRow row{work, "", "", "—", limit ? Format("flat (≤ %.2fx)", *limit) : "—", "—"};
  // Without valid runs in both cases there is no growth to speak of: the two figures stay empty,
  // and ratio and verdict stay dashes.
  if (!small.Measured() || !large.Measured()) return row;
  row.subject = MegabytesText(large.MedianRssKiB());
  row.reference = MegabytesText(small.MedianRssKiB()) + " " + smallerIs;
  // Larger over smaller, so 120 MB after 100 MB gives 1.20x, and a value below 1 means the larger
  // case needed less memory.
  const double growth = double(large.MedianRssKiB()) / double(small.MedianRssKiB());
  row.ratio = Format("%.2fx", growth);
  if (limit) row.met = growth <= *limit ? "yes" : "no";
  return row;
}

TargetRow ReadRow(const std::string& work, const CaseResult& result, const std::string& subject,
                  double limit) {
  const Timing& of = result.Of(subject);
  TargetRow row{work,
                "",
                "payload " + MegabytesText(result.payloadBytes / 1024),
                "—",
                Format("≤ %.1fx", limit),
                "—"};
  // Comes before the bytes are looked at, so that a wrong answer is named as such and not shown as
  // a missing figure.
  if (!of.failure.empty()) {
    row.met = "no (wrong answer)";
    return row;
  }
  // Here -1 stands both for a subject without valid timings and for unknown bytes; either way the
  // row keeps its dashes.
  const long long read = of.Measured() ? of.MedianBytesRead() : -1;
  if (read < 0) return row;
  row.subject = MegabytesText(read / 1024) + " read";
  row.ratio = ReadText(of, result.payloadBytes);
  // Rounded to the two decimals that ReadText prints, so that figure and verdict agree: 1004 bytes
  // read for a payload of 1000 is 1.004, shown as "1.00x", and meets a limit of 1.0.
  row.met =
      std::round(100.0 * double(read) / double(result.payloadBytes)) / 100 <= limit ? "yes" : "no";
  return row;
}

std::string TargetTable(const std::vector<TargetRow>& rows) {
  std::ostringstream table;
  table << "| work | installer | reference | ratio | target | met |\n"
        << "|---|---|---|---|---|---|\n";
  for (const TargetRow& row : rows) {
    // The cells are written as they are, so a "|" or a line break in one would upset the columns.
    table << "| " << row.work << " | " << row.subject << " | " << row.reference << " | "
          << row.ratio << " | " << row.target << " | " << row.met << " |\n";
  }
  return table.str();
}

std::string CaseTable(const CaseResult& result) {
  std::ostringstream table;
  const Timing& subject = result.timings.front();
  // Decides whether there is a seventh column; the heading, the separator and each row must all
  // follow it, or the table falls apart.
  const bool reads = result.payloadBytes > 0;
  table << "### " << result.title << "\n\n"
        << result.settings << ".\n\n"
        << "| program | median | fastest | slowest | " << subject.name << " ÷ this | peak RSS |"
        << (reads ? " read ÷ payload |\n" : "\n") << "|---|---|---|---|---|---|"
        << (reads ? "---|\n" : "\n");
  std::string failures;
  for (const Timing& timing : result.timings) {
    // Collected during the loop and written after it, since a line of text between the rows would
    // end the table.
    if (!timing.failure.empty()) failures += "- " + timing.name + ": " + timing.failure + "\n";
    table << "| " << timing.name << " | " << MedianText(timing, result.limitSeconds) << " | ";
    if (timing.Measured()) {
      table << SecondsText(timing.Fastest()) << " | " << SecondsText(timing.Slowest()) << " | "
            << (subject.Measured() ? Ratio(subject.Median(), timing.Median()) : "—") << " | "
            << MegabytesText(timing.MedianRssKiB());
    } else {
      // Four dashes, for fastest, slowest, ratio and peak RSS; the median's cell already says why
      // they are missing.
      table << "— | — | — | —";
    }
    if (reads) table << " | " << ReadText(timing, result.payloadBytes);
    table << " |\n";
  }
  if (!failures.empty()) table << "\nWrong answers:\n\n" << failures;
  return table.str() + "\n";
}

}  // namespace bench
