// The installation run on sandbox prefixes: which folders are copied and in what order,
// the texts of the two lines, the warning and its refusal, the final box with and without
// copy failures, and the refusal of a destination the payload would be copied into.
#include "install/installation_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "install/destination_choice.h"
#include "install/status_line.h"
#include "platform/common/answers.h"
#include "platform/common/faults.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/testing.h"
#include "platform/common/transcript.h"
#include "platform/common/window.h"
#include "platform/system.h"
#include "res/resource.h"
#include "tests/fixtures/program_start.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TranscriptEvent;

// The styles as the boxes pass them: the icon, plus set-foreground and task-modal.
constexpr unsigned kInformationStyle = 64 | 65536 | 8192;
constexpr unsigned kWarningStyle = 48 | 65536 | 8192;
constexpr unsigned kWarningQuestionStyle = 48 | 4 | 65536 | 8192;

const char kSignatureQuestion[] =
    "The destination folder you have selected does not contain a copy of Varden Tintara, or "
    "a\nversion of Pressona upgraded from Tintara.  You will not be able to access tolvan "
    "configurations.\n\nDo you want to continue?";

std::string RefusalText(const std::string& destination) {
  return "The destination folder\n" + destination +
         "\nis the installer's own folder or lies inside a folder it installs.  Nothing was "
         "copied.\n\nRun the installer again and choose another destination.";
}

// Every entry under `root` by its relative path, with a file's content ("/" for a folder),
// so that a run that wrote anything shows in a comparison.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    entries[relative] = entry.is_directory() ? "/" : fixtures::ReadWhole(entry.path());
  }
  return entries;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The folder names of `pattern` in the order the directory search gives them.
std::vector<std::string> ListedFolders(const std::string& pattern) {
  std::vector<std::string> names;
  platform::WIN32_FIND_DATAA entry;
  platform::HANDLE search = platform::FindFirstFileA(pattern.c_str(), &entry);
  for (bool found = search != platform::INVALID_HANDLE_VALUE; found;
       found = platform::FindNextFileA(search, &entry) != 0) {
    if ((entry.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) {
      names.push_back(entry.cFileName);
    }
  }
  if (search != platform::INVALID_HANDLE_VALUE) platform::FindClose(search);
  return names;
}

// A sandbox with a CD-ROM drive E: for the installer's media, a stand-in installer dialog
// with its prompt line, status line and Cancel button, and a transcript of the run.
class InstallationRun : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.AddDrive('E', "cdrom");
    platform::RefreshSystemState();
    ForgetDestination();
    ForgetCopyFailures();
    platform::faults::Reset();
    dialog_ = platform::CreateDialogWindow(nullptr, nullptr);
    prompt_ = platform::AddControl(dialog_.get(), IDC_PROMPT_LINE, "Do you want to continue?");
    status_ = platform::AddControl(dialog_.get(), IDC_STATUS_LINE, "");
    cancel_ = platform::AddControl(dialog_.get(), platform::IDCANCEL, "Cancel");
    transcriptPath_ = sandbox_.Root() / "transcript.jsonl";
    ASSERT_TRUE(platform::transcript::Open(transcriptPath_.string()));
  }

  void TearDown() override {
    platform::transcript::Close();
    platform::UseInterface(nullptr);
    platform::faults::Reset();
    ForgetDestination();
    SetStatusLineWindow(nullptr);
    ForgetCopyFailures();
    platform::ResetProgramStart();
  }

  // The installer as started from `programPath`, a Windows path on the sandbox's drives.
  static void StartFrom(const std::string& programPath) { fixtures::StartProgramFrom(programPath); }

  // The scripted interface answering from an answers file of these lines.
  void Answer(const std::string& lines) {
    const fs::path file = sandbox_.Root() / "answers.txt";
    std::ofstream(file, std::ios::binary) << lines;
    std::string error;
    auto answers = platform::ReadAnswersFile(file.string(), &error);
    ASSERT_TRUE(answers) << error;
    platform::UseInterface(std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::AnswerList>(std::move(*answers))));
  }

  void Run() { RunInstallation(status_, prompt_); }

  std::vector<TranscriptEvent> Events(const std::string& kind) const {
    std::vector<TranscriptEvent> events;
    for (const TranscriptEvent& event : fixtures::ReadTranscript(transcriptPath_)) {
      if (event.at("event") == kind) events.push_back(event);
    }
    return events;
  }

  std::vector<std::string> Texts(const std::string& kind) const {
    std::vector<std::string> texts;
    for (const TranscriptEvent& event : Events(kind)) texts.push_back(event.at("text"));
    return texts;
  }

  // The status texts of the folders copied, leaving out those of the drive scan.
  std::vector<std::string> CopiedFolders() const {
    std::vector<std::string> copied;
    for (const std::string& text : Texts("status")) {
      if (text.compare(0, 9, "Copying:\n") == 0) copied.push_back(text);
    }
    return copied;
  }

  // The last event of `kind`, or of any kind; an empty one when there is none.
  TranscriptEvent Last(const std::string& kind = "") const {
    const std::vector<TranscriptEvent> events =
        kind.empty() ? fixtures::ReadTranscript(transcriptPath_) : Events(kind);
    return events.empty() ? TranscriptEvent{} : events.back();
  }

  // Runs an installation of files of these names in rp into the registered C:\Host with
  // every write failing; returns the copy-failed events.
  std::vector<TranscriptEvent> RunWithEveryWriteFailing(const std::vector<std::string>& names) {
    RegisterHost();
    for (const std::string& name : names) sandbox_.WriteFile("E:\\setup\\rp\\" + name, "content");
    StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
    Answer("ok\n");
    platform::faults::Arm(platform::faults::Operation::Write, 1, ENOSPC, true);
    Run();
    return Events("copy-failed");
  }

  // A registered installation at C:\Host, so that the destination dialog proposes it and no
  // warning is asked.
  void RegisterHost() {
    sandbox_.MakeInstallation("C:\\Host");
    sandbox_.Register("C:\\Host");
  }

  fixtures::SandboxPrefix sandbox_;
  std::unique_ptr<platform::Window> dialog_;
  platform::HWND prompt_ = nullptr;
  platform::HWND status_ = nullptr;
  platform::HWND cancel_ = nullptr;
  fs::path transcriptPath_;
};

