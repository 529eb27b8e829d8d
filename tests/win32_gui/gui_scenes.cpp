// Drives the installer's real dialogs from outside, one scene a run, and checks what each
// shows: texts, buttons, icons, the system menu, that no text is cut off, and how the
// program ends. Each window is saved as a BMP picture in the screenshot folder.
//   tci_gui_driver cancel   PROGRAM SHOTS button|escape|close-box
//   tci_gui_driver install  PROGRAM SHOTS PROPOSED TYPED
//   tci_gui_driver refusals PROGRAM SHOTS FILE UNCREATABLE
//   tci_gui_driver caution  PROGRAM SHOTS
//   tci_gui_driver clipped  PROGRAM SHOTS
// PROGRAM is the command line that starts the installer; SHOTS a folder; PROPOSED the folder
// the destination dialog must propose; TYPED the folder typed there; FILE an existing file
// and UNCREATABLE a folder whose parent is missing, typed as refused destinations. The
// caution scene wants two installations on the drives and none registered; the clipped
// scene runs tci_clipped_dialog instead of the installer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/win32_gui/product_windows.h"
#include "tests/win32_gui/screen_image.h"
#include "tests/win32_gui/text_fit.h"

namespace {

using gui::kDialogClass;

constexpr const char* kInstallerCaption = "Tolvan Configuration Installer";
constexpr const char* kDestinationCaption = "Destination for this installation";
constexpr const char* kAboutCaption = "About tolvanConfigInstaller";
constexpr const char* kPrompt =
    "This will install tolvan configurations and related files.  Do you want to continue?";
constexpr const char* kSignatureWarning =
    "The destination folder you have selected does not contain a copy of Varden Tintara, or "
    "a\nversion of Pressona upgraded from Tintara.  You will not be able to access tolvan "
    "configurations.\n\nDo you want to continue?";
constexpr const char* kNotValid = "Not a valid destination directory";

int failures = 0;
std::string screenshotFolder;

// Records one check: a line saying what was checked, FAIL when it does not hold.
void Expect(bool holds, const std::string& what) {
  std::printf("%s: %s\n", holds ? "ok" : "FAIL", what.c_str());
  if (!holds) ++failures;
}

// The text with its line breaks spelt \n, so that a report keeps to one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char character : text) {
    if (character == '\n') {
      line += "\\n";
    } else {
      line += character;
    }
  }
  return line;
}

// Checks that the window shows exactly `expected`, naming it `what`.
void ExpectText(HWND window, const std::string& expected, const std::string& what) {
  const std::string shown = gui::WindowText(window);
  Expect(shown == expected, what + " reads '" + OneLine(expected) + "'" +
                                (shown == expected ? "" : " (shows '" + OneLine(shown) + "')"));
}

// Saves the image as NAME.bmp in the screenshot folder; a failed write is a failed check.
void Save(const gui::ScreenImage& image, const char* name) {
  const std::string path = screenshotFolder + "\\" + name + ".bmp";
  Expect(image.SaveBmp(path), std::string("screenshot ") + name + " saved");
}

// The window's texts fit their controls, measured with `font`; for the program's dialogs,
// the dialog's size in units of that font is also that of its template.
void ExpectTextsFit(HWND dialog, HFONT font, const std::string& name, int widthUnits = 0,
                    int heightUnits = 0) {
  if (widthUnits != 0) {
    std::string detail;
    const bool laidOut = gui::LaidOutWith(dialog, font, widthUnits, heightUnits, detail);
    Expect(laidOut, name + " is laid out in MS Shell Dlg 8 (" + detail + ")");
  }
  const std::vector<gui::ClippedText> clipped = gui::ClippedTexts(dialog, font);
  Expect(clipped.empty(), "every text of " + name + " fits its control");
  for (const gui::ClippedText& text : clipped) {
    std::printf("  cut off: %s\n", text.description.c_str());
  }
}

