// GetDriveMask: the logical drives of one kind, from the prefix's drives and their types.
#include "folders/drive_mask.h"

#include <gtest/gtest.h>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

constexpr unsigned Bit(char letter) { return 1u << (letter - 'A'); }

TEST(DriveMask, SelectsTheDrivesOfEachKind) {
  fixtures::SandboxPrefix box;
  box.AddDrive('A', "floppy");
  box.AddDrive('C', "hd");
  box.AddDrive('D', "cdrom");
  box.AddDrive('E', "hd");
  box.AddDrive('F', "network");
  box.AddDrive('H');  // no type registered: fixed
  box.AddDanglingDrive('G');

  const unsigned fixed = Bit('C') | Bit('E') | Bit('H');
  const struct {
    int kind;
    unsigned mask;
  } cases[] = {
      {0, fixed},
      {1, Bit('D')},
      {2, Bit('F')},
      {3, Bit('A')},
      // Wine's mount manager keeps the letter of a drive whose folder is missing, as Windows
      // keeps a substituted drive's; the Linux build's prefix has no such drive.
      {-1, Bit('A') | Bit('C') | Bit('D') | Bit('E') | Bit('F') | Bit('H') |
               (fixtures::PrefixIsMadeOfFiles() ? 0u : Bit('G'))},
      {4, fixed},
      {-2, fixed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDriveMask(c.kind), c.mask) << "kind " << c.kind;
  }
}

TEST(DriveMask, FixedDrivesAmongRemovableAndCdrom) {
  fixtures::SandboxPrefix box;
  box.AddDrive('A', "floppy");
  box.AddDrive('D', "cdrom");
  box.AddDrive('E', "hd");

  EXPECT_EQ(GetDriveMask(0), Bit('C') | Bit('E'));
}

TEST(DriveMask, NoDriveOfTheKind) {
  fixtures::SandboxPrefix box;
  box.AddDrive('C', "cdrom");
  // Retyping drive C rewrites system.reg without making the backend read it again.
  platform::RefreshSystemState();

  EXPECT_EQ(GetDriveMask(0), 0u);
  EXPECT_EQ(GetDriveMask(2), 0u);
  EXPECT_EQ(GetDriveMask(-1), Bit('C'));
}

}  // namespace
