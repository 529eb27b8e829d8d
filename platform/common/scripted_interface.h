// The scripted interface backend: no window, no display, no toolkit. Questions are
// answered from an answer source (the answers file, or the --silent policy); every
// message box is also printed to stderr as one line, so that an administrator running
// the program sees what happened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/common/answers.h"
#include "platform/common/interface_backend.h"

namespace platform {

class ScriptedInterface final : public InterfaceBackend {
 public:
  // With no source every question finds no answer left and gets the safe one.
  explicit ScriptedInterface(std::unique_ptr<AnswerSource> answers = nullptr);

  bool IsScripted() const override { return true; }

  // A Yes/No box (style & 0xF == MB_YESNO) takes the next answer: yes or no; none left,
  // or an answer of another kind, gives No, unanswered. Every other box is acknowledged
  // with OK without taking an answer.
  Outcome ShowMessage(const std::string& text, const std::string& caption, UINT style) override;

  // Initialises the dialog, then takes answers until it has ended: for the installer
  // dialog yes (button 1), no or cancel (button 2); for the destination dialog ok, ok TEXT
  // (TEXT put into the edit box first) or cancel; for the About box ok. None left, or an
  // answer of another kind, presses Cancel, unanswered; a wrong answer is reported on
  // stderr as a mistake in the answers.
  Outcome RunModal(CDialog& dialog) override;

  // The status line's texts move the progress line on a terminal (progress_line.h).
  void WindowTextChanged(HWND window) override;
  bool ShowsText(HWND window) const override;

 private:
  std::optional<Answer> NextAnswer(Question question);

  std::unique_ptr<AnswerSource> answers_;
};

}  // namespace platform
