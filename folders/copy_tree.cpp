#include "folders/copy_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_file.h"
#include "folders/entry_kind.h"
#include "folders/enumerator.h"
#include "folders/passed_over.h"
#include "platform/system.h"
#include "support/path.h"

namespace {

constexpr char kLinkedFolderFailure[] = "a linked folder is not copied";
constexpr char kLinkedTargetFolderFailure[] =
    "the target folder is a link, which the copy does not enter";
constexpr char kFileAtTargetFolderFailure[] = "a file stands where the folder goes";
constexpr char kFileAboveFailure[] = "a file stands where its folder goes: ";
constexpr char kUnlistedFolderFailure[] = "the folder cannot be listed";
constexpr char kNoTargetFolderFailure[] = "the folder it goes into could not be made";
constexpr char kMissingSourceFailure[] = "the folder cannot be found when its copy begins";

// The names the entries of one folder take in the target, so that two that differ only in
// letter case, which a Windows path takes for one, do not land on the same target. Letters
// fold as Wine folds them, beyond ASCII too, in the system's text made UTF-8.
class TakenNames {
 public:
  // Takes `name` and returns null, or returns the name taken before that it clashes with.
  const std::string* Take(const std::string& name) {
    const auto [at, taken] =
        byFoldedName_.emplace(platform::FoldedName(platform::SystemTextToUtf8(name)), name);
    return taken ? nullptr : &at->second;
  }

