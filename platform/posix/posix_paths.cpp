// POSIX backend: Windows paths taken apart and found on the native file system, with
// names compared in any letter case where the exact one does not exist, as Wine does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// Only a name with a letter can exist in another letter case: an ASCII one, or any
// character beyond ASCII, which Wine's table may fold.
bool HoldsLetter(std::string_view name) {
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalpha(u)) return true;
  }
  return false;
}

// Where a component of a Windows path stands in its text: the name, trailing dots dropped as
// for a folder, and the separator after it.
struct Piece {
  std::size_t begin;
  std::size_t size;
  std::size_t end;
};

// Splits `text` at both separators from `from` on, empty components dropped. With
// `windowsRules`, "." is dropped, ".." takes the previous component away, never going above
// the start (`above`, when given, counts those that would have), and trailing dots and blanks
// go as Windows drops them; a last component that is nothing else leaves the path ending in a
// separator. `pieces`, when given, receives where each component stands, or is emptied when
// a "." or ".." made the components no longer follow the text.
void SplitComponents(std::string_view text, std::size_t from, bool windowsRules, WindowsPath& path,
                     std::size_t* above = nullptr, std::vector<Piece>* pieces = nullptr) {
  path.endsInSeparator = !text.empty() && IsPathSeparator(text.back());
  path.components.reserve(path.components.size() + 1 +
                          std::count_if(text.begin() + from, text.end(), IsPathSeparator));
  bool followsText = true;
  std::size_t at = from;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !IsPathSeparator(text[end])) ++end;
    std::string_view component = text.substr(at, end - at);
    const std::size_t begin = at;
    at = end + 1;
    if (component.empty()) continue;
    if (windowsRules && (component == "." || component == "..")) {
      followsText = false;
      if (component == ".") continue;
      if (!path.components.empty()) {
        path.components.pop_back();
      } else if (above != nullptr) {
        ++*above;
      }
      continue;
    }
    if (windowsRules) {
      component = WindowsComponent(component, end == text.size());
      if (component.empty()) {
        path.endsInSeparator = true;
        continue;
      }
    }
    path.components.push_back(component);
    if (pieces != nullptr) pieces->push_back({begin, component.size(), end});
  }
  if (pieces != nullptr && !followsText) pieces->clear();
}

// The drive path parsed last and where its components stand. A walk names each folder by
// its parent's path and one name more, so that most of a path was taken apart just before:
// the components that stand before the first byte where the two texts differ, each followed
// by a separator in both, are taken again as they were. Only the text decides them.
struct ParsedDrivePath {
  std::string text;
  std::vector<Piece> pieces;
};
ParsedDrivePath lastDrivePath;

// The components of `whole`, a path on a drive ("X:" and the rest).
void SplitDrivePath(std::string_view whole, WindowsPath& path) {
  const std::string& last = lastDrivePath.text;
  const std::size_t shorter = std::min(whole.size(), last.size());
  const std::size_t common =
      std::mismatch(whole.begin(), whole.begin() + shorter, last.begin()).first - whole.begin();
  std::vector<Piece>& pieces = lastDrivePath.pieces;
  std::size_t kept = 0;
  while (kept < pieces.size() && pieces[kept].end < common) ++kept;
  pieces.resize(kept);
  path.components.reserve(1 + std::count_if(whole.begin(), whole.end(), IsPathSeparator));
  for (const Piece& piece : pieces)
    path.components.push_back(whole.substr(piece.begin, piece.size));
  SplitComponents(whole, kept == 0 ? 2 : pieces.back().end + 1, true, path, nullptr, &pieces);
  lastDrivePath.text.assign(whole);
}

std::string Joined(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// The current folder as Wine gives it to a Windows program started from it: on the drive
// whose folder holds it (the deepest first), else in Wine's form of a folder on no drive,
// "\\?\unix\tmp\x" for /tmp/x, whose root is its first component.
struct CurrentFolder {
  int drive = -1;
  std::string root;  // the drive's folder, or "/" and the first component
  std::vector<std::string> components;
};

bool ReadCurrentFolder(CurrentFolder& current) {
  std::unique_ptr<char, void (*)(void*)> folder(getcwd(nullptr, 0), std::free);
  if (!folder || folder.get()[0] != '/') return false;
  const std::string native = folder.get();
  current.drive = posixDriveHolding(native);
  std::string_view rest(native);
  if (current.drive >= 0) {
    current.root = *posixDriveFolder(current.drive);
    rest.remove_prefix(current.root == "/" ? 0 : current.root.size());
  } else {
    current.root = "/";
  }
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t end = rest.find('/', at);
    if (end == rest.npos) end = rest.size();
    if (end > at) current.components.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }
  if (current.drive < 0 && !current.components.empty()) {
    current.root = Joined(current.root, current.components.front());
    current.components.erase(current.components.begin());
  }
  return true;
}

