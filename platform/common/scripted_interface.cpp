// The scripted interface backend: answers for the user and shows nothing but one line on
// stderr for each message box.
#include "platform/common/scripted_interface.h"

#include <utility>

#include "platform/base/terminal_text.h"
#include "platform/common/progress_line.h"
#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/system.h"
#include "res/resource.h"

namespace platform {
namespace {

constexpr UINT kButtonsMask = 0xF;

// The question a dialog asks; any dialog but these two has only OK, as the About box.
Question QuestionFor(UINT templateId) {
  switch (templateId) {
    case IDD_INSTALLER_DIALOG:
      return Question::Installer;
    case IDD_DESTINATION:
      return Question::Destination;
    default:
      return Question::About;
  }
}

// How a mistake message names the question; `caption` is the Yes/No box's.
std::string Describe(Question question, const std::string& caption) {
  switch (question) {
    case Question::YesNo:
      return "the Yes/No question \"" + caption + "\"";
    case Question::Installer:
      return "the installer dialog";
    case Question::Destination:
      return "the destination dialog";
    case Question::About:
      return "the About box";
  }
  return "";
}

// An answer of the wrong kind is a mistake in the answers file: say which line it was.
void ReportMistake(const Answer& answer, Question question, const std::string& caption) {
  PrintNotice(answer.where + ": '" + answer.written + "' does not answer " +
              Describe(question, caption));
}

// The text on one line: each line break, "\r\n" included, becomes one space.
std::string OnOneLine(const std::string& text) {
  std::string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    line += text[at] == '\r' || text[at] == '\n' ? ' ' : text[at];
  }
  return line;
}

// The button an answer of the dialog's kind presses; nothing for an answer of another
// kind. Only the destination dialog takes "ok TEXT".
std::optional<int> ButtonFor(Question question, const Answer& answer) {
  const Reply reply = answer.reply;
  switch (question) {
    case Question::Installer:
      if (reply == Reply::Yes) return IDOK;
      if (reply == Reply::No || reply == Reply::Cancel) return IDCANCEL;
      break;
    case Question::Destination:
      if (reply == Reply::Ok) return IDOK;
      if (reply == Reply::Cancel) return IDCANCEL;
      break;
    case Question::About:
      if (reply == Reply::Ok && !answer.text) return IDOK;
      break;
    case Question::YesNo:
      break;
  }
  return std::nullopt;
}

// Cancel, and the end of the dialog even if its handler would keep it open, so that a
// run without answers cannot loop.
void Refuse(CDialog& dialog) {
  dialog.OnCommand(IDCANCEL);
  if (!dialog.HasEnded()) dialog.EndDialog(IDCANCEL);
}

}  // namespace

ScriptedInterface::ScriptedInterface(std::unique_ptr<AnswerSource> answers)
    : answers_(std::move(answers)) {}

Outcome ScriptedInterface::ShowMessage(const std::string& text, const std::string& caption,
                                       UINT style) {
  Outcome outcome{IDOK, true};
  if ((style & kButtonsMask) == MB_YESNO) {
    const std::optional<Answer> answer = NextAnswer(Question::YesNo);
    if (answer && answer->reply == Reply::Yes) {
      outcome = {IDYES, true};
    } else if (answer && answer->reply == Reply::No) {
      outcome = {IDNO, true};
    } else {
      if (answer) ReportMistake(*answer, Question::YesNo, caption);
      outcome = {IDNO, false};
    }
  }
  PrintNotice(caption + ": " + OnOneLine(text) + " [" + MessageAnswer(outcome) + "]");
  return outcome;
}

Outcome ScriptedInterface::RunModal(CDialog& dialog) {
  dialog.InitialiseForBackend();
  const Question question = QuestionFor(dialog.TemplateId());
  bool answered = true;
  while (!dialog.HasEnded()) {
    const std::optional<Answer> answer = NextAnswer(question);
    const std::optional<int> button = answer ? ButtonFor(question, *answer) : std::nullopt;
    if (!button) {
      if (answer) ReportMistake(*answer, question, "");
      answered = false;
      Refuse(dialog);
    } else {
      if (answer->text) {
        SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH,
                        Utf8ToSystemText(*answer->text).c_str());
      }
      dialog.PressButton(static_cast<UINT>(*button));
    }
  }
  return {dialog.Result(), answered};
}

void ScriptedInterface::WindowTextChanged(HWND window) {
  if (window->id == IDC_STATUS_LINE) progress_line::StatusShown(window->text);
}

// Nothing is drawn: only the status line is followed, by the terminal's progress line.
bool ScriptedInterface::ShowsText(HWND window) const {
  return window->id == IDC_STATUS_LINE && progress_line::Active();
}

std::optional<Answer> ScriptedInterface::NextAnswer(Question question) {
  if (!answers_) return std::nullopt;
  return answers_->Next(question);
}

}  // namespace platform
