// The log where only Linux can put what stands at its path: a FIFO, a socket, a device, a
// link, none of which is opened as a log; and a log that fills, which only a file-size
// limit can make of a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/common/transcript.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

namespace fs = std::filesystem;
namespace transcript = platform::transcript;
using fixtures::Special;

constexpr char kNotRegular[] = "is not a regular file (a FIFO, socket or device)";

struct RefusedLog {
  const char* what;
  std::function<fs::path(const fs::path& folder)> put;  // makes the entry, gives its path
  const char* problem;
};

fs::path Planted(const fs::path& folder, Special kind) {
  const fs::path path = folder / "install.log";
  fixtures::PutSpecial(path, kind);
  return path;
}

// Refused at once, the open waiting for nothing (a FIFO without a reader would hold a
// blocking open for ever), with the reason said; whatever stood there is left as it was.
TEST(UiTranscript, ALogThatIsNoRegularFileIsRefusedWithoutWaiting) {
  const RefusedLog cases[] = {
      {"a FIFO without a reader", [](const fs::path& f) { return Planted(f, Special::kFifo); },
       kNotRegular},
      {"a FIFO with a reader",
       [](const fs::path& f) {
         const fs::path fifo = Planted(f, Special::kFifo);
         // Left open by the child that makes it, which ends with the case.
         open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         return fifo;
       },
       kNotRegular},
      {"a socket", [](const fs::path& f) { return Planted(f, Special::kSocket); }, kNotRegular},
      {"a device", [](const fs::path&) { return fs::path("/dev/null"); }, kNotRegular},
      {"a link to a device", [](const fs::path& f) { return Planted(f, Special::kLinkToNull); },
       "is a link"},
      {"a link to a file",
       [](const fs::path& f) {
         std::ofstream(f / "real.log") << "kept\n";
         fs::create_symlink(f / "real.log", f / "install.log");
         return f / "install.log";
       },
       "is a link"},
      {"a read-only file",
       [](const fs::path& f) {
         std::ofstream(f / "install.log") << "kept\n";
         fs::permissions(f / "install.log", fs::perms::owner_read);
         return f / "install.log";
       },
       "cannot be opened: Permission denied"},
  };
  for (const RefusedLog& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempFolder folder;
    const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [&] {
      const fs::path path = c.put(folder.Path());
      std::string problem;
      if (transcript::Open(path.string(), &problem)) return std::string("opened");
      return problem;
    });
    EXPECT_TRUE(call.ended) << "the open waited";
    EXPECT_EQ(call.result, c.problem);
  }
}

TEST(UiTranscript, ALogThatCannotBeWrittenIsReportedOnce) {
  fixtures::TempFolder folder;
  const fs::path path = folder.Path() / "install.log";
  constexpr std::size_t kFull = 4096;
  std::ofstream(path, std::ios::binary) << std::string(kFull, '\n');
  const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [&] {
    if (!transcript::Open(path.string())) return std::string("not opened");
    // The log is at the limit, the captured stderr far below it; a write past the limit
    // fails with EFBIG instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFull;
    setrlimit(RLIMIT_FSIZE, &limit);
    testing::internal::CaptureStderr();
    transcript::Status("one");
    transcript::Status("two");
    return testing::internal::GetCapturedStderr();
  });
  ASSERT_TRUE(call.ended);
  EXPECT_EQ(call.result, "tolvanConfigInstaller: cannot write the log: File too large\n");
}

}  // namespace
