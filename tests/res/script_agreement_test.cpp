// The tables compiled into the program against the resource script as it is now, read by
// the same reader the generator uses: a table generated from an older script, or
// generated wrongly, fails here. Also the script's resources that have no table: the
// version block, the language and the manifest.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/tools/file_io.h"
#include "res/tools/rc_script.h"
#include "res/tools/win32_names.h"

namespace {

// The script is parsed once for the whole suite, and the tests share the result through a static
// pointer. They reach it as const through Script(), so no test can change what the next one sees.
class ScriptAgreement : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A script that cannot be read does not stop the suite here. The error is kept in the result,
    // and SetUp reports it for each test.
    parsed_ = new rc::ParseResult(rc::ParseScriptFile(TCI_RESOURCE_SCRIPT));
  }
  static void TearDownTestSuite() {
    delete parsed_;
    parsed_ = nullptr;
  }

  // A fatal failure in SetUp keeps googletest from running the test's body, so no test gets to use
  // an empty script.
  void SetUp() override { ASSERT_TRUE(parsed_->script) << parsed_->error; }

  // Valid only between SetUpTestSuite and TearDownTestSuite and after SetUp has passed, since it
  // dereferences both the pointer and the optional script without a check.
  static const rc::Script& Script() { return *parsed_->script; }

 private:
  static rc::ParseResult* parsed_;
};

rc::ParseResult* ScriptAgreement::parsed_ = nullptr;

TEST_F(ScriptAgreement, EveryDialogOfTheScriptIsCompiledInAsWritten) {
  // The loop runs over the script's dialogs, so without this count an empty script would pass with
  // nothing compared.
  ASSERT_EQ(Script().dialogs.size(), 3u);
  for (const rc::Dialog& written : Script().dialogs) {
    SCOPED_TRACE("dialog " + std::to_string(written.id));
    const resources::DialogTemplate* compiled = resources::FindDialog(written.id);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled->caption, written.caption);
    EXPECT_EQ(compiled->x, written.x);
    EXPECT_EQ(compiled->y, written.y);
    EXPECT_EQ(compiled->width, written.width);
    EXPECT_EQ(compiled->height, written.height);
    EXPECT_EQ(compiled->fontName, written.fontName);
    EXPECT_EQ(compiled->fontPointSize, written.fontPointSize);
    // Here the whole style must be equal, including the bits that the reader adds by itself, so a
    // bit too many fails as well as one too few.
    EXPECT_EQ(compiled->style, written.style);
    EXPECT_EQ(compiled->exStyle, written.exStyle);
    // Fatal, since the loop uses one index for both lists.
    ASSERT_EQ(compiled->controlCount, written.controls.size());
    for (std::size_t index = 0; index < written.controls.size(); ++index) {
      const rc::Control& control = written.controls[index];
      const resources::ControlTemplate& table = compiled->controls[index];
      // The trace gives the control's line in the script, which leads straight to the statement
      // that disagrees.
      SCOPED_TRACE("the control on line " + std::to_string(control.line));
      EXPECT_EQ(table.id, control.id);
      EXPECT_EQ(table.kind, control.kind);
      EXPECT_EQ(table.text, control.text);
      EXPECT_EQ(table.iconId, control.iconId);
      EXPECT_EQ(table.x, control.x);
      EXPECT_EQ(table.y, control.y);
      EXPECT_EQ(table.width, control.width);
      EXPECT_EQ(table.height, control.height);
      EXPECT_EQ(table.style, control.style);
    }
  }
}

TEST_F(ScriptAgreement, TheStringTableIsCompiledInAsWritten) {
  // An empty string table would leave the loop below without a single comparison.
  ASSERT_FALSE(Script().strings.empty());
  for (const rc::StringEntry& entry : Script().strings) {
    const char* compiled = resources::FindString(entry.id);
    ASSERT_NE(compiled, nullptr) << entry.id;
    // The script's side is a string object, so this compares the text and not the address that
    // FindString returned.
    EXPECT_EQ(compiled, entry.text) << entry.id;
  }
}

