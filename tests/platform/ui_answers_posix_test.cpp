// The answers file where only Linux can put what is no regular file: a FIFO, a socket, a
// device, a sparse file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/common/answers.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/platform/ui_answers_fixture.h"

namespace {

using ui_tests::UiAnswersFile;

// Each is refused at once with what it is, never read: in a child process, so that a read
// that blocks fails the case instead of hanging the test.
TEST_F(UiAnswersFile, AFileThatIsNoRegularFileWithinTheBoundIsRefused) {
  for (const fixtures::Impostor& c : fixtures::SettingsFileImpostors()) {
    const std::filesystem::path file = folder_.Path() / "answers.txt";
    fixtures::PutSpecial(file, c.kind, "yes\nok\n");
    const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [&] {
      std::string error;
      const bool read = platform::ReadAnswersFile(file.string(), &error).has_value();
      return (read ? "read|" : "refused|") + error;
    });
    EXPECT_TRUE(call.ended) << c.what << ": reading the answers blocked or failed";
    EXPECT_EQ(call.result, "refused|the answers file " + file.string() + " " + c.said) << c.what;
  }
}

}  // namespace