struct MediaFolder {
  const char* name;
  bool copied;
};

const MediaFolder kMediaFolders[] = {
    {"rp", true},
    {"cblinks", true},
    {"TolvanConfigurations_A", true},
    {"docs", false},
    {"MyTOLVANCONFIGURATIONset", true},
    {"TOLVANCONFIGURATIONS", true},
    {"tolvanconfiguration", true},
    {"tolvan_configuration", false},
    {"TolvanConfiguratio", false},
    // Only A to Z are lowered: an O with diaeresis is no O.
    {"TOLV\xC3\x96NCONFIGURATION", false},
};

TEST_F(InstallationRun, CopiesRpCblinksAndTheConfigurationFoldersInOrder) {
  RegisterHost();
  for (const MediaFolder& folder : kMediaFolders) {
    sandbox_.WriteFile(std::string("E:\\setup\\") + folder.name + "\\content.txt", folder.name);
  }
  sandbox_.WriteFile("E:\\setup\\rp\\sub\\deep.txt", "deep");
  sandbox_.WriteFile("E:\\setup\\TolvanConfigurationFile", "a plain file");
  sandbox_.WriteFile("C:\\Host\\rp\\content.txt", "an older copy");
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok\n");
  ASSERT_TRUE(platform::IsWindowEnabled(cancel_));

  Run();

  const fs::path host = sandbox_.Native("C:\\Host");
  std::set<std::string> expected = {"tolvanConfiguration.dll", "lib", "resource"};
  for (const MediaFolder& folder : kMediaFolders) {
    if (!folder.copied) continue;
    expected.insert(folder.name);
    EXPECT_EQ(fixtures::ReadWhole(host / folder.name / "content.txt"), folder.name);
  }
  EXPECT_EQ(NamesIn(host), expected);
  EXPECT_EQ(fixtures::ReadWhole(host / "rp" / "sub" / "deep.txt"), "deep");

  std::vector<std::string> copyOrder = {"Copying:\nE:\\setup\\rp", "Copying:\nE:\\setup\\rp\\sub",
                                        "Copying:\nE:\\setup\\cblinks"};
  for (const std::string& name : ListedFolders("E:\\setup\\*.*")) {
    for (const MediaFolder& folder : kMediaFolders) {
      if (folder.copied && name == folder.name && name != "rp" && name != "cblinks") {
        copyOrder.push_back("Copying:\nE:\\setup\\" + name);
      }
    }
  }
  EXPECT_EQ(CopiedFolders(), copyOrder);
  EXPECT_EQ(Texts("prompt"),
            (std::vector<std::string>{"Determining destination folder.", "Copying files now."}));
  EXPECT_FALSE(platform::IsWindowEnabled(cancel_));

  const std::vector<TranscriptEvent> messages = Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("caption"), "Congratulations");
  EXPECT_EQ(messages[0].at("text"), "Installation is complete.");
  EXPECT_EQ(messages[0].at("style"), std::to_string(kInformationStyle));
}