// `text` read from the current folder, or from the root of its drive when `fromRoot`:
// ".." goes up through the current folder too, never above its root.
DWORD ParseFromCurrentFolder(std::string_view text, bool fromRoot, WindowsPath& path) {
  CurrentFolder current;
  if (!ReadCurrentFolder(current)) return ERROR_PATH_NOT_FOUND;
  std::size_t above = 0;
  SplitComponents(text, 0, true, path, &above);
  const std::size_t kept =
      fromRoot ? 0 : current.components.size() - std::min(above, current.components.size());
  path.root = current.root;
  for (std::size_t index = 0; index < kept; ++index) {
    path.root = Joined(path.root, current.components[index]);
  }
  path.onDrive = current.drive >= 0 && kept == 0;
  return ERROR_SUCCESS;
}

// The drive holding the current folder; -1 when none does or it cannot be told.
int CurrentDrive() {
  CurrentFolder current;
  return ReadCurrentFolder(current) ? current.drive : -1;
}

// Whether `text` begins with kPosixNativeRoot (in any letter case), then a separator or
// its end.
bool NamesNativeRoot(std::string_view text) {
  return text.size() >= kPosixNativeRoot.size() &&
         SameInAnyCase(text.substr(0, kPosixNativeRoot.size()), kPosixNativeRoot) &&
         (text.size() == kPosixNativeRoot.size() || IsPathSeparator(text[kPosixNativeRoot.size()]));
}

enum class Lookup { Found, Absent, Undecided };

// After the exact lstat of `component` in `folder` failed with `error`, looks for it in
// another letter case, setting `candidate` and `status` when found: of several, the first the
// file system lists, as Wine takes it. Undecided when that cannot tell: the error was not a
// missing entry, the name has no letter to fold, or the folder cannot be listed.
Lookup FindInAnyCase(const std::string& folder, std::string_view component, int error,
                     std::string& candidate, struct stat& status) {
  if (error != ENOENT || !HoldsLetter(component)) return Lookup::Undecided;
  const FolderListing* listing = posixCurrentListingOf(folder).listing;
  if (listing == nullptr) return Lookup::Undecided;
  const ListedEntry* match = listing->Find(component);
  if (match == nullptr) return Lookup::Absent;
  candidate = Joined(folder, match->name);
  return lstat(candidate.c_str(), &status) == 0 ? Lookup::Found : Lookup::Absent;
}

// Why the component at `index` of `count` could not be found, from lstat's errno.
DWORD MissingError(int error, std::size_t index, std::size_t count) {
  if (error == ENOENT) return index + 1 == count ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  if (error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return posixErrorOfErrno(error);
}

void Found(std::string path, NativePath& native) {
  native.path = std::move(path);
  native.exists = true;
  native.missing = ERROR_SUCCESS;
}

void Missing(std::string path, DWORD error, NativePath& native) {
  native.path = std::move(path);
  native.exists = false;
  native.missing = error;
}

// The first `count` components joined to the root as written; empty for the current
// folder.
std::string Joined(const WindowsPath& path, std::size_t count) {
  // Made in one piece: a deep path would otherwise be copied once for each component.
  std::size_t size = path.root.size();
  for (std::size_t index = 0; index < count; ++index) size += 1 + path.components[index].size();
  std::string composed;
  composed.reserve(size);
  composed = path.root;
  for (std::size_t index = 0; index < count; ++index) {
    if (!composed.empty() && composed.back() != '/') composed += '/';
    composed += path.components[index];
  }
  return composed;
}

std::string Composed(const WindowsPath& path, std::size_t count) {
  std::string composed = Joined(path, count);
  return composed.empty() ? "." : composed;
}

// Finds the last of `count` components in the listing of the folder the others name, when
// that folder exists as written and can be listed: a name that is not there, or is there in
// another letter case, costs no more than the stat that tells the listing is current, and
// one that is there a stat from its folder as the walk holds it. False when the listing
// cannot tell.
bool ResolveLastInListing(const WindowsPath& path, std::size_t count, NativePath& native) {
  const std::string_view last = path.components[count - 1];
  if (last == "." || last == "..") return false;
  const std::string folder = Joined(path, count - 1);
  // A folder the walk holds or has just reached is found without its parent's listing.
  std::string whole = Joined(folder, last);
  if (const int held = posixDescend(whole);
      held >= 0 &&
      (posixTakeReachedStatus(held, native.status) || fstat(held, &native.status) == 0)) {
    Found(std::move(whole), native);
    native.held = held;
    return true;
  }
  const CurrentListing current = posixCurrentListingOf(folder.empty() ? "." : folder);
  if (current.refused) {
    Missing(Joined(folder, last), ERROR_PATH_NOT_FOUND, native);
    return true;
  }
  if (current.listing == nullptr) return false;
  const ListedEntry* entry = current.listing->Find(last);
  std::string candidate = Joined(folder, entry != nullptr ? std::string_view(entry->name) : last);
  const bool found =
      entry != nullptr && (current.opened >= 0 ? fstatat(current.opened, entry->name.c_str(),
                                                         &native.status, AT_SYMLINK_NOFOLLOW)
                                               : lstat(candidate.c_str(), &native.status)) == 0;
  if (found) {
    Found(std::move(candidate), native);
  } else {
    Missing(std::move(candidate), ERROR_FILE_NOT_FOUND, native);
  }
  return true;
}

// Resolves every component one after the other, from the root.
void ResolveEach(const WindowsPath& path, std::size_t count, NativePath& native) {
  std::string folder = path.root.empty() ? "." : path.root;
  for (std::size_t index = 0; index < count; ++index) {
    std::string candidate = Joined(folder, path.components[index]);
    if (lstat(candidate.c_str(), &native.status) != 0) {
      const int error = errno;
      const std::string_view component = path.components[index];
      if (FindInAnyCase(folder, component, error, candidate, native.status) != Lookup::Found) {
        for (std::size_t rest = index + 1; rest < count; ++rest) {
          candidate = Joined(candidate, path.components[rest]);
        }
        Missing(std::move(candidate), MissingError(error, index, count), native);
        return;
      }
    }
    folder = std::move(candidate);
  }
  Found(std::move(folder), native);
}

}  // namespace

