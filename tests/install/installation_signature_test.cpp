// The signature of an installation folder: tolvanConfiguration.dll, lib and resource.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install/installation_lookup.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/long_paths.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) { std::ofstream(file, std::ios::binary) << "x"; }

// The build functions are lambdas without captures, so they convert to plain function pointers.
// Each receives the native path of an already made, empty folder.
struct Case {
  const char* name;
  void (*build)(const fs::path& folder);
  int expected;
};

// Each failing case spoils one part of the complete set, so a 0 points at the check for that part.
const Case kCases[] = {
    {"complete",
     [](const fs::path& f) {
       Touch(f / "tolvanConfiguration.dll");
       fs::create_directory(f / "lib");
       fs::create_directory(f / "resource");
     },
     1},
    {"signature entry is a folder",
     [](const fs::path& f) {
       // Only the name of the signature entry counts: a folder called tolvanConfiguration.dll
       // still gives 1, while lib and resource must really be folders.
       fs::create_directory(f / "tolvanConfiguration.dll");
       fs::create_directory(f / "lib");
       fs::create_directory(f / "resource");
     },
     1},
    {"names in other letter cases",
     [](const fs::path& f) {
       // Names must match regardless of case even where the native file system tells cases apart.
       Touch(f / "TOLVANCONFIGURATION.DLL");
       fs::create_directory(f / "LIB");
       fs::create_directory(f / "Resource");
     },
     1},
    {"no resource folder",
     [](const fs::path& f) {
       Touch(f / "tolvanConfiguration.dll");
       fs::create_directory(f / "lib");
     },
     0},
    {"resource is a file",
     [](const fs::path& f) {
       Touch(f / "tolvanConfiguration.dll");
       fs::create_directory(f / "lib");
       Touch(f / "resource");
     },
     0},
    {"no lib folder",
     [](const fs::path& f) {
       Touch(f / "tolvanConfiguration.dll");
       fs::create_directory(f / "resource");
     },
     0},
    {"lib is a file",
     [](const fs::path& f) {
       Touch(f / "tolvanConfiguration.dll");
       Touch(f / "lib");
       fs::create_directory(f / "resource");
     },
     0},
    {"no signature file",
     [](const fs::path& f) {
       fs::create_directory(f / "lib");
       fs::create_directory(f / "resource");
     },
     0},
    {"signature file under another name",
     [](const fs::path& f) {
       // The signature name is only the beginning of this one, so a prefix match would wrongly
       // give 1.
       Touch(f / "tolvanConfiguration.dll.bak");
       fs::create_directory(f / "lib");
       fs::create_directory(f / "resource");
     },
     0},
};

TEST(InstallationSignature, NeedsTheFileAndBothFolders) {
  fixtures::SandboxPrefix box;
  int index = 0;
  for (const Case& c : kCases) {
    // Every case gets a folder of its own, C:\case0, C:\case1 and so on, so entries made for one
    // cannot complete the signature of another.
    const std::string folder = "C:\\case" + std::to_string(index++);
    c.build(box.MakeFolder(folder));
    EXPECT_EQ(IsInstallationFolder(folder.c_str()), c.expected) << c.name;
  }
  EXPECT_EQ(IsInstallationFolder("C:\\missing"), 0);
}

TEST(InstallationSignature, FolderWhoseSignaturePathWouldNotFitIsNone) {
  fixtures::SandboxPrefix box;
  // "\tolvanConfiguration.dll" is 24 characters and a Path holds 259.
  const std::string fits = testing_support::PathOfLength(235, 'p');
  // 235 + 24 = 259 characters, the longest signature path that still fits.
  box.MakeInstallation(fits);
  EXPECT_EQ(IsInstallationFolder(fits.c_str()), 1);

  // Cut at the Path's end, the signature path of this folder would name
  // "tolvanConfiguratio", which exists: it must not be taken for the signature file.
  const std::string tooLong = testing_support::PathOfLength(240, 'p');
  // The full signature path would take 240 + 24 = 264 characters; cut to 259 it keeps the
  // backslash and 18 letters of the name. The paths of lib and resource still fit, at 244 and 249,
  // so only the signature file can decide the result.
  const fs::path native = box.MakeFolder(tooLong);
  Touch(native / "tolvanConfiguratio");
  fs::create_directory(native / "lib");
  fs::create_directory(native / "resource");
  EXPECT_EQ(IsInstallationFolder(tooLong.c_str()), 0);
}

}  // namespace