// The icon the program carries is the very file the script names, as the build drew it.
TEST_F(ScriptAgreement, TheApplicationIconIsTheFileTheScriptNames) {
  ASSERT_EQ(Script().icons.size(), 1u);
  EXPECT_EQ(Script().icons[0].id, static_cast<unsigned>(IDR_MAINFRAME));
  // The build folder is passed as a further place to look, as the icon is drawn during the build.
  // The manifest's lookup further down gets no such folder.
  const std::string path =
      rc::LocateFile(TCI_RESOURCE_SCRIPT, Script().icons[0].file, {TCI_RESOURCE_BUILD_FOLDER});
  std::string bytes;
  ASSERT_TRUE(rc::ReadWholeFile(path, &bytes)) << Script().icons[0].file;
  const resources::IconFile compiled = resources::ApplicationIcon();
  // The sizes must be equal before memcmp runs, otherwise it could read past the end of the
  // shorter buffer.
  ASSERT_EQ(compiled.size, bytes.size());
  EXPECT_EQ(std::memcmp(compiled.bytes, bytes.data(), bytes.size()), 0);
}

TEST_F(ScriptAgreement, TheVersionBlockGivesTheProjectsVersion) {
  ASSERT_TRUE(Script().version);
  const rc::VersionInfo& version = *Script().version;
  const auto dotted = [](const std::array<unsigned, 4>& parts) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
           std::to_string(parts[2]) + "." + std::to_string(parts[3]);
  };
  EXPECT_EQ(dotted(version.fileVersion), TCI_PROJECT_VERSION);
  EXPECT_EQ(dotted(version.productVersion), TCI_PROJECT_VERSION);
  ASSERT_EQ(version.stringBlocks.size(), 1u);
  // The block's name is the language and the code page in hexadecimal: 0409 is US English and 04e4
  // is 1252, the same pair that the translations below must hold.
  EXPECT_EQ(version.stringBlocks[0].name, "040904e4");
  // Gives the text of the first entry with this key. An absent key yields "(missing)", so a
  // comparison fails with a readable message. The explicit std::string is needed because both
  // returns of the lambda must have the same type.
  const auto value = [&](const std::string& key) {
    for (const auto& [name, text] : version.stringBlocks[0].values) {
      if (name == key) return text;
    }
    return std::string("(missing)");
  };
  EXPECT_EQ(value("FileVersion"), TCI_PROJECT_VERSION);
  EXPECT_EQ(value("ProductVersion"), TCI_PROJECT_VERSION);
  EXPECT_EQ(value("InternalName"), "tolvanConfigInstaller.exe");
  EXPECT_EQ(value("OriginalFilename"), "tolvanConfigInstaller.exe");
  // For these two any text will do, as long as the key is there.
  EXPECT_NE(value("FileDescription"), "(missing)");
  EXPECT_NE(value("ProductName"), "(missing)");
  const std::vector<std::pair<unsigned, unsigned>> translations{{0x409, 1252}};
  EXPECT_EQ(version.translations, translations);
  EXPECT_EQ(Script().language, 0x409u);
}

// The manifest is resource 1 of type RT_MANIFEST, the one Windows reads when it starts the
// program, and asks for version 6 of the common controls.
TEST_F(ScriptAgreement, TheManifestNamesTheProgramAndTheCommonControls) {
  ASSERT_EQ(Script().manifests.size(), 1u);
  EXPECT_EQ(Script().manifests[0].id, 1u);
  const std::string path = rc::LocateFile(TCI_RESOURCE_SCRIPT, Script().manifests[0].file, {});
  std::string manifest;
  ASSERT_TRUE(rc::ReadWholeFile(path, &manifest)) << Script().manifests[0].file;
  // The two identities, each with the attributes it must carry.
  const std::vector<std::vector<std::string>> identities = {
      {"version=\"1.0.0.0\"", "processorArchitecture=\"X86\"", "type=\"win32\"", "name=\""},
      {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
       "processorArchitecture=\"X86\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
       "type=\"win32\""},
  };
  // The search for the second identity starts where the first one ended, so the program's own
  // identity has to come before that of the common controls.
  std::size_t from = 0;
  for (const std::vector<std::string>& attributes : identities) {
    const std::size_t start = manifest.find("<assemblyIdentity", from);
    ASSERT_NE(start, std::string::npos);
    // The element is taken to end at the next "/>", so each identity must be written as a
    // self-closing tag.
    const std::size_t end = manifest.find("/>", start);
    ASSERT_NE(end, std::string::npos);
    // Searching the one element alone keeps an attribute of the other identity from counting: both
    // have a version and a type. Within the element the attributes may stand in any order.
    const std::string element = manifest.substr(start, end - start);
    for (const std::string& attribute : attributes) {
      EXPECT_NE(element.find(attribute), std::string::npos) << attribute << " in " << element;
    }
    from = end;
  }
  const std::size_t dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos);
  // Windows loads the common controls as a dependency, so their name has to come after the opening
  // of <dependentAssembly>.
  EXPECT_GT(manifest.find("Microsoft.Windows.Common-Controls"), dependency);
}

}  // namespace
