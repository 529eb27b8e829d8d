// A test interface backend that records every message box and answers it from a list, so
// that a test sees the exact texts, captions and styles the support functions pass.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/interface_backend.h"

namespace support_tests {

struct ShownBox {
  std::string text;  // UTF-8, as the interface backend receives it
  std::string caption;
  platform::UINT style;
};

class RecordingInterface final : public platform::InterfaceBackend {
 public:
  explicit RecordingInterface(bool scripted) : scripted_(scripted) {}

  // The outcomes of the next boxes, in order; once they run out every box gets OK.
  void Answer(std::vector<platform::Outcome> outcomes) { outcomes_ = std::move(outcomes); }
  const std::vector<ShownBox>& Boxes() const { return boxes_; }

  bool IsScripted() const override { return scripted_; }

  platform::Outcome ShowMessage(const std::string& text, const std::string& caption,
                                platform::UINT style) override {
    boxes_.push_back({text, caption, style});
    if (next_ < outcomes_.size()) return outcomes_[next_++];
    return {platform::IDOK, true};
  }

  // The support functions show no dialogs; one that arrives is cancelled.
  platform::Outcome RunModal(platform::CDialog& dialog) override {
    dialog.EndDialog(platform::IDCANCEL);
    return {platform::IDCANCEL, false};
  }

 private:
  bool scripted_;
  std::vector<platform::Outcome> outcomes_;
  std::size_t next_ = 0;
  std::vector<ShownBox> boxes_;
};

// Installs a new RecordingInterface and returns it; platform::UseInterface(nullptr) brings
// the default backend back.
inline RecordingInterface& UseRecordingInterface(bool scripted = true) {
  auto backend = std::make_unique<RecordingInterface>(scripted);
  RecordingInterface& installed = *backend;
  platform::UseInterface(std::move(backend));
  return installed;
}

}  // namespace support_tests