namespace {

DWORD ParseWithoutDevices(const char* text, WindowsPath& path) {
  path = WindowsPath{};
  if (text == nullptr) text = "";
  const std::size_t length = strnlen(text, MAX_PATH);
  if (length >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  const std::string_view whole(text, length);
  const auto letter = static_cast<unsigned char>(whole.empty() ? '\0' : whole[0]);
  if (whole.size() >= 2 && whole[1] == ':' && letter < 0x80 && std::isalpha(letter)) {
    const int drive = std::tolower(letter) - 'a';
    const std::string* folder = posixDriveFolder(drive);
    if (folder == nullptr) return ERROR_PATH_NOT_FOUND;
    // As Wine keeps a current folder for the current drive only, "X:name" on it starts
    // there and on any other drive at its root.
    const std::string_view rest = whole.substr(2);
    if ((rest.empty() || !IsPathSeparator(rest[0])) && drive == CurrentDrive()) {
      return ParseFromCurrentFolder(rest, false, path);
    }
    path.root = *folder;
    path.onDrive = true;
    if (rest.empty()) return ERROR_SUCCESS;
    SplitDrivePath(whole, path);
    return ERROR_SUCCESS;
  }
  // Wine's name of a folder on no drive: the native root, then the folder's path.
  if (NamesNativeRoot(whole)) {
    path.root = "/";
    SplitComponents(whole.substr(kPosixNativeRoot.size()), 0, true, path);
    return ERROR_SUCCESS;
  }
  // As on Windows, a backslash first is the root of the current drive (for a current
  // folder on no drive, of Wine's name of it); two separators first would name a network
  // share, which no drive here is.
  if (!whole.empty() && whole[0] == '\\') {
    if (whole.size() > 1 && IsPathSeparator(whole[1])) return ERROR_PATH_NOT_FOUND;
    return ParseFromCurrentFolder(whole, true, path);
  }
  if (whole.empty()) return ERROR_SUCCESS;  // names nothing, as on Windows
  // A native path is taken as the system would take it: its ".." follows links.
  if (whole[0] == '/') {
    path.root = "/";
    SplitComponents(whole, 0, false, path);
    return ERROR_SUCCESS;
  }
  return ParseFromCurrentFolder(whole, false, path);
}

}  // namespace

DWORD posixParsePath(const char* text, WindowsPath& path) {
  const DWORD error = ParseWithoutDevices(text, path);
  // A native path is taken as it is, its names included.
  path.namesDevice = error == ERROR_SUCCESS && text != nullptr && text[0] != '/' &&
                     !path.endsInSeparator && !path.components.empty() &&
                     IsReservedDeviceName(path.components.back());
  return error;
}

void posixResolve(const WindowsPath& path, std::size_t count, NativePath& native) {
  posixBeginLookup();
  native.held = -1;
  // Most often the folder of the last component exists as written (a walk asks for names
  // that are not there in folders it has just found): its listing decides.
  if (count > 0 && ResolveLastInListing(path, count, native)) return;
  std::string exact = Composed(path, count);
  if (lstat(exact.c_str(), &native.status) == 0) {
    Found(std::move(exact), native);
    return;
  }
  ResolveEach(path, count, native);
}

bool posixDeviceFolderExists(const WindowsPath& path) {
  NativePath folder;
  posixResolve(path, path.components.size() - 1, folder);
  struct stat target {};
  return folder.exists && stat(folder.path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

DWORD posixTranslatePath(const char* text, NativePath& native) {
  WindowsPath path;
  const DWORD error = posixParsePath(text, path);
  if (error != ERROR_SUCCESS) return error;
  posixResolve(path, path.components.size(), native);
  // Where the device's folder is missing, so is the path, as it resolved.
  native.namesDevice = path.namesDevice && posixDeviceFolderExists(path);
  // A separator after the last name asks for a folder, as Wine reads it: a file (or a link
  // to one) there is a path not found.
  struct stat target {};
  if (path.endsInSeparator && native.exists && !S_ISDIR(native.status.st_mode) &&
      !(stat(native.path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))) {
    native.exists = false;
    native.missing = ERROR_PATH_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

std::string posixParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
