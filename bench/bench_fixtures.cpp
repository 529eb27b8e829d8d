// Only the building of the benchmark's trees, prefixes and media folders.
#include "bench/bench_fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bench {

// The installations, the scan media and the copy payload are all made from this list.
// WriteCopyPayload puts files straight into these three folders, and WriteFile makes no folder, so
// a name changed here must change there too.
const std::vector<std::string> kPayloadFolders = {"rp", "cblinks", "TolvanConfigurations"};
const char kMarkerFile[] = "rp/marker.txt";
const char kMarkerContent[] = "the installer found this installation\n";

namespace {

// Throws what failed where, with the system's reason.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  // Reads errno, so it has to be called before another system call can replace the reason.
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A folder being filled, held open so that each entry costs one call by its name alone:
// a tree of 112,000 folders is built in seconds.
class Folder {
 public:
  // Makes missing parents and accepts a folder that is already there, which is how a finished part
  // of a tree is opened again.
  explicit Folder(const fs::path& path) : path_(path) {
    fs::create_directories(path);
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) Fail("cannot open", path);
  }
  // Makes exactly one new folder and throws when the name exists. The parent has to be open only
  // during this call, since the child then holds a descriptor of its own.
  Folder(const Folder& parent, const std::string& name) : path_(parent.path_ / name) {
    if (mkdirat(parent.fd_, name.c_str(), 0755) != 0) Fail("cannot make", path_);
    fd_ = openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) Fail("cannot open", path_);
  }
  ~Folder() { close(fd_); }
  // A copy would own the same descriptor, and both destructors would close it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& Path() const { return path_; }

  void File(const std::string& name, const std::string& content) const {
    const int file = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 ||
        write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      Fail("cannot write", path_ / name);
    }
    close(file);
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// What a program folder holds beside its sub-folders.
void FillLikeAProgramFolder(const Folder& folder) {
  folder.File("readme.txt", "read me\n");
  folder.File("Setup.ini", "[setup]\n");
  folder.File("data.bin", "data\n");
}

// An installation folder named `name` in `parent`, holding the payload folders already, so
// that the runs that copy into it leave the tree as it was. Returns the folders it made.
long PlantInstallation(const Folder& parent, const std::string& name) {
  const Folder installation(parent, name);
  // The folder exists by now; MakeInstallation accepts that and adds its two sub-folders and the
  // library file.
  MakeInstallation(installation.Path());
  for (const std::string& folder : kPayloadFolders) Folder(installation, folder);
  // The 3 are the installation folder, "lib" and "resource"; with the three payload folders the
  // result is 6.
  return 3 + static_cast<long>(kPayloadFolders.size());
}

// Fills `folder` and builds `depth` more levels of `fanOut` folders below it.
long BuildBranches(const Folder& folder, int fanOut, int depth) {
  FillLikeAProgramFolder(folder);
  // Starts at 1 for `folder` itself, so the result covers the whole branch: a fan-out of 6 and a
  // depth of 6 give 1 + 6 + 36 + ... + 46,656 = 55,987.
  long folders = 1;
  if (depth == 0) return folders;
  for (int i = 0; i < fanOut; ++i) {
    // The temporary folder lives until the call returns, so one descriptor stays open for each
    // level of the recursion and not for each folder.
    folders += BuildBranches(Folder(folder, "Folder" + std::to_string(i)), fanOut, depth - 1);
  }
  return folders;
}

// The Windows path of `native`, below `root` as drive D:.
std::string OnDrive(const fs::path& root, const fs::path& native) {
  // `native` must lie below `root`, as the relative part is worked out from the text alone: /t and
  // /t/A/Folder3 give "D:\A\Folder3".
  std::string path = "D:";
  for (const fs::path& part : native.lexically_relative(root)) path += "\\" + part.string();
  return path;
}

