/*
 * Stands in for the user interface while a test runs, storing message boxes, status line texts and
 * cursors in a recording that the interface object and its installed backend share. Construction
 * sets up a status line and installs the backend; destruction undoes both.
 */
#include "tests/install/recording_interface.h"

#include <gtest/gtest.h>

#include "install/status_line.h"
#include "res/resource.h"

namespace testing_support {

namespace {

class RecordingBackend : public platform::InterfaceBackend {
 public:
  explicit RecordingBackend(std::shared_ptr<Recording> recording)
      : recording_(std::move(recording)) {}

  bool IsScripted() const override { return true; }

  platform::Outcome ShowMessage(const std::string& text, const std::string& caption,
                                platform::UINT style) override {
    recording_->messages.push_back({text, caption, style});
    return {platform::IDOK, true};
  }

  platform::Outcome RunModal(platform::CDialog& dialog) override {
    // A dialog fails the test, yet is still ended as cancelled so that the caller gets an answer.
    ADD_FAILURE() << "the lookup runs no dialog";
    dialog.EndDialog(platform::IDCANCEL);
    return {platform::IDCANCEL, false};
  }

  void WindowTextChanged(platform::HWND window) override {
    // Text changes of other windows are ignored.
    if (window == GetStatusLineWindow()) recording_->statusTexts.push_back(window->text);
  }

  void CursorChanged(platform::HCURSOR cursor) override { recording_->cursors.push_back(cursor); }

 private:
  std::shared_ptr<Recording> recording_;
};

}  // namespace

RecordingInterface::RecordingInterface()
    : recording_(std::make_shared<Recording>()),
      dialog_(platform::CreateDialogWindow(nullptr, nullptr)) {
  SetStatusLineWindow(platform::AddControl(dialog_.get(), IDC_STATUS_LINE, ""));
  platform::UseInterface(std::make_unique<RecordingBackend>(recording_));
}

RecordingInterface::~RecordingInterface() {
  // Both registrations are cleared here because dialog_, which the status control was added to, is
  // destroyed only after this body.
  platform::UseInterface(nullptr);
  SetStatusLineWindow(nullptr);
}

}  // namespace testing_support
