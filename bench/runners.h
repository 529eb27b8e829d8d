// The programs the benchmark runs, each with the check of its answer: the installer
// (scripted, with its transcript, and with its window), the floor walker, find, fd and cp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_fixtures.h"
#include "bench/measure.h"

namespace bench {

struct Programs {
  fs::path installer;
  fs::path windowRun;
  fs::path floorWalk;
  fs::path find;
  fs::path fd;  // empty when fd is not installed
  fs::path cp;
  fs::path floorCopy;
};

// Where the installer runs: its Wine prefix, and a home of its own.
struct Sandbox {
  fs::path prefix;
  fs::path home;

  std::vector<std::string> Environment() const;
};

// The scan: the installer started from `media` (with the scan's payload) finds the planted
// installation of `tree` and copies the payload, marker included, into it.
Runner InstallerScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                     const ScanTree& tree);
// The same with --log: its transcript must also show every folder searched and propose the
// planted installation.
Runner LoggedInstallerScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                           const ScanTree& tree, const fs::path& transcript);
// The same with the window, on Qt's offscreen platform, its dialogs answered by a script.
Runner WindowScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                  const ScanTree& tree);
// The references: each must report the planted installation (find -false reports nothing).
Runner FloorWalk(const Programs& programs, const ScanTree& tree);
Runner FindFalse(const Programs& programs, const ScanTree& tree);
// fd with `threads` threads, 0 for its default.
Runner FdFind(const Programs& programs, const ScanTree& tree, int threads);

// Two versions of a copy's payload, built in `folder`; the one in use is in Media().
class PayloadVersions {
 public:
  PayloadVersions(const fs::path& folder, CopyShape shape, const std::vector<fs::path>& programs);
  const fs::path& Media() const { return media_; }
  // Puts `version` (0 or 1) in Media().
  void Use(int version);
  std::uint64_t Digest(int version) const { return digests_[version]; }
  // The files of a version and their bytes (the same for both).
  long Files() const { return files_; }
  long long Bytes() const { return bytes_; }

 private:
  fs::path media_, parked_;
  int inUse_ = 0;
  std::uint64_t digests_[2];
  long files_ = 0;
  long long bytes_ = 0;
};

// Where a program copies the payload, and what it holds: empty, or a whole version of it.
struct Destination {
  fs::path folder;
  int holds = -1;  // the version it holds, -1 for none
};

// How a copy's destination starts: empty, holding the other version, or holding the very
// version copied (the re-run of an installation).
enum class Start { kEmpty, kOverOlderCopy, kOverIdenticalCopy };

// What a copy runs on, in `folder`: the two versions of the payload, a sandbox whose WIN.INI
// registers the installer's destination C:\Dest (an installation folder), and cp's.
struct CopySetup {
  CopySetup(const fs::path& folder, CopyShape shape, const Programs& programs);

  PayloadVersions payload;
  Sandbox sandbox;
  Destination installed;
  Destination copied;
  Destination floored;  // by the crash-safe floor copier
};

// The copy: the installer, registered at `destination` in the sandbox's WIN.INI, or cp -r
// of the payload folders, copies the payload into `destination`, starting as `start` says;
// afterwards it must equal the version copied, by checksum. Over an identical copy, which
// a checksum cannot tell from one left alone, every file must also have been written anew
// during the run (its ctime), and the installer, run with a transcript in the sandbox's
// home, must report every file "same" in its `copied` lines and its summary.
Runner InstallerCopy(const Programs& programs, PayloadVersions& payload, const Sandbox& sandbox,
                     Destination& destination, Start start);
Runner CpCopy(const Programs& programs, PayloadVersions& payload, Destination& destination,
              Start start);
// The least a crash-safe copy asks of the kernel (floor_copy.cpp), beside cp -r.
Runner FloorCopy(const Programs& programs, PayloadVersions& payload, Destination& destination,
                 Start start);

}  // namespace bench