TEST_F(InstallationRun, InstallerInTheRootOfADriveAndTheWarningAnsweredYes) {
  sandbox_.WriteFile("E:\\rp\\r.txt", "r");
  sandbox_.WriteFile("E:\\TolvanConfigurationRoot\\t.txt", "t");
  StartFrom("E:\\tolvanConfigInstaller.exe");
  Answer("ok\nyes\n");

  Run();

  const fs::path kelvo = sandbox_.Native("C:\\kelvo");
  EXPECT_EQ(fixtures::ReadWhole(kelvo / "rp" / "r.txt"), "r");
  EXPECT_EQ(fixtures::ReadWhole(kelvo / "TolvanConfigurationRoot" / "t.txt"), "t");
  EXPECT_EQ(CopiedFolders(), (std::vector<std::string>{"Copying:\nE:\\\\rp",
                                                       "Copying:\nE:\\\\TolvanConfigurationRoot"}));
  const std::vector<TranscriptEvent> messages = Events("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].at("caption"), "Warning");
  EXPECT_EQ(messages[0].at("text"), kSignatureQuestion);
  EXPECT_EQ(messages[0].at("style"), std::to_string(kWarningQuestionStyle));
  EXPECT_EQ(messages[0].at("answer"), "yes");
  EXPECT_EQ(messages[1].at("text"), "Installation is complete.");
}

TEST_F(InstallationRun, NoToTheWarningEndsBeforeAnythingIsCopied) {
  if (!fixtures::ProcessesCanStartInSandbox()) {
    GTEST_SKIP() << "the death test's child cannot start while the sandbox holds C:";
  }
  sandbox_.WriteFile("E:\\setup\\rp\\r.txt", "r");
  sandbox_.WriteFile("E:\\setup\\cblinks\\c.txt", "c");
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok\nno\n");

  EXPECT_EXIT(Run(), testing::ExitedWithCode(2), "");

  EXPECT_TRUE(NamesIn(sandbox_.Native("C:\\kelvo")).empty());
  const std::vector<TranscriptEvent> messages = Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("text"), kSignatureQuestion);
  EXPECT_EQ(messages[0].at("answer"), "no");
  EXPECT_EQ(Texts("prompt"), std::vector<std::string>{"Determining destination folder."});
  EXPECT_EQ(Last().at("event"), "exit");
  EXPECT_EQ(Last().at("code"), "2");
}

TEST_F(InstallationRun, ADestinationInsideTheInstallerFolderButOutsideThePayloadIsUsed) {
  sandbox_.WriteFile("E:\\setup\\rp\\r.txt", "r");
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok E:\\setup\\target\nyes\n");

  Run();

  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("E:\\setup\\target\\rp\\r.txt")), "r");
  EXPECT_EQ(Last("message").at("text"), "Installation is complete.");
}

// A configuration folder whose name no Windows path can name is never copied, and never
// left out without a word; a file or another folder of such a name is no payload at all.
TEST_F(InstallationRun, ConfigurationFoldersNoWindowsPathCanNameAreReported) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  RegisterHost();
  sandbox_.WriteFile("E:\\setup\\rp\\r.txt", "r");
  const fs::path media = sandbox_.Native("E:\\setup");
  for (const char* name : {"tolvanconfiguration*", "TolvanConfiguration\\x", "docs?"}) {
    fs::create_directory(media / name);
    std::ofstream(media / name / "inside.txt") << "inside";
  }
  std::ofstream(media / "tolvanconfiguration?.txt") << "a plain file";
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok\n");

  Run();

  const fs::path host = sandbox_.Native("C:\\Host");
  EXPECT_EQ(NamesIn(host),
            (std::set<std::string>{"tolvanConfiguration.dll", "lib", "resource", "rp"}));
  std::set<std::pair<std::string, std::string>> failures;
  for (const TranscriptEvent& event : Events("copy-failed")) {
    failures.emplace(event.at("target"), event.at("error"));
  }
  EXPECT_EQ(failures,
            (std::set<std::pair<std::string, std::string>>{
                {"C:\\Host\\TolvanConfiguration\\x",
                 "the name holds a backslash, which Windows reads as a separator"},
                {"C:\\Host\\tolvanconfiguration*",
                 "the name holds a wildcard (* or ?), which Windows reads as a pattern"}}));
  EXPECT_EQ(Last("message").at("text").rfind("Installation is incomplete: 2 files", 0), 0u);
}

