#include "folders/copy_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_file.h"
#include "folders/enumerator.h"
#include "platform/system.h"
#include "support/path.h"

namespace {

constexpr char kLinkedFolderFailure[] = "a linked folder is not copied";
constexpr char kBackslashNameFailure[] =
    "the name holds a backslash, which Windows reads as a separator";

// The entries the directory search passed over while one folder's files were listed.
std::vector<std::string> passedOverNames;

void NotePassedOver(const char* name) { passedOverNames.emplace_back(name); }

// The pattern that lists every entry of `folder`: the forward slash reaches the directory
// search as it is. 0 when it would not fit in a Path.
int FormatSearchPattern(Path& pattern, const char* folder) {
  return FormatPath(pattern, "%s/*.*", folder);
}

void TurnSlashesIntoBackslashes(char* path) {
  std::replace(path, path + std::strlen(path), '/', '\\');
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

bool IsFolder(platform::DWORD attributes) {
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the folder `name` at `path` is a link (a reparse point). The enumerator hands
// out names only, so the entry is looked up once more; as `path` is a search pattern, a
// name holding wildcards may match others first, and only the entry of that exact name
// counts.
bool IsLinkedFolder(const char* path, const char* name) {
  platform::WIN32_FIND_DATAA entry;
  const platform::HANDLE search = platform::FindFirstFileA(path, &entry);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  bool found = std::strcmp(entry.cFileName, name) == 0;
  while (!found && platform::FindNextFileA(search, &entry)) {
    found = std::strcmp(entry.cFileName, name) == 0;
  }
  platform::FindClose(search);
  return found && (entry.dwFileAttributes & platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// _mkdir's own result does not matter, as an existing folder is fine; only a target that
// is no folder afterwards is recorded.
void CreateTargetFolder(const char* source, const char* target) {
  if (platform::_mkdir(target) == 0) return;
  const int error = errno;
  if (IsFolder(platform::GetFileAttributesA(target))) return;
  RecordCopyFailure(source, target,
                    FailureWithReason("the target folder cannot be created", error));
}

}  // namespace

void CopyFolderFiles(platform::HWND statusLine, const char* source, const char* target) {
  if (statusLine != nullptr) {
    platform::SetWindowTextA(statusLine, (std::string("Copying:\n") + source).c_str());
  }
  Path pattern;
  if (!FormatSearchPattern(pattern, source)) {
    RecordCopyFailure(source, target, kPathTooLongFailure);
    return;
  }
  // This listing sees every entry of the folder, so what it cannot list is reported here,
  // once; an entry the search passes over would otherwise be missing without a word.
  passedOverNames.clear();
  const platform::PassedOverHandler kept = platform::SetPassedOverHandler(NotePassedOver);
  for (const char* name = NextFileName(pattern); name[0] != '\0'; name = NextFileName(pattern)) {
    if (IsDotEntry(name)) continue;
    ChildPaths child;
    if (ComposeChildPaths(child, source, target, name)) CopyOneFile(child.source, child.target);
  }
  platform::SetPassedOverHandler(kept);
  for (const std::string& name : passedOverNames) {
    const std::string sourceEntry = std::string(source) + "\\" + name;
    const std::string targetEntry = std::string(target) + "\\" + name;
    RecordCopyFailure(sourceEntry.c_str(), targetEntry.c_str(), kBackslashNameFailure);
  }
}

void CopyFolderTree(platform::HWND statusLine, const char* source, const char* target) {
  if (platform::_access(source, 0) != 0) return;
  CreateTargetFolder(source, target);
  CopyFolderFiles(statusLine, source, target);

  // CopyFolderFiles has recorded a pattern that does not fit; it is this same pattern.
  Path pattern;
  if (!FormatSearchPattern(pattern, source)) return;
  // Drained before any descent: the enumerator has one cursor for the whole process.
  std::vector<std::string> folderNames;
  for (const char* name = NextFolderName(pattern); name[0] != '\0';
       name = NextFolderName(pattern)) {
    if (!IsDotEntry(name)) folderNames.emplace_back(name);
  }

  for (const std::string& name : folderNames) {
    ChildPaths child;
    if (!ComposeChildPaths(child, source, target, name.c_str())) continue;
    if (IsLinkedFolder(child.source, name.c_str())) {
      RecordCopyFailure(child.source, child.target, kLinkedFolderFailure);
      continue;
    }
    CopyFolderTree(statusLine, child.source, child.target);
  }
}