// The texts that the window's static text controls show, in their order (an icon's
// window text is the name of its resource).
std::vector<std::string> StaticTexts(HWND dialog) {
  std::vector<std::string> texts;
  for (HWND control : gui::ChildControls(dialog)) {
    const bool icon = (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (gui::ClassName(control) == "Static" && !icon && !gui::WindowText(control).empty()) {
      texts.push_back(gui::WindowText(control));
    }
  }
  return texts;
}

// The numbers of the window's push buttons, in their order.
std::vector<int> ButtonIds(HWND dialog) {
  std::vector<int> ids;
  for (HWND control : gui::ChildControls(dialog)) {
    if (gui::ClassName(control) == "Button") ids.push_back(GetDlgCtrlID(control));
  }
  return ids;
}

enum class IconColour { None, Red, Yellow, Blue };

// How a report names the colour, and the icon it stands for.
const char* Name(IconColour colour) {
  switch (colour) {
    case IconColour::Red:
      return "red (error)";
    case IconColour::Yellow:
      return "yellow (warning)";
    case IconColour::Blue:
      return "blue (information)";
    case IconColour::None:
      break;
  }
  return "none";
}

// The colour that most of the icon's strongly coloured pixels have: the standard error,
// warning and information icons are told apart by it.
IconColour IconColourOf(HWND box, const gui::ScreenImage& image) {
  int counts[4] = {};
  const RECT frame = gui::ScreenRect(box);
  for (HWND control : gui::ChildControls(box)) {
    if ((GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const RECT icon = gui::ScreenRect(control);
    for (int y = icon.top - frame.top; y < icon.bottom - frame.top; ++y) {
      for (int x = icon.left - frame.left; x < icon.right - frame.left; ++x) {
        const COLORREF pixel = image.Pixel(x, y);
        const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
        if (r >= 180 && g >= 150 && b < 100) {
          ++counts[static_cast<int>(IconColour::Yellow)];
        } else if (r >= 150 && g < 100 && b < 100) {
          ++counts[static_cast<int>(IconColour::Red)];
        } else if (b >= 150 && r < 120) {
          ++counts[static_cast<int>(IconColour::Blue)];
        }
      }
    }
  }
  IconColour most = IconColour::None;
  for (IconColour colour : {IconColour::Red, IconColour::Yellow, IconColour::Blue}) {
    if (counts[static_cast<int>(colour)] > counts[static_cast<int>(most)]) most = colour;
  }
  return most;
}

// Waits for the message box of this caption and checks its text, its buttons and its
// icon, and that its texts fit; saves it when `screenshot` names it.
HWND CheckMessageBox(const gui::ProductRun& run, const std::string& caption,
                     const std::string& text, const std::vector<int>& buttons, IconColour icon,
                     const char* screenshot) {
  HWND box = run.WaitForWindow(kDialogClass, caption.c_str(), "the box '" + caption + "'");
  gui::ShowFullyPainted(box);
  ExpectText(gui::Control(box, gui::kMessageBoxTextId), text, "the box '" + caption + "'");
  Expect(ButtonIds(box) == buttons,
         "the box '" + caption + "' has " + (buttons.size() == 2 ? "Yes and No" : "only OK"));
  const gui::ScreenImage image(gui::ScreenRect(box));
  const IconColour shown = IconColourOf(box, image);
  Expect(shown == icon, "the box '" + caption + "' shows the " + Name(icon) + " icon" +
                            (shown == icon ? "" : std::string(" (shows ") + Name(shown) + ")"));
  ExpectTextsFit(box, gui::CreateMessageBoxFont().get(), "the box '" + caption + "'");
  if (screenshot != nullptr) Save(image, screenshot);
  return box;
}

// Waits for the installer dialog, checks its texts and layout, and saves it.
HWND CheckInstallerDialog(const gui::ProductRun& run, HFONT font) {
  HWND dialog = run.WaitForWindow(kDialogClass, kInstallerCaption, "the installer dialog");
  gui::ShowFullyPainted(dialog);
  ExpectText(gui::Control(dialog, platform::IDOK), "Yes", "button 1");
  ExpectText(gui::Control(dialog, platform::IDCANCEL), "Cancel", "button 2");
  ExpectText(gui::Control(dialog, IDC_PROMPT_LINE), kPrompt, "the prompt line");
  ExpectText(gui::Control(dialog, IDC_STATUS_LINE), "", "the status line");
  ExpectTextsFit(dialog, font, "the installer dialog", 366, 90);
  Save(gui::ScreenImage(gui::ScreenRect(dialog)), "installer_dialog");
  return dialog;
}

// Whether the highlighted entry of the open menu is its last, with a separator line just
// above it: read from the drawing, since another process's menu cannot be inspected.
bool LastEntryBelowSeparator(const gui::ScreenImage& menu) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  auto rowShare = [&menu](int y, COLORREF colour) {
    int matching = 0;
    for (int x = 0; x < menu.Width(); ++x) matching += menu.Pixel(x, y) == colour ? 1 : 0;
    return matching * 2 > menu.Width();
  };
  int top = -1, bottom = -1;
  for (int y = 0; y < menu.Height(); ++y) {
    if (!rowShare(y, highlight)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  // Below the last entry lies only the menu's frame.
  if (top < 0 || bottom < menu.Height() - 6) return false;
  for (int y = top - 1; y >= 0 && y >= top - 12; --y) {
    if (rowShare(y, shadow)) return true;
  }
  return false;
}

// Opens the system menu as Alt+Space does, picks its last entry with the arrow keys, saves
// the menu so, opens the entry with Enter, and checks that the About box it opens is the program's
// and starts no installation.
void CheckSystemMenuAndAbout(const gui::ProductRun& run, HWND dialog, HFONT font) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  HWND menu = run.WaitForWindow(gui::kMenuClass, nullptr, "the system menu");
  // From the menu's first entry, or from none, Up reaches the last.
  gui::PressKey(menu, VK_UP);
  Sleep(300);
  Expect(LastEntryBelowSeparator(gui::ScreenImage(gui::ScreenRect(menu))),
         "the system menu ends with an entry below a separator");
  Save(gui::ScreenImage(gui::Bounding(gui::ScreenRect(dialog), gui::ScreenRect(menu))),
       "system_menu");
  gui::PressKey(menu, VK_RETURN);
  HWND about = run.WaitForWindow(kDialogClass, kAboutCaption, "the About box");
  gui::ShowFullyPainted(about);
  Expect(StaticTexts(about) == std::vector<std::string>{"tolvanConfigInstaller Version 1.0",
                                                        "Revision Date:  April 9, 2003"},
         "the About box shows the version and the revision date");
  ExpectText(gui::Control(about, platform::IDOK), "OK", "the About box's button");
  ExpectTextsFit(about, font, "the About box", 235, 55);
  Save(gui::ScreenImage(gui::ScreenRect(about)), "about_box");
  gui::Click(about, platform::IDOK);
  run.WaitUntilGone(about, "the About box");
  // A second way in: the command the entry sends, as a program would send it.
  PostMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  about = run.WaitForWindow(kDialogClass, kAboutCaption, "the About box by command 16");
  gui::Click(about, platform::IDOK);
  run.WaitUntilGone(about, "the About box");
  Expect(run.FindWindowNow(kDialogClass, kDestinationCaption) == nullptr &&
             gui::WindowText(gui::Control(dialog, IDC_STATUS_LINE)).empty(),
         "the About box started no installation");
}

// Minimises the installer dialog from its system menu's command, saves what shows, and
// restores it. Wine shows a minimised window as a small caption bar with no client area,
// where the icon drawn in the middle of the client area cannot be seen; nor does it pass
// WM_QUERYDRAGICON from another process.
void CheckMinimised(HWND dialog) {
  SendMessageA(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Expect(IsIconic(dialog) != 0, "the installer dialog minimises");
  Sleep(300);
  Save(gui::ScreenImage(gui::ScreenRect(dialog)), "installer_dialog_minimised");
  SendMessageA(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
  Expect(IsIconic(dialog) == 0 && IsWindowVisible(dialog), "the installer dialog restores");
}

// The destination dialog, waited for, checked against what it proposes.
HWND CheckDestinationDialog(const gui::ProductRun& run, HWND installer, const char* label,
                            const std::string& proposed) {
  HWND destination = run.WaitForWindow(kDialogClass, kDestinationCaption, "the destination dialog");
  gui::ShowFullyPainted(destination);
  ExpectText(gui::Control(destination, IDC_DESTINATION_LABEL), label, "the destination label");
  ExpectText(gui::Control(destination, IDC_DESTINATION_PATH), proposed, "the destination box");
  ExpectText(gui::Control(destination, platform::IDOK), "OK", "the destination dialog's OK");
  Expect(!IsWindowEnabled(installer), "the installer dialog is disabled meanwhile");
  return destination;
}

// Types `folder` into the destination box and checks that it shows it.
void TypeDestination(HWND destination, const std::string& folder) {
  HWND box = gui::Control(destination, IDC_DESTINATION_PATH);
  gui::TypeInto(box, folder);
  ExpectText(box, folder, "the destination box after typing");
}

// Waits for the program to end and checks its exit code.
void ExpectExitCode(const gui::ProductRun& run, DWORD expected) {
  const DWORD code = run.WaitForExit();
  Expect(code == expected, "the program ended with exit code " + std::to_string(expected) +
                               (code == expected ? "" : " (got " + std::to_string(code) + ")"));
}

// Cancel in the installer dialog ends the program, whichever way the user takes: the
// button, the Escape key, or the close box (which sends the close command).
void CancelScene(const gui::ProductRun& run, const std::vector<std::string>& way) {
  HWND dialog = run.WaitForWindow(kDialogClass, kInstallerCaption, "the installer dialog");
  if (way[0] == "button") {
    gui::Click(dialog, platform::IDCANCEL);
  } else if (way[0] == "escape") {
    gui::PressKey(gui::FocusOf(dialog), VK_ESCAPE);
  } else if (way[0] == "close-box") {
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    gui::Abort("no way to cancel called " + way[0]);
  }
  run.WaitUntilGone(dialog, "the installer dialog");
  ExpectExitCode(run, 0);
}

// While the copy runs, the installer dialog keeps answering and painting, shows the copy
// phase with Cancel disabled, and holds back what the user does meanwhile: neither Yes,
// nor Escape, nor the close box starts a second run or ends this one.
void CheckCopyUnderway(const gui::ProductRun& run, HWND dialog) {
  HWND prompt = gui::Control(dialog, IDC_PROMPT_LINE);
  while (gui::WindowText(prompt) != "Copying files now.") {
    if (run.FindWindowNow(kDialogClass, "Congratulations") != nullptr) {
      gui::Abort("the copy ended before it could be watched: the payload is too small");
    }
    Sleep(20);
  }
  Expect(!IsWindowEnabled(gui::Control(dialog, platform::IDCANCEL)),
         "Cancel is disabled during the copy");
  gui::ShowFullyPainted(dialog);
  Save(gui::ScreenImage(gui::ScreenRect(dialog)), "installer_dialog_copying");
  gui::Click(dialog, platform::IDOK);
  gui::PressKey(gui::FocusOf(dialog), VK_ESCAPE);
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Sent through the dialog's own thread: answered only once it took the three above.
  gui::WindowText(prompt);
  Expect(run.FindWindowNow(kDialogClass, "Congratulations") == nullptr,
         "Yes, Escape and the close box reached the dialog while the copy ran");
}

// The whole way: the installer dialog, its system menu and About box, minimised and
// restored, Yes, a typed folder
// in the destination dialog, the signature warning answered Yes, the copy, the completion
// box, and the installer dialog closing by itself.
void InstallScene(const gui::ProductRun& run, const std::vector<std::string>& folders) {
  const gui::Font font = gui::CreateTemplateFont();
  HWND dialog = CheckInstallerDialog(run, font.get());
  CheckSystemMenuAndAbout(run, dialog, font.get());
  CheckMinimised(dialog);
  gui::Click(dialog, platform::IDOK);
  HWND destination =
      CheckDestinationDialog(run, dialog, "Previous installation was found here", folders[0]);
  TypeDestination(destination, folders[1]);
  ExpectTextsFit(destination, font.get(), "the destination dialog", 240, 77);
  Save(gui::ScreenImage(gui::ScreenRect(destination)), "destination_dialog");
  gui::Click(destination, platform::IDOK);
  HWND warning =
      CheckMessageBox(run, "Warning", kSignatureWarning, {platform::IDYES, platform::IDNO},
                      IconColour::Yellow, "warning_yes_no_box");
  gui::Click(warning, platform::IDYES);
  CheckCopyUnderway(run, dialog);
  HWND done = CheckMessageBox(run, "Congratulations", "Installation is complete.", {platform::IDOK},
                              IconColour::Blue, "information_box");
  Expect(IsWindowVisible(dialog) != 0,
         "the installer dialog stays open until the completion box is closed");
  ExpectText(gui::Control(dialog, IDC_PROMPT_LINE), "Copying files now.", "the prompt line");
  // The payload's one configuration folder, as run_gui_test.sh lays it out, is copied last.
  const std::string status = gui::WindowText(gui::Control(dialog, IDC_STATUS_LINE));
  const std::string lastFolder = "\\Alpha tolvanConfiguration";
  Expect(status.rfind("Copying:", 0) == 0 && status.size() > lastFolder.size() &&
             status.compare(status.size() - lastFolder.size(), lastFolder.size(), lastFolder) == 0,
         "the status line names the configuration folder copied last (shows '" + OneLine(status) +
             "')");
  gui::ShowFullyPainted(dialog);
  Save(gui::ScreenImage(gui::ScreenRect(dialog)), "installer_dialog_copied");
  gui::Click(done, platform::IDOK);
  run.WaitUntilGone(dialog, "the installer dialog");
  ExpectExitCode(run, 0);
}

// Refused destinations: an existing file once (a warning), then a folder that cannot be
// made until the seventh attempt, whose box shows the error icon and ends the program.
void RefusalsScene(const gui::ProductRun& run, const std::vector<std::string>& typed) {
  HWND dialog = run.WaitForWindow(kDialogClass, kInstallerCaption, "the installer dialog");
  gui::Click(dialog, platform::IDOK);
  std::string shown;
  for (int attempt = 1; attempt <= 7; ++attempt) {
    HWND destination =
        run.WaitForWindow(kDialogClass, kDestinationCaption,
                          "the destination dialog, attempt " + std::to_string(attempt));
    if (attempt > 1) {
      ExpectText(gui::Control(destination, IDC_DESTINATION_PATH), shown,
                 "attempt " + std::to_string(attempt) + ": the destination box");
    }
    shown = typed[attempt == 1 ? 0 : 1];
    TypeDestination(destination, shown);
    gui::Click(destination, platform::IDOK);
    const bool last = attempt == 7;
    HWND box = CheckMessageBox(run, shown, kNotValid, {platform::IDOK},
                               last ? IconColour::Red : IconColour::Yellow,
                               attempt == 1 ? "warning_box"
                               : last       ? "error_box"
                                            : nullptr);
    gui::Click(box, platform::IDOK);
  }
  ExpectExitCode(run, 0);
}

// Two installations found on the drives: the Caution box, then the destination dialog
// with its recommendation, cancelled, which ends the program.
void CautionScene(const gui::ProductRun& run, const std::vector<std::string>&) {
  HWND dialog = run.WaitForWindow(kDialogClass, kInstallerCaption, "the installer dialog");
  gui::Click(dialog, platform::IDOK);
  HWND caution = CheckMessageBox(run, "Caution",
                                 "This product is installed in multiple locations on your disk.",
                                 {platform::IDOK}, IconColour::Yellow, "caution_box");
  gui::Click(caution, platform::IDOK);
  HWND destination = run.WaitForWindow(kDialogClass, kDestinationCaption, "the destination dialog");
  ExpectText(gui::Control(destination, IDC_DESTINATION_LABEL), "Recommended location",
             "the destination label");
  gui::Click(destination, platform::IDCANCEL);
  run.WaitUntilGone(dialog, "the installer dialog");
  ExpectExitCode(run, 0);
}

// The measure itself, on a dialog made to cut off the texts of controls 10 and 13 and to
// fit those of 11 (three lines, wrapped), 12 (doubled ampersands) and 1.
void ClippedScene(const gui::ProductRun& run, const std::vector<std::string>&) {
  HWND dialog = run.WaitForWindow(kDialogClass, "Clipped texts", "the clipped dialog");
  gui::ShowFullyPainted(dialog);
  const gui::Font font = gui::CreateTemplateFont();
  std::vector<int> ids;
  std::string found;
  for (const gui::ClippedText& text : gui::ClippedTexts(dialog, font.get())) {
    ids.push_back(text.id);
    found += " " + std::to_string(text.id);
  }
  Expect(ids == std::vector<int>{10, 13},
         "the measure finds the texts of controls 10 and 13 cut off, and only those (found" +
             found + ")");
  Save(gui::ScreenImage(gui::ScreenRect(dialog)), "clipped_texts_fixture");
  gui::Click(dialog, platform::IDOK);
  ExpectExitCode(run, 0);
}

// A scene: its name on the command line, how many arguments follow SHOTS, what it plays.
struct Scene {
  const char* name;
  std::size_t arguments;
  void (*play)(const gui::ProductRun&, const std::vector<std::string>&);
};

constexpr Scene kScenes[] = {
    {"cancel", 1, CancelScene},   {"install", 2, InstallScene}, {"refusals", 2, RefusalsScene},
    {"caution", 0, CautionScene}, {"clipped", 0, ClippedScene},
};

}  // namespace

// Plays the scene named first; exit status 0 when every check held.
int main(int argc, char** argv) {
  for (const Scene& scene : kScenes) {
    if (argc < 4 || std::strcmp(argv[1], scene.name) != 0) continue;
    const std::vector<std::string> arguments(argv + 4, argv + argc);
    if (arguments.size() != scene.arguments) break;
    screenshotFolder = argv[3];
    const gui::ProductRun run(argv[2]);
    scene.play(run, arguments);
    std::printf("%s: %d checks failed\n", scene.name, failures);
    return failures == 0 ? 0 : 1;
  }
  std::fprintf(
      stderr,
      "usage: tci_gui_driver cancel|install|refusals|caution|clipped PROGRAM SHOTS [ARGS]\n");
  return 1;
}
