// An interface backend for the lookup's tests: records the message boxes it is shown, the
// texts its windows receive and the cursors set, and answers OK to everything. Installed
// for the lifetime of the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/interface_backend.h"

namespace testing_support {

struct ShownMessage {
  std::string text;
  std::string caption;
  platform::UINT style;
};

struct Recording {
  std::vector<ShownMessage> messages;
  std::vector<std::string> windowTexts;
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
};

}  // namespace testing_support
