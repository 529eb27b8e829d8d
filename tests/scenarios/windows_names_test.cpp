// Names as Windows reads them under Wine: letters beyond ASCII in any case, which of several
// spellings a path finds, the order of a listing, and the reserved device names. Both
// programs pass the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

constexpr char kDeviceReason[] =
    "the name is a reserved device name, which Windows opens as the device";

// The sources of the copy-failed events, relative to the media folder, with their errors.
std::map<std::string, std::string> FailedSources(const Outcome& outcome) {
  std::map<std::string, std::string> sources;
  for (const Event& failure : outcome.Of("copy-failed")) {
    const std::string source = WithBackslashes(failure["source"]);
    const std::size_t at = source.find("\\media\\");
    sources[at == std::string::npos ? source : source.substr(at + 7)] = failure["error"];
  }
  return sources;
}

// `text` (UTF-8 of the Basic Multilingual Plane) as UTF-16LE after its byte-order mark: a
// WIN.INI that Wine and the Linux program read alike, whatever the ANSI code page.
std::string Utf16File(const std::string& text) {
  std::string bytes = "\xff\xfe";
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    unsigned unit = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < length; ++i) unit = (unit << 6) | (text[at + i] & 0x3F);
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
    at += length;
  }
  return bytes;
}

// Of the entries of `folder` named in `names`, the first the file system lists: the one
// Wine's lookup of a name in another letter case takes.
std::string FirstListed(const fs::path& folder, const std::vector<std::string>& names) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  }
  return {};
}

// ---- Letter case beyond ASCII -----------------------------------------------------------

struct RegisteredCase {
  const char* name;
  const char* registered;  // as WIN.INI spells it
  const char* onDisk;      // as the folder is spelt
};

class RegisteredInAnotherCase : public ::testing::TestWithParam<RegisteredCase> {};

// The registration is taken as Wine takes it: no walk, and the copy lands in the folder as
// it is spelt on disk.
TEST_P(RegisteredInAnotherCase, IsTakenAndInstalledInto) {
  const RegisteredCase& c = GetParam();
  Sandbox box;
  box.Prefix().MakeInstallation(c.onDisk);
  box.Prefix().SetWinIni(Utf16File(std::string("[kelvo]\r\nLocation=") + c.registered + "\r\n"));
  const fs::path host = box.Native(c.onDisk);

  const Outcome out = box.Run(box.Silent(), {host});

  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["label"], kRegisteredLabel) << out.Log();
  EXPECT_EQ(dialogs[0]["accepted"], c.registered);
  EXPECT_EQ(ReadTree(host / "rp"), ReadTree(box.Media() / "rp"));
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, RegisteredInAnotherCase,
    ::testing::Values(
        RegisteredCase{"LatinOne", "C:\\PR\u00d6GRAM\\Host", "C:\\Pr\u00f6gram\\Host"},
        RegisteredCase{"LatinOneLower", "C:\\caf\u00e9\\Host", "C:\\CAF\u00c9\\Host"},
        RegisteredCase{"LatinExtendedA", "C:\\\u0152UVRE\\Host", "C:\\\u0153uvre\\Host"},
        RegisteredCase{"YWithDiaeresis", "C:\\\u0178\\Host", "C:\\\u00ff\\Host"}),
    CaseName());

// Two payload names that Wine takes for one, by letters beyond ASCII: the first listed is
// copied, the other reported, never copied over it.
TEST(NamesInAnyCase, BeyondAsciiTheSecondSpellingIsReported) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  box.WriteMedia("rp/\u00c9t\u00e9.txt", "the first in Wine's order\n");
  box.WriteMedia("rp/\u00e9t\u00e9.txt", "the same name to Wine\n");
  const fs::path host = box.Native("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  const std::map<std::string, std::string> failed = FailedSources(out);
  ASSERT_EQ(failed.size(), 1u) << out.Log();
  EXPECT_EQ(failed.begin()->first, "rp\\\u00e9t\u00e9.txt");
  EXPECT_EQ(fixtures::ReadWhole(host / "rp" / "\u00c9t\u00e9.txt"), "the first in Wine's order\n");
  EXPECT_FALSE(fs::exists(host / "rp" / "\u00e9t\u00e9.txt"));
}

// ---- Names beyond the system code page ---------------------------------------------------

constexpr char kBeyondCodePageReason[] =
    "the name holds a character the system code page lacks, which this program cannot name "
    "exactly";

