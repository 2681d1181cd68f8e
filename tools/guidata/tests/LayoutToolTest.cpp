// guidata layout and dump: a described tree becomes a layout that loads back in the described
// front-to-back order, and descriptions naming anything but GUI elements are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playcore/WinBorder.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "services/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace yarvo;
using namespace yarvo::playcore;

class LayoutTool : public ::testing::Test {
 protected:
  // The folder carries the process ID, so test programs running at the same time keep apart. One
  // left behind by an earlier process with the same ID is cleared first, so no stale box.gui can
  // make a test pass.
  void SetUp() override {
    m_Top = fs::temp_directory_path() / ("orvelii-layouttool-" + std::to_string(getpid()));
    fs::remove_all(m_Top);
    fs::create_directories(m_Top / "gui");
  }
  void TearDown() override {
    // A test body loads through these process-wide instances, so they are let go before the folder
    // they were pointed at is deleted.
    cl_WindowManager::ReleaseInstance();
    services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }
  int Run(std::string const& arguments) {
    // The variable set in front of the command holds for that one run of the tool. The callers put
    // single quotes around each path, so a space in the temporary folder's name does not split it.
    std::string const command =
        "ORVELII_LOG_STDERR=none '" + std::string(ORVELII_GUIDATA) + "' " + arguments;
    // This is the raw wait status and not the exit code itself, so the tests compare it with 0 and
    // nothing else.
    return std::system(command.c_str());
  }
  fs::path m_Top;
};

TEST_F(LayoutTool, ADescribedTreeLoadsInItsDescribedOrder) {
  std::ofstream(m_Top / "box.json")
      << R"({"roots": [{"class": "cl_WinContainer", "name": "Box", "rect": [10, 10, 200, 100],
    "children": [{"class": "cl_Window", "name": "A", "rect": [0, 0, 20, 20]},
                 {"class": "cl_Sprite", "name": "S", "rect": [5, 5, 5, 5]},
                 {"class": "cl_Window", "name": "B", "rect": [30, 0, 20, 20],
                  "properties": [{"name": "DRAGABLE", "int": 1}],
                  "border": {"width": 3, "height": 2, "colour": [10, 20, 30, 200]}}]}]})";
  ASSERT_EQ(Run("layout '" + (m_Top / "box.json").string() + "' '" +
                (m_Top / "gui/box.gui").string() + "'"),
            0);
  // All three roots are the test's folder, which lets "gui/box.gui" below name the file the tool
  // has just written.
  ASSERT_TRUE(
      services::cl_FileSystem::GetInstance()->Init(m_Top.c_str(), m_Top.c_str(), m_Top.c_str()));
  cl_SmartPointer<i_2DObject> loaded = cl_WindowManager::GetInstance()->LoadControl("gui/box.gui");
  auto* box = ::yarvo::DynamicCast<cl_WinContainer>(loaded.Get());
  ASSERT_TRUE(box);
  std::vector<std::string> order;
  // The sprite stands between two windows, so an order that sorted children by class would be
  // noticed.
  for (auto const& child : box->GetChildList()) order.emplace_back(child->GetName(false));
  EXPECT_EQ(order, (std::vector<std::string>{"A", "S", "B"}));
  auto* b = static_cast<cl_Window*>(box->GetControllByName("B", false));
  EXPECT_TRUE(b->GetPropertyState(0));
  EXPECT_EQ(b->GetPosition().GetX(), 30);
  ASSERT_TRUE(b->HasBorder());
  // The description never names this property; its "border" entry alone has to switch it on.
  EXPECT_TRUE(b->GetPropertyState(2)) << "the border is shown";
  EXPECT_EQ(b->GetBorder()->GetLeftWidth(), 3);
  EXPECT_EQ(b->GetBorder()->GetTopHeight(), 2);
  EXPECT_EQ(b->GetBorder()->GetColor(), cl_WinColor(10, 20, 30, 200));
  EXPECT_EQ(Run("dump '" + (m_Top / "gui/box.gui").string() + "' > /dev/null"), 0);
}

TEST_F(LayoutTool, DescriptionsOfOtherClassesAreRefused) {
  struct st_Case {
    char const* json;
  };
  // Each case breaks one rule: two classes that are no GUI elements, children on a plain window
  // (even an empty list), a rect of two numbers, a border on a sprite, a border without its
  // height, a font on a sprite, a font given as a number, and a top level that is no object.
  for (st_Case const c :
       {st_Case{R"({"roots": [{"class": "cl_WindowManager"}]})"},
        st_Case{R"({"roots": [{"class": "cl_PropertyHolder"}]})"},
        st_Case{R"({"roots": [{"class": "cl_Window", "children": []}]})"},
        st_Case{R"({"roots": [{"class": "cl_Window", "rect": [1, 2]}]})"},
        st_Case{R"({"roots": [{"class": "cl_Sprite", "border": {"width": 1, "height": 1}}]})"},
        st_Case{R"({"roots": [{"class": "cl_Window", "border": {"width": 1}}]})"},
        st_Case{R"({"roots": [{"class": "cl_Sprite", "font": "test8x12"}]})"},
        st_Case{R"({"roots": [{"class": "cl_Window", "font": 3}]})"}, st_Case{"[1, 2]"}}) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(m_Top / "bad.json", std::ios::trunc) << c.json;
    EXPECT_NE(Run("layout '" + (m_Top / "bad.json").string() + "' '" +
                  (m_Top / "bad.gui").string() + "'"),
              0)
        << c.json;
  }
  EXPECT_NE(Run("dump '" + (m_Top / "missing.gui").string() + "' 2> /dev/null"), 0);
}

}  // namespace