 private:
  std::map<std::string, std::string> byFoldedName_;
};

// The pattern that lists every entry of `folder`: the forward slash reaches the directory
// search as it is. 0 when it would not fit in a Path.
int FormatSearchPattern(Path& pattern, const char* folder) {
  return FormatPath(pattern, "%s/*.*", folder);
}

// A forward slash first is kept: it begins a native path (on Linux), which a backslash
// would make a path from the current drive's root; on Windows both mean that root.
void TurnSlashesIntoBackslashes(char* path) {
  char* const from = path[0] == '/' ? path + 1 : path;
  std::replace(from, from + std::strlen(from), '/', '\\');
}

// The paths of one entry of the source folder and of its copy in the target folder.
struct ChildPaths {
  Path source;
  Path target;
};

// Composes "%s/%s" of `name` in `source` and in `target`, every forward slash then turned
// into a backslash. When either would not fit in a Path, nothing is cut: the entry is
// recorded as a failure, with its whole paths, and 0 returned.
int ComposeChildPaths(ChildPaths& child, const char* source, const char* target, const char* name) {
  if (!FormatPath(child.source, "%s/%s", source, name) ||
      !FormatPath(child.target, "%s/%s", target, name)) {
    std::string wholeSource = std::string(source) + "/" + name;
    std::string wholeTarget = std::string(target) + "/" + name;
    TurnSlashesIntoBackslashes(wholeSource.data());
    TurnSlashesIntoBackslashes(wholeTarget.data());
    RecordCopyFailure(wholeSource.c_str(), wholeTarget.c_str(), kPathTooLongFailure);
    return 0;
  }
  TurnSlashesIntoBackslashes(child.source);
  TurnSlashesIntoBackslashes(child.target);
  return 1;
}

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A listing that ended without failing: the folder held no more entries, or none at all.
bool ListingEndedWhole() {
  const platform::DWORD error = platform::GetLastError();
  return error == platform::ERROR_NO_MORE_FILES || error == platform::ERROR_FILE_NOT_FOUND;
}

// Records that `source` could not be listed, or not to its end, with the system's reason.
void RecordUnlistedFolder(const char* source, const char* target) {
  RecordCopyFailure(source, target,
                    FailureWithSystemError(kUnlistedFolderFailure, platform::GetLastError()));
}

// Records that `child` is not copied, as its name clashes with `taken`, copied before it.
void RecordClash(const ChildPaths& child, const std::string& taken) {
  RecordCopyFailure(child.source, child.target,
                    "the name differs only in letter case from " + taken +
                        ", which Windows takes for the same name");
}

// Records that `child` is not copied, as a Windows path of its name opens a device, in the
// payload as in the destination: never read from or written to.
void RecordDeviceName(const ChildPaths& child) {
  RecordCopyFailure(child.source, child.target,
                    platform::PassedOverReasonText(platform::PassedOverReason::Device));
}

// What a tree's target folder was found to be.
enum class TargetFolder {
  Made,        // created now
  Found,       // a folder there already
  Linked,      // a link, which the copy does not enter
  FileStands,  // a file, below which nothing can go
  NotMade,     // missing, and it cannot be created
};

// Creates `target`, or finds the folder there; all but a folder is recorded.
TargetFolder EnterTargetFolder(const char* source, const char* target) {
  if (platform::_mkdir(target) == 0) return TargetFolder::Made;
  const int error = errno;
  const platform::DWORD attributes = platform::GetFileAttributesA(target);
  if (IsLinkedFolderEntry(attributes)) {
    RecordCopyFailure(source, target, kLinkedTargetFolderFailure);
    return TargetFolder::Linked;
  }
  if (IsFolderEntry(attributes)) return TargetFolder::Found;
  if (attributes != platform::INVALID_FILE_ATTRIBUTES) {
    RecordCopyFailure(source, target, kFileAtTargetFolderFailure);
    return TargetFolder::FileStands;
  }
  RecordCopyFailure(source, target,
                    FailureWithReason("the target folder cannot be created", error));
  return TargetFolder::NotMade;
}

// Shows "Copying:\n" and `source` on `statusLine`, when one is given and shows it.
void ShowCopying(platform::HWND statusLine, const char* source) {
  if (platform::IsWindowTextShown(statusLine)) {
    platform::SetWindowTextA(statusLine, (std::string("Copying:\n") + source).c_str());
  }
}

// CopyFolderFiles, each name taken in `taken` first; false when the folder cannot be
// listed (recorded), which leaves nothing more to copy from it. When `blocked` names why the
// target folder could not be had, each file is recorded as not copied for it instead.
bool CopyFiles(platform::HWND statusLine, const char* source, const char* target, TakenNames& taken,
               const std::string& blocked) {
  ShowCopying(statusLine, source);
  Path pattern;
  if (!FormatSearchPattern(pattern, source)) {
    RecordCopyFailure(source, target, kPathTooLongFailure);
    return false;
  }
  for (const char* name = NextFileName(pattern); name[0] != '\0'; name = NextFileName(pattern)) {
    if (IsDotEntry(name)) continue;
    ChildPaths child;
    if (!ComposeChildPaths(child, source, target, name)) continue;
    if (platform::IsReservedDeviceName(name)) {
      RecordDeviceName(child);
    } else if (const std::string* clash = taken.Take(name)) {
      RecordClash(child, *clash);
    } else if (!blocked.empty()) {
      RecordCopyFailure(child.source, child.target, blocked);
    } else {
      CopyOneFile(child.source, child.target);
    }
  }
  const bool listed = ListingEndedWhole();
  if (!listed) RecordUnlistedFolder(source, target);
  // This listing sees every entry of the folder, so what it cannot list is reported here,
  // once; an entry the search passes over would otherwise be missing without a word.
  for (const PassedOverEntry& entry : EnumerationPassedOver()) {
    RecordPassedOver(source, target, entry);
  }
  return listed;
}

// CopyFolderTree below a target folder that could not be had, when `blocked` names why:
// every entry below is then recorded as not copied for that reason, never tried, so that a
// dry run, which tries nothing, says what the real run does.
void CopyTree(platform::HWND statusLine, const char* source, const char* target,
              const std::string& blocked) {
  // Every source was listed, or named by the caller as there: one gone since is reported.
  if (platform::_access(source, 0) != 0) {
    RecordCopyFailure(source, target, FailureWithReason(kMissingSourceFailure, errno));
    return;
  }
  // The one place where links in the source are refused: at the top of a payload folder
  // and at every sub-folder alike.
  const platform::DWORD attributes = platform::GetFileAttributesA(source);
  if (IsLinkedFolderEntry(attributes)) {
    RecordCopyFailure(source, target, kLinkedFolderFailure);
    return;
  }
  std::string below = blocked;
  if (!blocked.empty()) {
    RecordCopyFailure(source, target, blocked);
  } else {
    switch (EnterTargetFolder(source, target)) {
      case TargetFolder::Linked:
        return;
      case TargetFolder::FileStands:
        below = kFileAboveFailure + std::string(target);
        break;
      case TargetFolder::NotMade:
        below = kNoTargetFolderFailure;
        break;
      case TargetFolder::Found:
        // What a run killed while it replaced files here left, before any file comes.
        platform::RemoveLeftReplacementFiles(target);
        break;
      case TargetFolder::Made:
        break;
    }
  }
  // A plain file gives an empty folder: there is nothing to list.
  if (!IsFolderEntry(attributes)) {
    ShowCopying(statusLine, source);
    return;
  }
  TakenNames taken;
  if (!CopyFiles(statusLine, source, target, taken, below)) return;

  Path pattern;
  FormatSearchPattern(pattern, source);
  // Drained before any descent: the enumerator has one cursor for the whole process.
  std::vector<std::string> folderNames;
  for (const char* name = NextFolderName(pattern); name[0] != '\0';
       name = NextFolderName(pattern)) {
    if (!IsDotEntry(name)) folderNames.emplace_back(name);
  }
  if (!ListingEndedWhole()) RecordUnlistedFolder(source, target);

  for (const std::string& name : folderNames) {
    ChildPaths child;
    if (!ComposeChildPaths(child, source, target, name.c_str())) continue;
    if (platform::IsReservedDeviceName(name)) {
      RecordDeviceName(child);
    } else if (const std::string* clash = taken.Take(name)) {
      RecordClash(child, *clash);
    } else {
      CopyTree(statusLine, child.source, child.target, below);
    }
  }
}

}  // namespace

void CopyFolderFiles(platform::HWND statusLine, const char* source, const char* target) {
  TakenNames taken;
  CopyFiles(statusLine, source, target, taken, "");
}

void CopyFolderTree(platform::HWND statusLine, const char* source, const char* target) {
  if (platform::IsReservedDeviceName(platform::NameOf(source))) {
    RecordCopyFailure(source, target,
                      platform::PassedOverReasonText(platform::PassedOverReason::Device));
    return;
  }
  CopyTree(statusLine, source, target, "");
}