// Omega is not in the ANSI code page (1252): the Windows program, whose calls speak that code
// page, reports each such entry under its real name, never as the best fit "Omega", which
// would name another entry or none. The Linux program names it in UTF-8 and copies it.
TEST(BeyondTheCodePage, NamesTheWindowsProgramCannotSpellAreReportedByTheirRealNames) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const std::string folder = "TolvanConfiguration_\u03a9mega";
  const std::string file = "\u03a9mega.txt";
  box.WriteMedia(folder + "/conf.txt", "a configuration\n");
  box.WriteMedia("rp/" + file, "a file of the payload\n");
  const fs::path host = box.Native("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {host});

  if (box.UnderLauncher()) {
    EXPECT_EQ(out.exitCode, 4) << out.Log();
    const std::map<std::string, std::string> reported = {{folder, kBeyondCodePageReason},
                                                         {"rp\\" + file, kBeyondCodePageReason}};
    EXPECT_EQ(FailedSources(out), reported) << out.Log();
    EXPECT_FALSE(fs::exists(host / folder));
    EXPECT_FALSE(fs::exists(host / "TolvanConfiguration_Omega"));
    EXPECT_FALSE(fs::exists(host / "rp" / file));
  } else {
    ExpectInstalled(out);
    EXPECT_EQ(ReadTree(host / folder), ReadTree(box.Media() / folder));
    EXPECT_EQ(ReadTree(host / "rp"), ReadTree(box.Media() / "rp"));
  }
}

// ---- Which spelling wins, and the order of a listing ------------------------------------

// With three spellings of the payload folder's name in the destination, the copy goes into
// the one Wine's lookup finds: the first the file system lists.
TEST(SeveralSpellings, TheCopyGoesIntoTheOneWinesLookupFinds) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const fs::path host = box.Native("E:\\Host");
  const std::vector<std::string> spellings = {"rP", "RP", "Rp"};
  for (const std::string& spelling : spellings) fs::create_directory(host / spelling);
  const std::string first = FirstListed(host, spellings);

  const Outcome out = box.Run(box.Silent(), {host});

  ExpectInstalled(out);
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(ReadTree(host / spelling), spelling == first ? ReadTree(box.Media() / "rp") : Tree{})
        << spelling;
  }
}

// The copy goes through a folder in Wine's listing order, letters beyond ASCII in any case
// included (ä before É, as Ä before É), which its status lines show.
TEST(ListingOrder, TheCopyGoesThroughAFolderInWinesOrder) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const std::vector<std::string> wineOrder = {"a",      "B",      "z",      "_x",
                                              "\u00e4", "\u00c9", "\u00f6", "\u00ff"};
  for (auto name = wineOrder.rbegin(); name != wineOrder.rend(); ++name) {
    box.WriteMedia("rp/order/" + *name + "/file.txt", *name);
  }

  const Outcome out = box.Run(box.Silent(), {box.Native("E:\\Host")});

  ExpectInstalled(out);
  std::vector<std::string> copied;
  const std::string folder = "\\rp\\order\\";
  for (const std::string& status : out.StatusTexts()) {
    const std::size_t at = status.find(folder);
    if (at == std::string::npos || status.size() == at + folder.size()) continue;
    const std::string name = status.substr(at + folder.size());
    if (copied.empty() || copied.back() != name) copied.push_back(name);
  }
  EXPECT_EQ(copied, wineOrder) << out.Log();
}

// ---- Reserved device names --------------------------------------------------------------

// A payload entry named as a device is reported and never opened: under Wine a Windows path
// of it opens the device, in the payload and in the destination.
TEST(ReservedNames, PayloadEntriesNamedAsDevicesAreReportedNotCopied) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const std::vector<std::string> devices = {"CON",  "nul.txt", "COM1",  "aux.cfg",
                                            "LPT1", "prn",     "CONIN$"};
  for (const std::string& name : devices) box.WriteMedia("rp/" + name, "a file of the payload\n");
  box.WriteMedia("rp/sub/aux/inside.txt", "below a folder named as a device\n");
  const fs::path host = box.Native("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  std::map<std::string, std::string> reported;
  for (const std::string& name : devices) reported["rp\\" + name] = kDeviceReason;
  reported["rp\\sub\\aux"] = kDeviceReason;
  EXPECT_EQ(FailedSources(out), reported) << out.Log();
  Tree expected = ReadTree(box.Media() / "rp");
  for (const std::string& name : devices) expected.erase(name);
  expected.erase("sub/aux");
  expected.erase("sub/aux/inside.txt");
  EXPECT_EQ(ReadTree(host / "rp"), expected);
}

struct DeviceDestinationCase {
  const char* name;
  const char* destination;
};

class DeviceDestination : public ::testing::TestWithParam<DeviceDestinationCase> {};

// Refused as a destination that is not a folder, as Wine finds the device there; nothing is
// made in its name.
TEST_P(DeviceDestination, IsRefused) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");

  const Outcome out = box.Run(box.Silent({"--dir", GetParam().destination, "--force"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> refusals = out.Messages(GetParam().destination);
  ASSERT_EQ(refusals.size(), 1u) << out.Log();
  EXPECT_EQ(refusals[0]["text"], kNotValid);
  EXPECT_EQ(refusals[0]["style"], "48");
}

INSTANTIATE_TEST_SUITE_P(Scenario, DeviceDestination,
                         ::testing::Values(DeviceDestinationCase{"Console", "C:\\CON"},
                                           DeviceDestinationCase{"AuxWithExtension", "C:\\aux.txt"},
                                           DeviceDestinationCase{"LowerCaseNul", "E:\\nul"}),
                         CaseName());

}  // namespace
}  // namespace scenario