std::string CaseName(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out += plain ? c : '_';
  }
  return out;
}

struct WithoutPayloadCase {
  const char* name;
  std::vector<std::string> files;    // Windows paths of files to make
  std::vector<std::string> folders;  // and of folders
};

void PrintTo(const WithoutPayloadCase& c, std::ostream* out) { *out << c.name; }

class WithoutPayload : public InstallationRun,
                       public testing::WithParamInterface<WithoutPayloadCase> {};

// An installer folder with nothing to install is refused at once after Yes: no scan, no
// destination dialog, no folder created, the refused status.
TEST_P(WithoutPayload, IsRefusedBeforeTheDestinationIsAskedFor) {
  if (!fixtures::ProcessesCanStartInSandbox()) {
    GTEST_SKIP() << "the death test's child cannot start while the sandbox holds C:";
  }
  for (const std::string& file : GetParam().files) sandbox_.WriteFile(file, "a file");
  for (const std::string& folder : GetParam().folders) sandbox_.MakeFolder(folder);
  sandbox_.MakeFolder("E:\\setup");
  RegisterHost();
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok C:\\fresh\nyes\n");
  std::map<std::string, std::string> before = Snapshot(sandbox_.Root());

  EXPECT_EXIT(Run(), testing::ExitedWithCode(2), "");

  std::map<std::string, std::string> after = Snapshot(sandbox_.Root());
  for (auto* snapshot : {&before, &after}) snapshot->erase("transcript.jsonl");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Events("dialog").empty());
  EXPECT_TRUE(Texts("prompt").empty());
  const std::vector<TranscriptEvent> messages = Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("caption"), "Warning");
  EXPECT_EQ(messages[0].at("text"),
            "The installer folder\nE:\\setup\nholds none of the folders it installs (rp, "
            "cblinks, or a folder whose name contains \"tolvanconfiguration\").  Nothing was "
            "copied.");
  EXPECT_EQ(messages[0].at("style"), std::to_string(kWarningStyle));
  EXPECT_EQ(Last().at("code"), "2");
}

const WithoutPayloadCase kWithoutPayloadCases[] = {
    {"an empty folder", {}, {}},
    {"other folders and files named like the payload",
     {"E:\\setup\\rp", "E:\\setup\\cblinks", "E:\\setup\\TolvanConfigurationFile"},
     {"E:\\setup\\docs", "E:\\setup\\tolvan_configuration"}},
};

INSTANTIATE_TEST_SUITE_P(InstallerFolders, WithoutPayload, testing::ValuesIn(kWithoutPayloadCases),
                         [](const auto& testCase) { return CaseName(testCase.param.name); });

struct FailureCase {
  const char* name;
  int files;
  const char* heading;
  bool more;  // whether "\n..." ends the list
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

const FailureCase kFailureCases[] = {
    {"one", 1, "Installation is incomplete: 1 file or folder could not be copied.", false},
    {"five", 5, "Installation is incomplete: 5 files or folders could not be copied.", false},
    {"six", 6, "Installation is incomplete: 6 files or folders could not be copied.", true},
};

class FailedCopies : public InstallationRun, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCopies, AreCountedAndTheFirstNamedInTheFinalBox) {
  const FailureCase& c = GetParam();
  RegisterHost();
  for (int i = 0; i < c.files; ++i) {
    sandbox_.WriteFile("E:\\setup\\rp\\file" + std::to_string(i) + ".txt", "content");
  }
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer("ok\n");
  platform::faults::Arm(platform::faults::Operation::Write, 1, ENOSPC, true);

  Run();

  const std::vector<TranscriptEvent> failures = Events("copy-failed");
  ASSERT_EQ(failures.size(), static_cast<std::size_t>(c.files));
  std::string named;
  for (std::size_t i = 0; i < failures.size() && i < 5; ++i) {
    named += (i > 0 ? "\n" : "") + failures[i].at("target");
  }
  if (c.more) named += "\n...";
  const TranscriptEvent last = Last("message");
  EXPECT_EQ(last.at("caption"), "Warning");
  EXPECT_EQ(last.at("style"), std::to_string(kWarningStyle));
  EXPECT_EQ(last.at("text"), std::string(c.heading) + "\n\n" + named);
}

