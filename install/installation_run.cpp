#include "install/installation_run.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_tree.h"
#include "folders/entry_kind.h"
#include "folders/enumerator.h"
#include "folders/passed_over.h"
#include "folders/path_tests.h"
#include "install/destination_choice.h"
#include "install/status_line.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "support/format.h"
#include "support/installer_folder.h"
#include "support/messages.h"
#include "support/path.h"
#include "support/process_end.h"
#include "support/status_text.h"

namespace {

constexpr const char* kSignatureFile = "tolvanConfiguration.dll";
constexpr const char* kConfigurationMatch = "tolvanconfiguration";
constexpr int kCancelButton = 2;

// ShowInfoMessage keeps 1024 bytes beyond its format; the list of failures stays below
// that by enough for the count's digits and the terminator, so no name in it is cut.
constexpr std::size_t kFailureListRoom = 1000;
constexpr const char* kMoreFailures = "\n...";

bool IsConfigurationFolder(const std::string& name) {
  return platform::LowerAsciiLetters(name).find(kConfigurationMatch) != std::string::npos;
}

// What the listing of the installer folder gives: every folder name, "." and ".."
// included, in the order the search lists them, and the configuration folders the search
// passes over, as no Windows path can name them.
struct InstallerFolderListing {
  std::list<std::string> folderNames;
  std::vector<PassedOverEntry> unnameableConfigurations;
};

// Lists the installer folder, draining the enumeration before any copy uses the
// enumerator.
InstallerFolderListing ListInstallerFolder(const char* installerFolder) {
  const std::string pattern = FormatToString("%s\\*.*", installerFolder);
  InstallerFolderListing listing;
  for (const char* name = NextFolderName(pattern.c_str()); *name != '\0';
       name = NextFolderName(pattern.c_str())) {
    listing.folderNames.emplace_back(name);
  }
  for (const PassedOverEntry& entry : EnumerationPassedOver()) {
    if (IsFolderEntry(entry.attributes) && IsConfigurationFolder(entry.name)) {
      listing.unnameableConfigurations.push_back(entry);
    }
  }
  return listing;
}

// The folders the run copies, in their order: rp, cblinks, then the configuration
// folders, each keeping its own letter case.
std::vector<std::string> PayloadNames(const std::list<std::string>& folderNames) {
  std::vector<std::string> payload = {"rp", "cblinks"};
  for (const std::string& name : folderNames) {
    if (IsConfigurationFolder(name)) payload.push_back(name);
  }
  return payload;
}

// True when the installer folder holds at least one of the folders the run installs (a
// link counts: the copy reports it), so that an empty one is not taken for an installation.
bool HoldsPayload(const char* installerFolder, const std::vector<std::string>& payloadNames) {
  for (const std::string& name : payloadNames) {
    const std::string source = FormatToString("%s\\%s", installerFolder, name.c_str());
    if (FolderExists(source.c_str()) == 1) return true;
  }
  return false;
}

// `path` and every folder above it, up to its root ("E:\\"), which keeps its separator.
std::vector<std::string> PathAndAncestors(const std::string& path) {
  std::vector<std::string> paths = {path};
  for (std::string_view folder = platform::ParentOf(path); !folder.empty();
       folder = platform::ParentOf(folder)) {
    paths.emplace_back(folder);
  }
  return paths;
}

// True when copying would write into what it copies: `destination` is the installer folder
// itself, or it or a folder above it is one of the payload folders. Compared by identity,
// so that letter case, either separator and links cannot hide it.
bool WouldCopyIntoItself(const char* installerFolder, const char* destination,
                         const std::vector<std::string>& payloadNames) {
  platform::FileIdentity destinationIdentity;
  platform::FileIdentity installerIdentity;
  if (platform::GetFileIdentityA(destination, &destinationIdentity) &&
      platform::GetFileIdentityA(installerFolder, &installerIdentity) &&
      destinationIdentity == installerIdentity) {
    return true;
  }
  std::vector<platform::FileIdentity> payloadIdentities;
  for (const std::string& name : payloadNames) {
    const std::string source = FormatToString("%s\\%s", installerFolder, name.c_str());
    platform::FileIdentity identity;
    if (platform::GetFileIdentityA(source.c_str(), &identity))
      payloadIdentities.push_back(identity);
  }
  for (const std::string& folder : PathAndAncestors(destination)) {
    platform::FileIdentity identity;
    if (!platform::GetFileIdentityA(folder.c_str(), &identity)) continue;
    for (const platform::FileIdentity& payload : payloadIdentities) {
      if (identity == payload) return true;
    }
  }
  return false;
}

// rp and cblinks may be absent and are then skipped without a word; a configuration folder
// was listed, so the copy reports it when it is gone.
void CopyPayloadFolder(platform::HWND statusLine, const char* installerFolder,
                       const char* destination, const std::string& name) {
  const std::string source = FormatToString("%s\\%s", installerFolder, name.c_str());
  const std::string target = FormatToString("%s\\%s", destination, name.c_str());
  if (!IsConfigurationFolder(name) && platform::_access(source.c_str(), 0) != 0) return;
  CopyFolderTree(statusLine, source.c_str(), target.c_str());
}

// The first failures, one a line, as many as fit whole in the final box, and "\n..." when
// there were more than those named.
std::string NameFirstFailures(int failureCount) {
  std::string list;
  int named = 0;
  for (const std::string& failure : FirstCopyFailures()) {
    const std::size_t added = (named > 0 ? 1 : 0) + failure.size();
    if (list.size() + added + std::strlen(kMoreFailures) > kFailureListRoom) break;
    if (named > 0) list += '\n';
    list += failure;
    ++named;
  }
  if (failureCount > named) list += kMoreFailures;
  return list;
}

// "Installation is complete." only when every file was copied. A dry run, which wrote
// nothing, says so instead, and names the files the copy would not bring over alike.
void ReportOutcome() {
  const int failureCount = CopyFailureCount();
  const bool dryRun = platform::IsDryRun() != platform::FALSE;
  if (failureCount == 0) {
    if (dryRun) {
      ShowInfoMessage("Information", platform::MB_ICONINFORMATION,
                      "Dry run complete: nothing was written.");
    } else {
      ShowInfoMessage("Congratulations", platform::MB_ICONINFORMATION, "Installation is complete.");
    }
    return;
  }
  const std::string failures = NameFirstFailures(failureCount);
  // An entry not copied may be a folder (a link to one, one that cannot be listed).
  const std::string files = failureCount == 1 ? std::string("1 file or folder")
                                              : std::to_string(failureCount) + " files or folders";
  ShowInfoMessage("Warning", platform::MB_ICONWARNING,
                  dryRun ? "Dry run complete: nothing was written.  %s could not be copied.\n\n%s"
                         : "Installation is incomplete: %s could not be copied.\n\n%s",
                  files.c_str(), failures.c_str());
}

}  // namespace

