// Every dialog template of the resource script shown as the Qt backend builds it, its texts
// whole in the font the dialog font resolves to; and the measure of clipped texts shown to
// find a text cut by one pixel, as dialog units taken from the rounded ascent and descent
// of Liberation Sans cut the About box's lines.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <QtTest/QTest>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/qt/qt_dialog_units.h"
#include "platform/qt/qt_interface.h"
#include "platform/qt/qt_static_text.h"
#include "platform/system.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "tests/gui/font_under_test.h"
#include "tests/gui/user_script.h"

namespace {

using gui::TemplateDialog;

class DialogTexts : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missingFont = gui::MissingFontUnderTest();
    if (!missingFont.empty()) GTEST_SKIP() << missingFont;
    platform::UseInterface(std::make_unique<platform::QtInterface>());
  }
  void TearDown() override { platform::UseInterface(nullptr); }
};

struct Shown {
  const char* name;
  unsigned templateId;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.name; }

class EveryTemplate : public DialogTexts, public testing::WithParamInterface<Shown> {};

// The dialog with the texts its template gives, in the font under test, closed with Escape.
TEST_P(EveryTemplate, ShowsItsTextsWhole) {
  const Shown shown = GetParam();
  platform::CDialog dialog(shown.templateId);
  gui::UserScript user;
  user.ThenInDialog(shown.templateId, [&shown](TemplateDialog& window) {
    if (!gui::FontUnderTest().empty()) {
      EXPECT_EQ(QFontInfo(window.font()).family().toStdString(), gui::FontUnderTest());
    }
    gui::SaveScreenshot(&window, std::string("template-") + shown.name);
    EXPECT_EQ(gui::ClippedTexts(&window), std::vector<std::string>());
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  user.Play();
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_TRUE(user.Finished());
}

INSTANTIATE_TEST_SUITE_P(DialogTexts, EveryTemplate,
                         testing::Values(Shown{"installer", IDD_INSTALLER_DIALOG},
                                         Shown{"about", IDD_ABOUTBOX},
                                         Shown{"destination", IDD_DESTINATION}),
                         [](const testing::TestParamInfo<Shown>& row) {
                           return std::string(row.param.name);
                         });

// A static text in a room of the template's dialog units, made narrower or lower by some
// pixels, and whether the measure must find it cut.
struct Room {
  const char* name;
  const char* text;
  bool wraps;
  int widthUnits, heightUnits;
  int narrowerBy, lowerBy;
  bool clipped;
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class ARoom : public DialogTexts, public testing::WithParamInterface<Room> {};

TEST_P(ARoom, IsFoundClippedExactlyWhenItsTextDoesNotFit) {
  const Room room = GetParam();
  const resources::DialogTemplate* about = resources::FindDialog(IDD_ABOUTBOX);
  QWidget window;
  window.setFont(platform::qt::DialogFont(about->fontName, about->fontPointSize));
  const platform::qt::DialogBaseUnits units = platform::qt::BaseUnitsOf(window.font());
  const QRect inUnits = platform::qt::ToPixels(units, 0, 0, room.widthUnits, room.heightUnits);
  auto* text =
      new platform::qt::StaticText(QString::fromUtf8(room.text), room.wraps, false, &window);
  const int textWidth = QFontMetrics(window.font()).horizontalAdvance(text->text());
  // A narrowed room is as wide as the text's line, less the pixels.
  const int width = room.narrowerBy > 0 ? textWidth - room.narrowerBy : inUnits.width();
  text->setGeometry(0, 0, width, inUnits.height() - room.lowerBy);
  window.resize(inUnits.size());
  window.show();
  EXPECT_EQ(!gui::ClippedTexts(&window).empty(), room.clipped)
      << room.text << " in " << text->width() << "x" << text->height();
}

constexpr char kTitle[] = "tolvanConfigInstaller Version 1.0";
constexpr char kCopying[] = "Copying:\nE:\\Tolvan\\TolvanConfigurations_Standard";

INSTANTIATE_TEST_SUITE_P(
    DialogTexts, ARoom,
    testing::Values(Room{"TheAboutTitlesOwnRoom", kTitle, false, 119, 8, 0, 0, false},
                    // What the About box's lines had with ascent and descent rounded apart.
                    Room{"OnePixelLowerThanALine", kTitle, false, 119, 8, 0, 1, true},
                    Room{"OnePixelNarrowerThanTheText", kTitle, false, 119, 8, 1, 0, true},
                    Room{"TheStatusLinesRoomForTwoLines", kCopying, true, 352, 28, 0, 0, false},
                    Room{"TwoLinesInTheHeightOfOne", kCopying, true, 352, 8, 0, 0, true}),
    [](const testing::TestParamInfo<Room>& row) { return std::string(row.param.name); });

}  // namespace
