// The kernel binding "Base": scripts walk the core node tree, read and write properties, and
// get tolua's argument errors; custom script commands reach their core node.
#include "ScriptFixture.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyID.h"

using namespace scripttest;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Core;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_PropertyHolder;
using yarvo::services::EN_LOG_LEVEL_ERROR;

namespace {

// \World with the children Town (property Gold = 3) and Farm, and Town linked to Farm.
class Binding : public ScriptWorld {
 protected:
  // Only World is registered by path; scripts reach Town and Farm as its children, for example as
  // \World\Town. The order of AddChild fixes the indices: Town is 0, Farm is 1.
  void SetUp() override {
    ScriptWorld::SetUp();
    m_World = new cl_CoreNode("World");
    m_Town = new cl_CoreNode("Town");
    m_Farm = new cl_CoreNode("Farm");
    ASSERT_TRUE(cl_Core::GetInstance()->RegisterNode(*m_World, "\\World"));
    m_World->AddChild(*m_Town);
    m_World->AddChild(*m_Farm);
    m_Town->AddLink(*m_Farm);
    m_Town->SetValueInt("Gold", 3);
    m_Town->SetValueString("Motto", "trade");
  }
  // The tree leaves the core while the script world still stands. The smart pointers hold the
  // nodes until the fixture object itself is destroyed, after TearDown.
  void TearDown() override {
    cl_Core::GetInstance()->UnregisterNode(*m_World);
    ScriptWorld::TearDown();
  }
  // Clears the whole log, lower levels included, so each call returns only the errors since the
  // last one. Keep the result if it is needed twice.
  std::string Errors() {
    std::string all;
    for (auto const& record : m_Log.GetRecords())
      if (record.m_Level == EN_LOG_LEVEL_ERROR) all += record.m_Text + "\n";
    m_Log.Clear();
    return all;
  }
  cl_SmartPointer<cl_CoreNode> m_World, m_Town, m_Farm;
};

TEST_F(Binding, ScriptsWalkTheNodeTree) {
  // Backslashes are escaped twice, for C++ and for Lua: four in the source name one in the path.
  // Mind the two kinds of miss: a child index past the end gives nil, an unknown path gives none.
  EXPECT_EQ(
      Text(Call("local w = FindNode('\\\\World') "
                "local town = w:FindChild('Town') "
                "return w:GetName() .. ' ' .. w:GetChildCnt() .. ' ' .. w:GetChildAt(1):GetName() "
                ".. ' ' .. "
                "town:GetParent():GetName() .. ' ' .. town:GetLinkCnt() .. ' ' .. "
                "LuaType(w:GetChildAt(5)) .. ' ' .. FindNode('\\\\')"
                ":FindChildDepth('Farm'):GetName() .. ' ' .. LuaType(FindNode('\\\\Nowhere'))")),
      "World 2 Farm World 1 nil Farm none");
  EXPECT_EQ(Text(Call("return LuaType(FindNode('\\\\World\\\\Town'):GetLinkAt(0))")), "none");
  EXPECT_EQ(Errors(), "");
}

TEST_F(Binding, ScriptsReadAndWriteProperties) {
  // With a default, GetValueInt returns a found flag and the value: Silver is missing, so "no7",
  // and Gold gives "yes3". Without a default the value comes first, as the "3" before "trade"
  // shows, since a concatenation uses just the first result of a call.
  EXPECT_EQ(
      Text(Call(
          "local t = FindNode('\\\\World\\\\Town') "
          "local found, value = t:GetValueInt('Silver', 7) "
          "local has, gold = t:GetValueInt('Gold', 7) "
          "t:SetValueInt('Up', 2.9) t:SetValueInt('Down', -2.9) t:SetValueFloat('F', 0.5) "
          "t:SetValueString('S', 'text') "
          "return (found and 'yes' or 'no') .. value .. (has and 'yes' or 'no') .. gold .. ' ' .. "
          "t:GetValueInt('Gold') .. t:GetValueString('Motto') .. ' ' .. GetValueInt(t, 'Up') .. "
          "GetValueFloat(t, 'F') .. GetValueString(t, 'S') .. LuaType(GetValueInt(t, 'None'))")),
      "no7yes3 3trade 20.5textnone");
  EXPECT_EQ(m_Town->GetValueInt("Up"), 2);
  // Fractions are cut towards zero; rounding down would store -3.
  EXPECT_EQ(m_Town->GetValueInt("Down"), -2);
  EXPECT_EQ(Errors(), "");
}

struct ErrorCase {
  char const* call;
  char const* error;
};

TEST_F(Binding, UnfittingArgumentsRaiseToluaErrors) {
  // Calls written with a dot pass the object by hand, so nil itself reaches the check of the first
  // argument.
  ErrorCase const cases[] = {
      {"t:GetValueInt({})", "error in function 'GetValueInt'"},
      {"t:SetValueInt('x')", "error in function 'SetValueInt'"},
      {"t.GetName(nil)", "error in function 'GetName'"},
      {"t:GetChildAt('one', 2)", "error in function 'GetChildAt'"},
      {"t.GetName(this)", "error in function 'GetName'"},
  };
  cl_SmartPointer<cl_PropertyHolder> holder = new cl_PropertyHolder();
  for (ErrorCase const& c : cases) {
    // Each round defines test_fails anew around the call under test. The failure shows up in the
    // log, not as a result here.
    m_Mgr->StartStringScript(
        (std::string("function test_fails() local t = FindNode('\\\\World\\\\Town') ") + c.call +
         " end")
            .c_str(),
        "test_fails", holder, nullptr);
    // Reading also empties the log; otherwise the second GetName case could pass on the error of
    // the first.
    std::string errors = Errors();
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.call << ": " << errors;
    EXPECT_EQ(errors.find("invalid 'self'"), std::string::npos) << c.call;
  }
}

namespace {

class cl_CommandNode : public cl_CoreNode {
 public:
  // The data is a property holder: script argument n lies under GetPropertyID(n) with its own
  // type, and the bound context under "Context". An argument that is absent or of another type
  // leaves its part out of m_Seen.
  int ProcessCustomCommand(unsigned int command, void* data) override {
    m_Command = command;
    auto* holder = static_cast<cl_PropertyHolder*>(data);
    auto* ids = yarvo::kernel::cl_PropertyIDFactory::GetInstance();
    int i = 0;
    float f = 0;
    m_Seen = "";
    if (holder->GetValueInt(ids->GetPropertyID(0), i)) m_Seen += "int " + std::to_string(i) + ";";
    if (holder->GetValueFloat(ids->GetPropertyID(1), f))
      m_Seen += "float " + std::to_string(f) + ";";
    if (char const* s = holder->GetValueString(ids->GetPropertyID(2)))
      m_Seen += std::string("string ") + s + ";";
    if (char const* s = holder->GetValueString("Context"))
      m_Seen += std::string("context ") + s + ";";
    return 0;
  }
  unsigned m_Command = 0;
  std::string m_Seen;
};

}  // namespace

TEST_F(Binding, CustomCommandsHandTheirArgumentsToTheScriptsNode) {
  Write("Scripts/Cmd.lua", "function Go() DoThing(3, 2.5, 'x') end\n");
  // 17 and "ctx" come back to the node as the command number and the context.
  m_Mgr->BindCustomScriptCommand("DoThing", 17, "ctx");
  cl_SmartPointer<cl_CommandNode> node = new cl_CommandNode();
  // The node is checked straight afterwards, so Go has to run before StartScript returns.
  m_Mgr->StartScript("Cmd.lua", "Go", node, i_Script::EN_SCHEDULE_UNSCHEDULED, "");
  EXPECT_EQ(node->m_Command, 17u);
  EXPECT_EQ(node->m_Seen, "int 3;float 2.500000;string x;context ctx;");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
