#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "shellkit/ProcessInfo.h"

using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_String;
using yarvo::shellkit::cl_CommandLineInfo;
using yarvo::shellkit::cl_ProcessInfo;

namespace {

// Every parameter the split gives, FirstParam then NextParam until it is false.
std::vector<std::string> Split(char const* line) {
  cl_SmartPointer<cl_CommandLineInfo> info = new cl_CommandLineInfo(line);
  std::vector<std::string> out;
  cl_String parameter;
  if (!info->FirstParam(parameter)) return out;
  out.push_back(parameter.GetBuffer());
  // A line yields at most one parameter per character and one more: a bound against endless
  // splitting.
  for (size_t i = 0; info->NextParam(parameter) && i <= std::string(line).size(); ++i)
    out.push_back(parameter.GetBuffer());
  return out;
}

struct st_SplitCase {
  char const* m_Line;
  std::vector<std::string> m_Parameters;
};

}  // namespace

TEST(CommandLineTest, SplitsAtSpacesAsTheFrameDoes) {
  st_SplitCase const cases[] = {
      {"MPTest=HOST", {"MPTest=HOST"}},
      {"a  b ", {"a", "b", ""}},  // a run of spaces separates once; a trailing one gives ""
      {"", {""}},                 // an empty line is one empty parameter
      {"a=1 b=2 c=3", {"a=1", "b=2", "c=3"}},
      {" x y", {" x", "y"}},  // a leading space stays with the first parameter
      {" ", {" "}},
      {"  a", {" ", "a"}},
      {"\"a b\" c", {"\"a", "b\"", "c"}},  // quotes mean nothing
      {"a\tb c", {"a\tb", "c"}},           // only the space separates
      {"a   ", {"a", ""}},
  };
  for (st_SplitCase const& test : cases)
    EXPECT_EQ(Split(test.m_Line), test.m_Parameters) << "line [" << test.m_Line << "]";
}

TEST(CommandLineTest, FirstParamRestartsTheSplit) {
  cl_SmartPointer<cl_CommandLineInfo> info = new cl_CommandLineInfo("one two");
  cl_String parameter;
  ASSERT_TRUE(info->FirstParam(parameter));
  ASSERT_TRUE(info->NextParam(parameter));
  EXPECT_FALSE(info->NextParam(parameter));
  ASSERT_TRUE(info->FirstParam(parameter));
  EXPECT_STREQ(parameter, "one");

  // A copy takes the line and starts its own split.
  cl_SmartPointer<cl_CommandLineInfo> copy = new cl_CommandLineInfo(*info);
  EXPECT_FALSE(copy->NextParam(parameter));
  ASSERT_TRUE(copy->FirstParam(parameter));
  EXPECT_STREQ(parameter, "one");
}

TEST(CommandLineTest, NameAndValueOfAParameter) {
  struct st_Case {
    char const* m_Parameter;
    bool m_Split;
    char const* m_Name;
    char const* m_Value;
  } const cases[] = {
      {"MPTest=HOST", true, "MPTest", "HOST"},
      {"  MPTest  = HOST ", true, "MPTest", " HOST "},  // the name is trimmed, the value is not
      {"a=b=c", true, "a", "b=c"},                      // the first "=" splits
      {"a=", true, "a", ""},
      {"=value", false, "", ""},  // "=" first: no name
      {"flag", false, "", ""},
      {"", false, "", ""},
  };
  for (auto const& test : cases) {
    cl_String name("unchanged");
    cl_String value("unchanged");
    EXPECT_EQ(cl_CommandLineInfo::GetParamName(test.m_Parameter, name), test.m_Split)
        << test.m_Parameter;
    EXPECT_EQ(cl_CommandLineInfo::GetParamValueString(test.m_Parameter, value), test.m_Split)
        << test.m_Parameter;
    EXPECT_STREQ(name, test.m_Split ? test.m_Name : "unchanged") << test.m_Parameter;
    EXPECT_STREQ(value, test.m_Split ? test.m_Value : "unchanged") << test.m_Parameter;
  }
}