INSTANTIATE_TEST_SUITE_P(Counts, FailedCopies, testing::ValuesIn(kFailureCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct RoomCase {
  const char* name;
  std::array<std::size_t, 5> nameLengths;  // of the five files of rp that fail
  std::size_t named;                       // how many of them the final box names
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RoomCase& testCase, std::ostream* out) { *out << testCase.name; }

// Each target is C:\Host\rp\ (11 characters) and its name. Of targets of 248, 248, 248
// and 249 characters, with the separating line feeds and the final "\n..." the first four
// take 1000 characters, the whole room of the list; one more and the fourth is left out.
// Names of 251 characters are named whole as far as the room holds them.
const RoomCase kRoomCases[] = {
    {"exactly_the_room", {237, 237, 237, 238, 10}, 4},
    {"one_byte_more", {237, 237, 237, 239, 10}, 3},
    {"long_names_all_alike", {240, 240, 240, 240, 240}, 3},
};

class FailureListRoom : public InstallationRun, public testing::WithParamInterface<RoomCase> {};

TEST_P(FailureListRoom, HoldsTheNamesThatFitExactly) {
  const RoomCase& c = GetParam();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < c.nameLengths.size(); ++i) {
    names.emplace_back(c.nameLengths[i], static_cast<char>('a' + i));
  }
  const std::vector<TranscriptEvent> failures = RunWithEveryWriteFailing(names);
  ASSERT_EQ(failures.size(), 5u);
  std::string named;
  for (std::size_t i = 0; i < c.named; ++i) {
    named += (i > 0 ? "\n" : "") + failures[i].at("target");
  }
  EXPECT_EQ(
      Last("message").at("text"),
      "Installation is incomplete: 5 files or folders could not be copied.\n\n" + named + "\n...");
}

INSTANTIATE_TEST_SUITE_P(Boundary, FailureListRoom, testing::ValuesIn(kRoomCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct SelfCopyCase {
  const char* name;
  const char* destination;  // as typed in the destination dialog
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SelfCopyCase& testCase, std::ostream* out) { *out << testCase.name; }

const SelfCopyCase kSelfCopyCases[] = {
    {"the installer folder", "E:\\setup"},
    {"the installer folder in other letters", "e:\\SETUP"},
    {"a payload folder", "E:\\setup\\rp"},
    {"inside rp", "E:\\setup\\rp\\inner"},
    {"inside cblinks with forward slashes", "E:/setup/cblinks/inner"},
    {"inside a configuration folder", "E:\\setup\\TolvanConfigurations_A\\inner"},
    {"through a link to rp", "C:\\ToRp\\inner"},
};

class CopyIntoItself : public InstallationRun, public testing::WithParamInterface<SelfCopyCase> {};

TEST_P(CopyIntoItself, IsRefusedWithNothingWritten) {
  if (!fixtures::ProcessesCanStartInSandbox()) {
    GTEST_SKIP() << "the death test's child cannot start while the sandbox holds C:";
  }
  const SelfCopyCase& c = GetParam();
  for (const char* folder : {"rp", "cblinks", "TolvanConfigurations_A"}) {
    sandbox_.WriteFile(std::string("E:\\setup\\") + folder + "\\file.txt", folder);
    sandbox_.MakeFolder(std::string("E:\\setup\\") + folder + "\\inner");
  }
  // Only Linux makes links: elsewhere the case through one has nothing to try.
  if (fixtures::PosixEntriesCanBeMade()) {
    fs::create_directory_symlink(sandbox_.Native("E:\\setup\\rp"), sandbox_.Native("C:\\ToRp"));
  } else if (std::string(c.destination).rfind("C:\\ToRp", 0) == 0) {
    GTEST_SKIP() << "only Linux makes such entries";
  }
  const std::map<std::string, std::string> before = Snapshot(sandbox_.Native("E:\\setup"));
  StartFrom("E:\\setup\\tolvanConfigInstaller.exe");
  Answer(std::string("ok ") + c.destination + "\nyes\n");

  EXPECT_EXIT(Run(), testing::ExitedWithCode(2), "");

  EXPECT_EQ(Snapshot(sandbox_.Native("E:\\setup")), before);
  const std::vector<TranscriptEvent> messages = Events("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].at("caption"), "Warning");
  EXPECT_EQ(messages[1].at("text"), RefusalText(c.destination));
  EXPECT_EQ(messages[1].at("style"), std::to_string(kWarningStyle));
  EXPECT_EQ(Texts("prompt"), std::vector<std::string>{"Determining destination folder."});
  EXPECT_EQ(Last().at("code"), "2");
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopyIntoItself, testing::ValuesIn(kSelfCopyCases),
                         [](const auto& testCase) { return CaseName(testCase.param.name); });

}  // namespace
