// Each kind of message box beside the Windows program's, as its GUI test saved them under
// Wine (docs/screenshots/windows/): both pictures are measured the same way, since their
// fonts differ and no pixel can be compared. The icon is the size of the Windows one and
// sits left of the text, level with it; the button is centred below both.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/qt/qt_interface.h"
#include "platform/ui.h"
#include "tests/gui/font_under_test.h"
#include "tests/gui/user_script.h"

namespace {

// Rows of the title bar and columns of the frame, which neither picture's measures include.
constexpr int kTitleRows = 26;
constexpr int kFrame = 4;
// How far a measure of ours may lie from the Windows one, in pixels.
constexpr int kIconSlack = 3;
constexpr int kCentreSlack = 4;

// Where the parts of a box lie in its picture: the icon (its coloured pixels), the text
// (the dark ones right of the icon, level with it) and the button (the dark ones below).
struct BoxParts {
  QRect icon;
  QRect text;
  QRect button;
  int width = 0;
};

std::string Described(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

bool Coloured(QRgb pixel) {
  const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  return high - low > 60;
}

bool Dark(QRgb pixel) { return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 90; }

// The smallest rectangle holding every pixel of `picture` in `area` that `keep` takes.
template <typename Keep>
QRect Bounds(const QImage& picture, const QRect& area, Keep keep) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (keep(picture.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

BoxParts Measure(const QImage& picture) {
  BoxParts parts;
  parts.width = picture.width();
  const QRect client(kFrame, kTitleRows, picture.width() - 2 * kFrame,
                     picture.height() - kTitleRows - kFrame);
  // The icon is the first band of rows holding coloured pixels: a default button below it
  // may be edged in colour too.
  const QRect coloured = Bounds(picture, client, Coloured);
  if (coloured.isEmpty()) return parts;
  int iconBottom = coloured.top();
  while (iconBottom < client.bottom() &&
         !Bounds(picture, QRect(client.left(), iconBottom + 1, client.width(), 1), Coloured)
              .isEmpty()) {
    ++iconBottom;
  }
  parts.icon =
      Bounds(picture,
             QRect(client.left(), coloured.top(), client.width(), iconBottom - coloured.top() + 1),
             Coloured);
  const QRect level(parts.icon.right() + 2, parts.icon.top(),
                    client.right() - parts.icon.right() - 1, parts.icon.height());
  parts.text = Bounds(picture, level, Dark);
  const int below = std::max(parts.icon.bottom(), parts.text.bottom()) + 4;
  parts.button =
      Bounds(picture, QRect(client.left(), below, client.width(), client.bottom() - below), Dark);
  return parts;
}

struct Kind {
  const char* name;
  platform::UINT icon;
  const char* windowsPicture;
  const char* caption;
  const char* text;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class WindowsLook : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    const std::string missingFont = gui::MissingFontUnderTest();
    if (!missingFont.empty()) GTEST_SKIP() << missingFont;
    platform::UseInterface(std::make_unique<platform::QtInterface>());
  }
  void TearDown() override { platform::UseInterface(nullptr); }
};

TEST_P(WindowsLook, MessageBoxIsLaidOutAsTheWindowsOne) {
  const Kind& kind = GetParam();
  const std::filesystem::path windowsPath =
      std::filesystem::path(TCI_WINDOWS_SCREENSHOTS) / kind.windowsPicture;
  const QImage windows(QString::fromStdString(windowsPath.string()));
  ASSERT_FALSE(windows.isNull()) << windowsPath;

  std::filesystem::path oursPath;
  gui::UserScript user;
  user.ThenInMessageBox(kind.caption, [&](QMessageBox& box) {
    oursPath = gui::SaveScreenshot(&box, std::string("windows-look-") + kind.name);
    gui::Click(box, QMessageBox::Ok);
  });
  user.Play();
  platform::MessageBoxA(nullptr, kind.text, kind.caption, platform::MB_OK | kind.icon);
  ASSERT_TRUE(user.Finished());
  const QImage ours(QString::fromStdString(oursPath.string()));
  ASSERT_FALSE(ours.isNull()) << oursPath;

  const BoxParts theirs = Measure(windows);
  const BoxParts mine = Measure(ours);
  for (const BoxParts* parts : {&theirs, &mine}) {
    const char* which = parts == &theirs ? "Windows" : "ours";
    SCOPED_TRACE(testing::Message()
                 << which << ": icon " << Described(parts->icon) << ", text "
                 << Described(parts->text) << ", button " << Described(parts->button));
    ASSERT_FALSE(parts->icon.isEmpty());
    ASSERT_FALSE(parts->text.isEmpty());
    ASSERT_FALSE(parts->button.isEmpty());
    EXPECT_GT(parts->text.left(), parts->icon.right());
    const int textMiddle = parts->text.center().y();
    EXPECT_TRUE(textMiddle >= parts->icon.top() && textMiddle <= parts->icon.bottom());
    EXPECT_LE(std::abs(parts->button.center().x() - parts->width / 2), kCentreSlack);
  }
  EXPECT_LE(std::abs(mine.icon.width() - theirs.icon.width()), kIconSlack);
  EXPECT_LE(std::abs(mine.icon.height() - theirs.icon.height()), kIconSlack);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, WindowsLook,
    testing::Values(Kind{"warning", platform::MB_ICONWARNING, "warning_box.png",
                         "C:\\Host\\tolvanConfiguration.dll", "Not a valid destination directory"},
                    Kind{"information", platform::MB_ICONINFORMATION, "information_box.png",
                         "Congratulations", "Installation is complete."},
                    Kind{"error", platform::MB_ICONERROR, "error_box.png", "C:\\missing\\inner",
                         "Not a valid destination directory"}),
    [](const testing::TestParamInfo<Kind>& shown) { return std::string(shown.param.name); });

}  // namespace