// Bytes that repeat nowhere in a file: xorshift64* from `seed`.
class Bytes {
 public:
  // The generator would stay at zero for ever if it began there; adding 1 lets seed 0 begin at 1.
  // The multiplier is odd, so different seeds give different starting states.
  explicit Bytes(std::uint64_t seed) : state_(seed * 0x2545F4914F6CDD1Dull + 1) {}
  void Fill(char* buffer, std::size_t size) {
    for (std::size_t at = 0; at < size; at += 8) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      const std::uint64_t word = state_ * 0x2545F4914F6CDD1Dull;
      // The last word is cut to what is left of the buffer, so a size that is no multiple of 8 is
      // not overrun.
      std::memcpy(buffer + at, &word, std::min<std::size_t>(8, size - at));
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace

ProgramTree BuildProgramTree(const fs::path& root) {
  constexpr int kFanOut = 6, kDepth = 6;
  const Folder top(root);
  FillLikeAProgramFolder(top);
  ProgramTree tree;
  // The 1 counts the root itself; each half then adds 55,987 folders and the installation 6, which
  // makes 111,981.
  tree.whole = {root, {}, {}, 1};
  for (const char* half : {"A", "B"}) {
    const Folder folder(top, half);
    const long folders = BuildBranches(folder, kFanOut, kDepth);
    tree.whole.folders += folders;
    if (std::strcmp(half, "A") == 0) tree.half = {folder.Path(), {}, {}, folders};
  }
  // Opens a folder at the lowest level of half A, six levels below "A". This must follow the loop:
  // if the path were made first, making "A" there would fail because it exists.
  const Folder deep(root / "A/Folder3/Folder1/Folder4/Folder2/Folder5/Folder0");
  const long planted = PlantInstallation(deep, "Tintara");
  tree.whole.folders += planted;
  // The installation lies in half A, so it counts in both trees.
  tree.half.folders += planted;
  tree.whole.installation = tree.half.installation = deep.Path() / "Tintara";
  tree.whole.installationOnDrive = OnDrive(tree.whole.root, tree.whole.installation);
  // The same installation has a shorter path here, because drive D: starts at A: "D:\Folder3\..."
  // and not "D:\A\Folder3\...".
  tree.half.installationOnDrive = OnDrive(tree.half.root, tree.half.installation);
  return tree;
}

ScanTree BuildWideFolder(const fs::path& root) {
  constexpr int kEntries = 100000;
  const Folder top(root);
  const Folder wide(top, "Wide");
  const long planted = PlantInstallation(wide, "Tintara");
  // Starts at 1 because the installation folder is the first entry: with 99,999 files the folder
  // holds exactly 100,000.
  for (int i = 1; i < kEntries; ++i) wide.File("entry" + std::to_string(i) + ".dat", "");
  // The 2 are the root and "Wide".
  return {root, wide.Path() / "Tintara", "D:\\Wide\\Tintara", 2 + planted};
}

ScanTree BuildDeepTree(const fs::path& root, int leaves) {
  constexpr int kDepth = 100, kInstallationDepth = 95;
  ScanTree tree{root, {}, {}, 1};
  fs::path spine = root;
  fs::create_directories(root);
  for (int level = 1; level <= kDepth; ++level) {
    // Opening the parent anew at each level keeps only a few descriptors open, where a chain of
    // nested objects would hold one for each of the 100 levels.
    const Folder parent(spine);
    const Folder next(parent, "s");
    for (int leaf = 0; leaf < leaves; ++leaf) {
      Folder(parent, std::to_string(leaf)).File("f.txt", "leaf\n");
    }
    // One for the next step of the spine and one for each leaf folder. With 10 leaves the whole
    // tree has 1 + 100 * 11 + 6 = 1,107 folders.
    tree.folders += 1 + leaves;
    if (level == kInstallationDepth) {
      // The installation hangs below the 95th "s", beside the rest of the spine, which goes on for
      // five more levels.
      tree.folders += PlantInstallation(next, "H");
      tree.installation = next.Path() / "H";
    }
    spine = next.Path();
  }
  tree.installationOnDrive = OnDrive(root, tree.installation);
  return tree;
}

// The prefix must be new, since making a link that exists throws; for the same reason `drives`
// must not name C. Its folders should be absolute, as a relative link target is resolved from
// "dosdevices".
void MakePrefix(const fs::path& prefix, const std::vector<std::pair<char, fs::path>>& drives,
                const std::string& registered) {
  fs::create_directories(prefix / "dosdevices");
  fs::create_directories(prefix / "drive_c/windows");
  // The target is stored as written and resolved from the link's own folder, so it leads from
  // "dosdevices" up to "drive_c".
  fs::create_symlink("../drive_c", prefix / "dosdevices/c:");
  for (const auto& [letter, folder] : drives) {
    // Drive links have lower-case names: 'D' becomes "d:".
    const char name[] = {static_cast<char>(std::tolower(letter)), ':', '\0'};
    fs::create_symlink(folder, prefix / "dosdevices" / name);
  }
  // With an empty `registered` no win.ini is written at all.
  if (!registered.empty()) {
    std::ofstream(prefix / "drive_c/windows/win.ini")
        << "[kelvo]\r\nLocation=" << registered << "\r\n";
  }
}

// PlantInstallation counts the folders made here as part of its 3, so another sub-folder must be
// added to that number.
void MakeInstallation(const fs::path& folder) {
  fs::create_directories(folder / "lib");
  fs::create_directories(folder / "resource");
  std::ofstream(folder / "tolvanConfiguration.dll") << "host product library\n";
}

void PlacePrograms(const fs::path& media, const std::vector<fs::path>& programs) {
  fs::create_directories(media);
  for (const fs::path& program : programs) {
    const fs::path placed = media / program.filename();
    std::error_code linkFailed;
    // A hard link saves copying the program but cannot cross file systems. The error is taken as a
    // value so that a copy can follow; that copy throws if the name is already taken, as with two
    // programs of the same file name.
    fs::create_hard_link(program, placed, linkFailed);
    if (linkFailed) fs::copy_file(program, placed);
  }
}

void MakeScanMedia(const fs::path& media, const std::vector<fs::path>& programs) {
  PlacePrograms(media, programs);
  for (const std::string& folder : kPayloadFolders) fs::create_directories(media / folder);
  // Must come after the loop, which makes the "rp" folder that the marker goes into.
  std::ofstream(media / kMarkerFile) << kMarkerContent;
}

void WriteCopyPayload(const fs::path& media, CopyShape shape, int version) {
  for (const std::string& folder : kPayloadFolders) fs::create_directories(media / folder);
  // The version fills the upper half and the file's number the lower, so versions share no seed:
  // file number 8 of version 1 gets 0x100000008. The same version and shape always produce the
  // same bytes, while another version changes the contents and keeps names and sizes.
  const std::uint64_t seed = static_cast<std::uint64_t>(version) << 32;
  // These two files are written for every shape, so that no payload folder is left empty.
  WriteFile(media / "cblinks/links.txt", 1024, seed + 1);
  WriteFile(media / "TolvanConfigurations/standard.cfg", 1024, seed + 2);
  constexpr int kFiles = 20000;
  switch (shape) {
    case CopyShape::kSmallFiles:
      for (int i = 0; i < kFiles; ++i) {
        // A hundred files go into each of 200 folders: number 12,345 becomes
        // "set123/part12345.bin". The folder is made when its first file comes up, before that
        // file is written.
        const fs::path folder = media / "rp" / ("set" + std::to_string(i / 100));
        if (i % 100 == 0) fs::create_directories(folder);
        WriteFile(folder / ("part" + std::to_string(i) + ".bin"), 16 * 1024, seed + 3 + i);
      }
      break;
    case CopyShape::kWideFolder:
      for (int i = 0; i < kFiles; ++i) {
        WriteFile(media / "rp" / ("part" + std::to_string(i) + ".bin"), 4 * 1024, seed + 3 + i);
      }
      break;
    case CopyShape::kLargeFile:
      WriteFile(media / "rp/large.bin", std::size_t(1) << 30, seed + 3);
      break;
    case CopyShape::kSample: {
      // Makes both nested levels at once, since WriteFile expects the folder to exist.
      fs::create_directories(media / "rp/nested/deeper");
      const char* files[] = {"rp/a.bin", "rp/nested/b.bin", "rp/nested/deeper/c.bin"};
      for (std::uint64_t i = 0; i < 3; ++i) WriteFile(media / files[i], 3000, seed + 3 + i);
      break;
    }
  }
}

// Replaces an existing file; a size of 0 leaves it empty.
void WriteFile(const fs::path& file, std::size_t size, std::uint64_t seed) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write", file);
  Bytes bytes(seed);
  // Small: what the harness has touched counts in the peak of every child it forks after.
  static char block[64 * 1024];
  for (std::size_t written = 0; written < size;) {
    const std::size_t part = std::min(sizeof block, size - written);
    // The generator carries its state from block to block, so the contents do not start over every
    // 64 KiB. A full block is a multiple of 8 bytes, so no part of a word is dropped between
    // blocks; 1 GiB takes 16,384 of them.
    bytes.Fill(block, part);
    if (write(fd, block, part) != static_cast<ssize_t>(part)) Fail("cannot write", file);
    written += part;
  }
  close(fd);
}

}  // namespace bench
