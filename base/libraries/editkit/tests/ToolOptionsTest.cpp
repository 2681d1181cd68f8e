// The editor's options file in the write root: the nine defaults whenever the file is not one
// plain node, zero values defaulted, other properties kept, and save, load, save the same bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolFixture.h"
#include "services/FileSerializeStream.h"

using namespace tooltest;

namespace {

struct st_Default {
  char const* m_Key;
  int m_Value;
};

// Only the first four can show that a stored zero is replaced; for the other five the default is
// itself 0.
constexpr st_Default kDefaults[] = {
    {"MoveSpeedMouse", 30}, {"MoveSpeedKeys", 6000}, {"InvertedMouse", -1},
    {"RangeOfSight", 20},   {"GridSize", 0},         {"HandleSize", 0},
    {"Snap Tolerance", 0},  {"Snap DistanceX", 0},   {"Snap DistanceY", 0},
};

// `why` names the case in each failure message, since several cases share this check. The ASSERT
// leaves only this function, and the calling test goes on.
void ExpectDefaults(cl_CoreNode* options, char const* why) {
  ASSERT_TRUE(options) << why;
  for (st_Default const& d : kDefaults) {
    // A value that none of the defaults has, so a getter that leaves it untouched cannot pass the
    // comparison.
    int value = 12345;
    EXPECT_TRUE(options->GetValueInt(d.m_Key, value)) << why << ": " << d.m_Key;
    EXPECT_EQ(value, d.m_Value) << why << ": " << d.m_Key;
  }
  // Nothing but the nine settings, and the folders the resource browser's folder collectors
  // add when they start.
  int folders = 0;
  // Each folder present adds one, whatever its text. With two of them set the node has 11
  // properties, and 11 - 2 gives the expected 9.
  for (char const* root : {"TextureRoot", "ScriptRoot", "FontRoot", "StyleRoot"})
    folders += options->GetValueString(root) != nullptr;
  EXPECT_EQ(options->GetPropertyCount() - folders, 9) << why;
}

// Writes the roots as the options file, as an earlier editor run would have.
void WriteOptions(std::vector<yarvo::kernel::cl_Serializeable*> const& roots) {
  // The roots go into one stream in the order given, so two roots make a file with two top-level
  // objects.
  yarvo::services::cl_FileSerializeStream stream;
  for (auto* root : roots) stream.AddSerializeable(*root);
  ASSERT_TRUE(stream.Save(cl_Tool::kOptionsFile, 0));
}

std::string ReadBytes(std::filesystem::path const& path) {
  // Binary mode keeps line-end translation from hiding a difference between two files.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(ToolTest, OptionsFileThatIsNotOnePlainNodeGivesTheDefaults) {
  RunWithTool([this](cl_TestGame&, cl_Tool& tool) {
    ExpectDefaults(Options(tool), "no file");

    WriteUserFile(cl_Tool::kOptionsFile, "not a stream at all");
    tool.LoadOptions();
    ExpectDefaults(Options(tool), "damaged file");

    cl_SmartPointer<cl_CoreNode> first = new cl_CoreNode("Options");
    cl_SmartPointer<cl_CoreNode> second = new cl_CoreNode("Options");
    // The 99 is a marker: if the loader took the first of the two nodes instead of refusing the
    // file, MoveSpeedMouse would read 99 and not 30.
    first->SetValueInt("MoveSpeedMouse", 99);
    WriteOptions({first, second});
    tool.LoadOptions();
    ExpectDefaults(Options(tool), "two objects");

    // Holds the same property as a valid options node but is no core node, so the refusal rests on
    // the object's class and not on its content.
    cl_SmartPointer<cl_PropertyHolder> holder = new cl_PropertyHolder();
    holder->SetValueInt("MoveSpeedMouse", 99);
    WriteOptions({holder});
    tool.LoadOptions();
    ExpectDefaults(Options(tool), "no core node");
    // One options node, in the tool's second child slot, whatever was loaded before.
    EXPECT_EQ(tool.GetChildAt(1), Options(tool));
  });
}

TEST_F(ToolTest, OptionsStoredAsZeroTakeTheirDefaultsAndOthersStay) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    struct {
      int m_Stored;
      int m_Loaded;
    } const inverted[] = {{1, 1}, {0, -1}};
    // Zero counts as not set for InvertedMouse too: a stored 1 stays 1, while a stored 0 comes
    // back as -1.
    for (auto const& c : inverted) {
      cl_SmartPointer<cl_CoreNode> stored = new cl_CoreNode("Options");
      stored->SetValueInt("MoveSpeedMouse", 0);
      // Not zero and not the default 6000, so it shows that a stored value survives next to a
      // replaced one. RangeOfSight is not stored at all and must come back as 20.
      stored->SetValueInt("MoveSpeedKeys", 250);
      stored->SetValueInt("InvertedMouse", c.m_Stored);
      stored->SetValueString("TextureRoot", "textures");
      WriteOptions({stored});
      tool.LoadOptions();
      cl_CoreNode* options = Options(tool);
      ASSERT_TRUE(options);
      EXPECT_EQ(options->GetValueInt("MoveSpeedMouse"), 30);
      EXPECT_EQ(options->GetValueInt("MoveSpeedKeys"), 250);
      EXPECT_EQ(options->GetValueInt("InvertedMouse"), c.m_Loaded) << "stored " << c.m_Stored;
      EXPECT_EQ(options->GetValueInt("RangeOfSight"), 20);
      EXPECT_STREQ(options->GetValueString("TextureRoot"), "textures");
    }
  });
}

TEST_F(ToolTest, OptionsSaveLoadSaveGivesTheSameBytes) {
  RunWithTool([this](cl_TestGame&, cl_Tool& tool) {
    // A value other than zero, which loading does not replace by a default. Together with the
    // folder string it makes the file differ from plain defaults.
    Options(tool)->SetValueInt("GridSize", 16);
    Options(tool)->SetValueString("ScriptRoot", "scripts");
    ASSERT_TRUE(tool.SaveOptions());
    std::string const first = ReadBytes(m_User / cl_Tool::kOptionsFile);
    // Without this check two unreadable files would both give empty strings and compare equal.
    ASSERT_FALSE(first.empty());
    tool.LoadOptions();
    EXPECT_EQ(Options(tool)->GetValueInt("GridSize"), 16);
    ASSERT_TRUE(tool.SaveOptions());
    // Equal bytes mean that loading neither adds, drops nor reorders properties in a way that
    // reaches the file.
    EXPECT_EQ(ReadBytes(m_User / cl_Tool::kOptionsFile), first);
  });
}
