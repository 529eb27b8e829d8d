// Only the test of the benchmark's checks against right and wrong answers.
#include "bench/self_check.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {
namespace {

// The verdicts of the checks, each said on stdout as it comes.
class Verdicts {
 public:
  // Expects `runner`'s check to pass (`right`) or to fail.
  void Expect(bool right, const std::string& what, const std::string& verdict) {
    const bool asExpected = right == verdict.empty();
    if (!asExpected) allAsExpected_ = false;
    std::printf("%s %s: %s\n", asExpected ? "ok    " : "FAILED", what.c_str(),
                verdict.empty() ? "passes" : ("rejected: " + verdict).c_str());
  }
  bool AllAsExpected() const { return allAsExpected_; }

 private:
  bool allAsExpected_ = true;
};

// Runs `runner` with `spoil` done to its answer before the check.
std::string RunSpoiled(Runner& runner, const fs::path& scratch,
                       const std::function<void()>& spoil) {
  runner.prepare();
  const RunResult result = RunChild(runner.command, scratch, 60);
  spoil();
  return runner.check(result);
}

// The scan's programs on a tree: right while its planted installation is whole, each wrong
// once it has lost its resource folder, or when the installer is a program that does nothing.
void CheckScans(const Programs& programs, const fs::path& work, Verdicts& verdicts) {
  const ScanTree tree = BuildDeepTree(work / "drive", 100);
  const Sandbox sandbox{work / "prefix", work / "home"};
  MakePrefix(sandbox.prefix, {{'D', tree.root}}, "");
  fs::create_directories(sandbox.home);
  const fs::path media = work / "media";
  MakeScanMedia(media, {programs.installer, programs.windowRun});
  const fs::path scratch = work / "output";
  fs::create_directories(scratch);

  std::vector<Runner> runners = {
      InstallerScan(programs, media, sandbox, tree),
      LoggedInstallerScan(programs, media, sandbox, tree, scratch / "transcript.jsonl"),
      WindowScan(programs, media, sandbox, tree), FloorWalk(programs, tree)};
  if (!programs.fd.empty()) runners.push_back(FdFind(programs, tree, 0));
  for (Runner& runner : runners) {
    verdicts.Expect(true, runner.name + ", right tree", RunAndCheck(runner, scratch));
  }
  const fs::path moved = tree.installation.string() + "2";
  fs::rename(tree.installation, moved);
  for (Runner& runner : runners) {
    verdicts.Expect(false, runner.name + ", the installation elsewhere",
                    RunAndCheck(runner, scratch));
  }
  fs::rename(moved, tree.installation);
  // fd looks for the file only; the others must see that the folder no longer qualifies.
  runners.resize(4);
  const fs::path resource = tree.installation / "resource";
  fs::rename(resource, tree.installation / "resources");
  for (Runner& runner : runners) {
    verdicts.Expect(false, runner.name + ", an installation without resource",
                    RunAndCheck(runner, scratch));
  }
  fs::rename(tree.installation / "resources", resource);
  // Not finding it, the installer made the default destination on C:; the tree is put back.
  fs::remove_all(sandbox.prefix / "drive_c/kelvo");

  const fs::path transcript = scratch / "transcript.jsonl";
  Runner logged = LoggedInstallerScan(programs, media, sandbox, tree, transcript);
  verdicts.Expect(false, logged.name + ", a folder missing from its transcript",
                  RunSpoiled(logged, scratch, [transcript] {
                    std::ifstream in(transcript);
                    std::string kept, line;
                    for (int at = 0; std::getline(in, line); ++at) {
                      if (at != 5) kept += line + "\n";
                    }
                    in.close();
                    std::ofstream(transcript) << kept;
                  }));

  Programs doingNothing = programs;
  doingNothing.installer = work / "nothing" / programs.installer.filename();
  fs::create_directories(doingNothing.installer.parent_path());
  fs::copy_file("/bin/true", doingNothing.installer);
  const fs::path idleMedia = work / "idle-media";
  MakeScanMedia(idleMedia, {doingNothing.installer});
  Runner idle = InstallerScan(doingNothing, idleMedia, sandbox, tree);
  verdicts.Expect(false, "a program that does nothing and ends with 0, as the installer",
                  RunAndCheck(idle, scratch));
}

// The copy's programs: right as they are, into an empty destination, over an older copy and
// over an identical one; wrong when nothing is copied, or the copy has a byte changed, a
// file missing, one too many; the installer's re-run wrong when its transcript does not
// report every file the same.
void CheckCopies(const Programs& programs, const fs::path& work, Verdicts& verdicts) {
  CopySetup setup(work / "copy", CopyShape::kSample, programs);
  PayloadVersions& payload = setup.payload;
  Destination& copied = setup.copied;
  const fs::path scratch = work / "copy/output";
  fs::create_directories(scratch);

  for (const Start start : {Start::kEmpty, Start::kOverOlderCopy, Start::kOverIdenticalCopy}) {
    const std::string into = start == Start::kEmpty           ? ", into an empty destination"
                             : start == Start::kOverOlderCopy ? ", over an older copy"
                                                              : ", over an identical copy";
    Runner installer = InstallerCopy(programs, payload, setup.sandbox, setup.installed, start);
    Runner cp = CpCopy(programs, payload, copied, start);
    verdicts.Expect(true, installer.name + into, RunAndCheck(installer, scratch));
    verdicts.Expect(true, cp.name + into, RunAndCheck(cp, scratch));
    Runner floor = FloorCopy(programs, payload, setup.floored, start);
    verdicts.Expect(true, floor.name + into, RunAndCheck(floor, scratch));

    Programs nothing = programs;
    nothing.cp = "/bin/true";
    Runner idle = CpCopy(nothing, payload, copied, start);
    verdicts.Expect(false, "a copy that does nothing" + into, RunAndCheck(idle, scratch));
  }

  const fs::path file = copied.folder / "rp/nested/b.bin";
  const std::vector<std::pair<std::string, std::function<void()>>> spoils = {
      {"one byte changed",
       [file] {
         std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
         stream.seekg(1000);
         const char byte = static_cast<char>(stream.get() ^ 1);
         stream.seekp(1000);
         stream.put(byte);
       }},
      {"a file missing", [file] { fs::remove(file); }},
      {"a file too many", [&copied] { std::ofstream(copied.folder / "rp/extra.bin") << "x"; }},
  };
  for (const auto& [what, spoil] : spoils) {
    Runner cp = CpCopy(programs, payload, copied, Start::kEmpty);
    verdicts.Expect(false, "cp -r with " + what, RunSpoiled(cp, scratch, spoil));
  }

  // The installer's re-run with its transcript changed after the run.
  const fs::path transcript = setup.sandbox.home / "copy.jsonl";
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> reports = {
      {"a file reported replaced", {"\"action\":\"same\"}", "\"action\":\"replace\"}"}},
      {"a file missing from its summary's same", {"\"files_same\":5,", "\"files_same\":4,"}},
      {"a folder created in its summary", {"\"folders_created\":0,", "\"folders_created\":1,"}},
  };
  for (const auto& [what, change] : reports) {
    Runner rerun =
        InstallerCopy(programs, payload, setup.sandbox, setup.installed, Start::kOverIdenticalCopy);
    verdicts.Expect(false, rerun.name + " over an identical copy, " + what,
                    RunSpoiled(rerun, scratch, [&transcript, &change = change] {
                      std::string text = ReadWhole(transcript);
                      const std::size_t at = text.find(change.first);
                      if (at != std::string::npos)
                        text.replace(at, change.first.size(), change.second);
                      std::ofstream(transcript) << text;
                    }));
  }
}

// The meters: a child that reads a file twice is measured at twice its size at least, and
// one that reads nothing at less than the file's size; the peak resident size of a small
// program stays its own after the harness has used memory and freed it.
void CheckMeters(const fs::path& work, Verdicts& verdicts) {
  const fs::path scratch = work / "meter";
  const fs::path file = scratch / "read.bin";
  fs::create_directories(scratch);
  constexpr long long kSize = 4 << 20;
  WriteFile(file, kSize, 1);
  const long long twice =
      RunChild({{"/bin/cat", file.string(), file.string()}, {}}, scratch, 60).bytesRead;
  verdicts.Expect(true, "the bytes read of cat reading a file twice",
                  twice >= 2 * kSize ? "" : "measured " + std::to_string(twice));
  const RunResult idle = RunChild({{"/bin/true"}, {}}, scratch, 60);
  verdicts.Expect(true, "the bytes read of a program that reads nothing",
                  idle.bytesRead >= 0 && idle.bytesRead < kSize
                      ? ""
                      : "measured " + std::to_string(idle.bytesRead));
  // As the checks read transcripts: a large file, then smaller ones, which glibc then keeps
  // on its heap when they are freed.
  const fs::path large = scratch / "large.bin";
  WriteFile(large, 6 * kSize, 2);
  ReadWhole(large);
  for (int i = 0; i < 4; ++i) ReadWhole(file);
  const long afterUse = RunChild({{"/bin/true"}, {}}, scratch, 60).peakRssKiB;
  verdicts.Expect(true, "the peak resident size of a program run after the harness read files",
                  afterUse <= idle.peakRssKiB + 512
                      ? ""
                      : std::to_string(afterUse) + " KiB, not about " +
                            std::to_string(idle.peakRssKiB) + " KiB");
}

}  // namespace

bool SelfCheck(const Programs& programs, const fs::path& work) {
  Verdicts verdicts;
  CheckScans(programs, work / "scan", verdicts);
  CheckCopies(programs, work, verdicts);
  CheckMeters(work, verdicts);
  std::printf("%s\n", verdicts.AllAsExpected()
                          ? "every check passes right answers and rejects wrong ones"
                          : "SOME CHECK DID NOT DO ITS WORK");
  return verdicts.AllAsExpected();
}

}  // namespace bench
