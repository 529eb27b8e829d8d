// An interface backend for the lookup's tests, installed for the lifetime of the object:
// it records the message boxes it is shown (answering OK), the texts the status line
// receives and the cursors set. The status line is control 1001 of a stand-in installer
// dialog, kept as the process-wide status line meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/common/interface_backend.h"
#include "platform/common/window.h"

namespace testing_support {

struct ShownMessage {
  std::string text;
  std::string caption;
  platform::UINT style;
};

struct Recording {
  std::vector<ShownMessage> messages;
  std::vector<std::string> statusTexts;
  std::vector<platform::HCURSOR> cursors;
};

class RecordingInterface {
 public:
  RecordingInterface();
  ~RecordingInterface();
  RecordingInterface(const RecordingInterface&) = delete;
  RecordingInterface& operator=(const RecordingInterface&) = delete;

  const Recording& Recorded() const { return *recording_; }

 private:
  std::shared_ptr<Recording> recording_;
  std::unique_ptr<platform::Window> dialog_;
};

}  // namespace testing_support
