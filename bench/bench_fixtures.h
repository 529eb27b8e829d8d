// What the benchmark runs on, built in its own temporary folder: the folder trees a scan
// walks, with one planted installation each, the Wine prefixes whose drives lead to them,
// and the media folders (the installer beside its payload) that a run copies from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The payload folders of every media folder made here, as the installer finds them.
extern const std::vector<std::string> kPayloadFolders;
// The file of the scans' payload whose arrival in the planted installation shows the
// installer found it; and its content.
extern const char kMarkerFile[];
extern const char kMarkerContent[];

// A folder tree made for a scan, planted with one installation folder.
struct ScanTree {
  fs::path root;
  fs::path installation;            // native path
  std::string installationOnDrive;  // the Windows path of it, with the root as drive D:
  long folders = 0;                 // every folder from the root down, the root included
};

// About 112,000 folders, six a level, six levels deep, below two top folders A and B, with
// three small files in each; one installation deep inside A. `half` is A alone: the same
// shape with half the folders and the same installation.
struct ProgramTree {
  ScanTree whole;
  ScanTree half;
};
ProgramTree BuildProgramTree(const fs::path& root);
// One folder of 100,000 entries (files) that also holds the installation folder.
ScanTree BuildWideFolder(const fs::path& root);
// A spine of folders 100 levels deep, each level also holding `leaves` folders with a file
// each; the installation near the bottom, where its paths still fit Windows' 260.
ScanTree BuildDeepTree(const fs::path& root, int leaves);

// A throwaway Wine prefix: C: is its drive_c (with a windows folder), plus `drives` (the
// letter and the folder each leads to); its WIN.INI registers `registered` when that is
// not empty.
void MakePrefix(const fs::path& prefix, const std::vector<std::pair<char, fs::path>>& drives,
                const std::string& registered);

// Makes `folder` an installation folder: tolvanConfiguration.dll, lib and resource.
void MakeInstallation(const fs::path& folder);

// A media folder: each of `programs` placed in it (linked, or copied where no link can be
// made), and the small payload of a scan, which holds the marker.
void MakeScanMedia(const fs::path& media, const std::vector<fs::path>& programs);
// Places `programs` in `media`.
void PlacePrograms(const fs::path& media, const std::vector<fs::path>& programs);

// The payload of a copy, in a media folder: `version` changes the content of every file,
// not its name or size, so that a copy over an older version must rewrite every byte.
enum class CopyShape {
  kSmallFiles,  // 20,000 files of 16 KiB in 200 folders
  kWideFolder,  // 20,000 files of 4 KiB in one folder
  kLargeFile,   // one file of 1 GiB
  kSample,      // a few files in nested folders, for the test of the checks themselves
};
void WriteCopyPayload(const fs::path& media, CopyShape shape, int version);

// Writes `size` bytes drawn from `seed` into `file`; another seed gives other bytes.
void WriteFile(const fs::path& file, std::size_t size, std::uint64_t seed);

}  // namespace bench