void RunInstallation(platform::HWND statusLine, platform::HWND promptLine) {
  SetStatusLineWindow(statusLine);
  Path installerFolder = {};
  // Without its own folder the run would take its payload from wherever "\rp" leads.
  if (!GetInstallerFolder(installerFolder)) {
    ShowInfoMessage("Warning", platform::MB_ICONWARNING,
                    "The installer cannot tell which folder it was started from.  Nothing was "
                    "copied.");
    EndProcess(ExitStatus::Cancelled);
  }
  // Listed before the destination is chosen, so that a folder without payload is refused
  // before anything is searched or created, and a destination inside the payload is
  // refused while nothing has been written.
  const InstallerFolderListing listing = ListInstallerFolder(installerFolder);
  const std::vector<std::string> payload = PayloadNames(listing.folderNames);
  if (!HoldsPayload(installerFolder, payload)) {
    ShowInfoMessage("Warning", platform::MB_ICONWARNING,
                    "The installer folder\n%s\nholds none of the folders it installs (rp, "
                    "cblinks, or a folder whose name contains \"tolvanconfiguration\").  "
                    "Nothing was copied.",
                    installerFolder);
    EndProcess(ExitStatus::Cancelled);
  }
  SetStatusTextFormat(promptLine, L"Determining destination folder.");

  Path destination;
  FormatPath(destination, "%s", DetermineDestination());
  // Before the first byte is written, so that two runs never interleave their copies.
  if (!platform::LockInstallationFolder(destination)) {
    ShowInfoMessage("Warning", platform::MB_ICONWARNING,
                    "Another installation is under way into the destination folder\n%s\nor into "
                    "a folder inside or above it.  Nothing was copied.\n\nRun the installer "
                    "again when it has ended.",
                    destination);
    EndProcess(ExitStatus::InstallationUnderWay);
  }

  const std::string signature = FormatToString("%s\\%s", destination, kSignatureFile);
  if (platform::_access(signature.c_str(), 0) != 0 &&
      !AskYesNo("Warning", platform::MB_ICONWARNING,
                "The destination folder you have selected does not contain a copy of Varden "
                "Tintara, or a\nversion of Pressona upgraded from Tintara.  You will not be "
                "able to access tolvan configurations.\n\nDo you want to continue?")) {
    EndProcess(ExitStatus::Cancelled);
  }

  if (WouldCopyIntoItself(installerFolder, destination, payload)) {
    ShowInfoMessage("Warning", platform::MB_ICONWARNING,
                    "The destination folder\n%s\nis the installer's own folder or lies inside "
                    "a folder it installs.  Nothing was copied.\n\nRun the installer again "
                    "and choose another destination.",
                    destination);
    EndProcess(ExitStatus::Cancelled);
  }

  platform::EnableWindow(platform::GetDlgItem(platform::GetParent(statusLine), kCancelButton),
                         platform::FALSE);
  SetStatusTextFormat(promptLine, L"Copying files now.");
  platform::HoldSourceTree(installerFolder);
  platform::RecordCopyBegun();
  for (const std::string& name : payload) {
    CopyPayloadFolder(statusLine, installerFolder, destination, name);
  }
  for (const PassedOverEntry& entry : listing.unnameableConfigurations) {
    RecordPassedOver(installerFolder, destination, entry);
  }
  platform::RecordCopyEnded();
  ReportOutcome();
}