TEST(CommandLineTest, ValueReaders) {
  struct st_BoolCase {
    char const* m_Parameter;
    bool m_Read;
    bool m_Value;
  } const bools[] = {
      {"b=TRUE", true, true}, {"b=False", true, false}, {"b=1", true, true},
      {"b=0", true, false},   {"b=", true, false},  // an empty value reads as 0
      {"b=2", false, false},                        // no bool: the output stays
      {"b", false, false},
  };
  for (auto const& test : bools) {
    bool out = !test.m_Value;
    bool const before = out;
    EXPECT_EQ(cl_CommandLineInfo::GetParamValueBool(test.m_Parameter, out), test.m_Read)
        << test.m_Parameter;
    EXPECT_EQ(out, test.m_Read ? test.m_Value : before) << test.m_Parameter;
  }

  int number = 7;
  EXPECT_TRUE(cl_CommandLineInfo::GetParamValueInt("n=42", number));
  EXPECT_EQ(number, 42);
  EXPECT_TRUE(cl_CommandLineInfo::GetParamValueInt("n=abc", number));  // any value text reads
  EXPECT_EQ(number, 0);
  number = 7;
  EXPECT_FALSE(cl_CommandLineInfo::GetParamValueInt("n", number));
  EXPECT_EQ(number, 7);

  float real = 1.0f;
  EXPECT_TRUE(cl_CommandLineInfo::GetParamValueFloat("f=2.5", real));
  EXPECT_EQ(real, 2.5f);
  EXPECT_FALSE(cl_CommandLineInfo::GetParamValueFloat("=2.5", real));
  EXPECT_EQ(real, 2.5f);
}

TEST(ProcessInfoTest, HoldsTheTextsAndTheCommandLineAsAChild) {
  cl_SmartPointer<cl_CommandLineInfo> line = new cl_CommandLineInfo("MPTest=HOST");
  cl_SmartPointer<cl_ProcessInfo> info =
      new cl_ProcessInfo("/opt/orvelii", "OrvelII", *line, "1234");
  info->SetMainWindowHandle("7");
  EXPECT_STREQ(info->GetApplicationPath(), "/opt/orvelii");
  EXPECT_STREQ(info->GetApplicationName(), "OrvelII");
  EXPECT_STREQ(info->GetProcessHandle(), "1234");
  EXPECT_EQ(info->GetProcessHandle().ToInteger(), 1234);
  EXPECT_STREQ(info->GetMainWindowHandle(), "7");
  EXPECT_STREQ(info->GetName(), "ProcessInfo");
  EXPECT_STREQ(info->NameOfClass(), "i_ProcessInfo");

  cl_CommandLineInfo* child = info->GetCommandLineInfo();
  EXPECT_EQ(info->FindChild("CmdLine"), child);
  EXPECT_EQ(child->GetParent(), info.Get());
  cl_String parameter;
  ASSERT_TRUE(child->FirstParam(parameter));
  EXPECT_STREQ(parameter, "MPTest=HOST");

  // A copy has everything but the main window handle.
  cl_SmartPointer<cl_ProcessInfo> copy = new cl_ProcessInfo(*info);
  EXPECT_STREQ(copy->GetMainWindowHandle(), "");
  EXPECT_STREQ(copy->GetApplicationName(), "OrvelII");
  EXPECT_STREQ(copy->GetCommandLineInfo()->GetCommandLine(), "MPTest=HOST");
  EXPECT_EQ(copy->FindChild("CmdLine"), copy->GetCommandLineInfo());

  // Releasing the tree never deletes the command line, which lives inside its owner.
  info->CleanUpHierarchy();
  EXPECT_STREQ(info->GetCommandLineInfo()->GetCommandLine(), "MPTest=HOST");
}
