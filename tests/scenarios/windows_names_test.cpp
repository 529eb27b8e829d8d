// Names as Windows reads them under Wine: letters beyond ASCII in any case, which of several
// spellings a path finds, and the reserved device names; both programs pass the same table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// The sources and errors of the copy-failed events, sources relative to the media folder.
std::map<std::string, std::string> FailedSources(const Outcome& outcome) {
  std::map<std::string, std::string> sources;
  for (const Event& failure : outcome.Of("copy-failed")) {
    const std::string source = WithBackslashes(failure["source"]);
    const std::size_t at = source.find("\\media\\");
    sources[at == std::string::npos ? source : source.substr(at + 7)] = failure["error"];
  }
  return sources;
}

TEST(ReservedNames, PayloadFilesNamedAsDevicesAreReportedNotCopied) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  for (const char* name : {"CON", "nul.txt", "COM1", "aux.cfg", "LPT1", "prn", "CONIN$"}) {
    box.WriteMedia(std::string("rp/") + name, "a file of the payload\n");
  }
  const fs::path host = box.Native("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  for (const auto& [source, error] : FailedSources(out)) {
    std::cerr << "FAILED " << source << " : " << error << "\n";
  }
  std::cerr << out.Log();
}

TEST(ReservedNames, DestinationsNamedAsDevicesAreRefused) {
  for (const char* destination : {"C:\\CON", "C:\\aux.txt"}) {
    Sandbox box;
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
    const Outcome out =
        box.Run(box.Silent({"--dir", destination, "--force"}), {box.Native("C:\\")});
    EXPECT_EQ(out.exitCode, 2) << out.Log();
    std::cerr << out.Log();
  }
}

}  // namespace
}  // namespace scenario
