// The declarative binding helper: argument kinds, overloads handed on to their earlier forms,
// and tolua's errors, on a few test methods bound into the kernel's "cl_CoreNode" table.
#include "ScriptFixture.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "shellkit/ScriptBinding.h"

extern "C" {
#include "lua.h"
#include "tolua++.h"
}

using namespace scripttest;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Core;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_PropertyHolder;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::shellkit::cl_ScriptCall;
using yarvo::shellkit::kScriptBoolean;
using yarvo::shellkit::kScriptNumber;
using yarvo::shellkit::kScriptString;
using yarvo::shellkit::ScriptObject;
using yarvo::shellkit::st_ScriptGlobal;
using yarvo::shellkit::tc_ScriptMethod;

namespace {

cl_PropertyHolder* g_Stranger = nullptr;

void PickText(cl_CoreNode&, cl_ScriptCall& call) {
  call.PushString((std::string("text ") + call.GetString(1)).c_str());
}
void PickPair(cl_CoreNode&, cl_ScriptCall& call) {
  call.PushNumber(call.GetInt(1) + call.GetInt(2));
}
void PickNone(cl_CoreNode&, cl_ScriptCall& call) { call.PushString("none"); }

// The other node's name, and the boolean turned round.
void Pair(cl_CoreNode&, cl_ScriptCall& call) {
  auto* other = yarvo::DynamicCast<cl_CoreNode>(call.GetObject(2));
  call.PushString(other ? other->GetName(false) : "nobody");
  call.PushBoolean(!call.GetBoolean(1));
  call.PushNil();
}

// A property holder handed out under the node's script type.
void Disguise(cl_CoreNode&, cl_ScriptCall& call) { call.PushObject(g_Stranger, "cl_CoreNode"); }

constexpr tc_ScriptMethod<cl_CoreNode> kTestMethods[] = {
    {"Pick", {kScriptString}, PickText},
    {"Pick", {kScriptNumber, kScriptNumber}, PickPair},
    {"Pick", {}, PickNone},
    {"Pair", {kScriptBoolean, ScriptObject("cl_CoreNode")}, Pair},
    {"Disguise", {}, Disguise},
};

// Globals read their arguments from the first slot: there is no self.
void Join(cl_ScriptCall& call) {
  call.PushString((std::string(call.GetString(1)) + "+" + call.GetString(2)).c_str());
}
void Sum(cl_ScriptCall& call) { call.PushNumber(call.GetInt(1) + call.GetInt(2)); }
void Nothing(cl_ScriptCall& call) { call.PushString("nothing"); }

// What the holder argument is: "nil", "holder", or the node's name.
void HolderName(cl_ScriptCall& call) {
  auto* node = yarvo::DynamicCast<cl_CoreNode>(call.GetObject(1));
  call.PushString(node ? node->GetName(false) : call.GetObject(1) ? "holder" : "nil");
}

constexpr st_ScriptGlobal kTestGlobals[] = {
    {"Combine", {kScriptString, kScriptString}, Join},
    {"Combine", {kScriptNumber, kScriptNumber}, Sum},
    {"Combine", {}, Nothing},
    {"HolderName", {ScriptObject("cl_PropertyHolder")}, HolderName},
};

bool TestBinding(void* state) {
  yarvo::shellkit::BindScriptMethods(static_cast<lua_State*>(state), "cl_CoreNode", kTestMethods);
  yarvo::shellkit::BindScriptGlobals(static_cast<lua_State*>(state), kTestGlobals);
  return true;
}

class ScriptBinding : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    m_World = new cl_CoreNode("World");
    m_Town = new cl_CoreNode("Town");
    ASSERT_TRUE(cl_Core::GetInstance()->RegisterNode(*m_World, "\\World"));
    m_World->AddChild(*m_Town);
    m_Stranger = new cl_PropertyHolder();
    g_Stranger = m_Stranger;
    m_Mgr->RegisterBinding("Test", TestBinding);
  }
  void TearDown() override {
    cl_Core::GetInstance()->UnregisterNode(*m_World);
    g_Stranger = nullptr;
    ScriptWorld::TearDown();
  }
  // Runs `body` with w bound to \World and `this` the stranger; gives the logged errors.
  std::string Errors(std::string const& body) {
    m_Log.Clear();
    m_Mgr->StartStringScript(
        ("function test_fails() local w = FindNode('\\\\World') " + body + " end").c_str(),
        "test_fails", m_Stranger, nullptr);
    std::string all;
    for (auto const& record : m_Log.GetRecords())
      if (record.m_Level == EN_LOG_LEVEL_ERROR) all += record.m_Text + "\n";
    return all;
  }
  cl_SmartPointer<cl_CoreNode> m_World, m_Town;
  cl_SmartPointer<cl_PropertyHolder> m_Stranger;
};

TEST_F(ScriptBinding, OverloadsHandUnfittingCallsToTheirEarlierForms) {
  EXPECT_EQ(
      Text(Call(
          "local w = FindNode('\\\\World') "
          "return w:Pick() .. ' ' .. w:Pick('a') .. ' ' .. w:Pick(2, 3.9) .. ' ' .. w:Pick(7)")),
      "none text a 5 text 7");
  // Nothing fits: the error is the first form's, as tolua reports it.
  std::string errors = Errors("w:Pick({})");
  EXPECT_NE(errors.find("error in function 'Pick'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("'string' expected"), std::string::npos) << errors;
}

TEST_F(ScriptBinding, GlobalOverloadsHandUnfittingCallsToTheirEarlierForms) {
  EXPECT_EQ(Text(Call("return Combine() .. ' ' .. Combine(2, 3.9) .. ' ' .. Combine('a', 'b')")),
            "nothing 5 a+b");
  std::string errors = Errors("Combine({})");
  EXPECT_NE(errors.find("error in function 'Combine'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("'string' expected"), std::string::npos) << errors;
}

TEST_F(ScriptBinding, BooleanAndObjectArguments) {
  EXPECT_EQ(Text(Call("local w = FindNode('\\\\World') "
                      "local name, flipped, none = w:Pair(false, w:GetChildAt(0)) "
                      "local nobody = w:Pair(true, nil) "
                      "return name .. ' ' .. (flipped and 'true' or 'false') .. ' ' .. "
                      "LuaType(none) .. ' ' .. nobody")),
            "Town true nil nobody");
  struct {
    char const* body;
    char const* expected;
  } const cases[] = {
      {"w:Pair(1, w)", "'boolean' expected"},
      {"w:Pair(true, this)", "'cl_CoreNode' expected"},
      {"w:Pair(true, w, 3)", "error in function 'Pair'"},
  };
  for (auto const& c : cases) {
    std::string errors = Errors(c.body);
    EXPECT_NE(errors.find(c.expected), std::string::npos) << c.body << ": " << errors;
  }
}

// An object argument is nil or a user value of the declared class or of one derived from it.
TEST_F(ScriptBinding, ObjectArgumentsFitTheirClassAndItsDerivedOnes) {
  struct {
    char const* argument;
    char const* expected;  // the name, or a part of the error
  } const cases[] = {
      {"w", "World"},                         // a node where a holder is asked: derived
      {"w:Disguise()", "holder"},             // a holder: the class itself
      {"nil", "nil"},                         //
      {"3", "'cl_PropertyHolder' expected"},  // not a user value
      {"{}", "'cl_PropertyHolder' expected"},
  };
  for (auto const& c : cases) {
    m_Log.Clear();
    std::string const result = Text(
        Call("local w = FindNode('\\\\World') return HolderName(" + std::string(c.argument) + ")"));
    std::string errors;
    for (auto const& record : m_Log.GetRecords())
      if (record.m_Level == EN_LOG_LEVEL_ERROR) errors += record.m_Text;
    if (std::string(c.expected).find("expected") != std::string::npos)
      EXPECT_NE(errors.find(c.expected), std::string::npos) << c.argument << ": " << errors;
    else
      EXPECT_EQ(result, c.expected) << c.argument << ": " << errors;
  }
}

// Cast gives an object as the closest class a binding declared for it.
TEST_F(ScriptBinding, CastGivesTheObjectAsItsOwnClass) {
  EXPECT_EQ(Text(Call("local w = FindNode('\\\\World') return Cast(w):GetName()")), "World");
  EXPECT_EQ(Text(Call("return LuaType(Cast(3))")), "none");
}

// An engine object pushed for a script is the box tolua would give: two objects in the same
// situation, one pushed through the binding and one by tolua, step by step.
TEST_F(ScriptBinding, ObjectsArePushedAsToluaPushesThem) {
  lua_State* state = m_Mgr->GetLuaState();
  ASSERT_NE(state, nullptr);
  cl_SmartPointer<cl_CoreNode> ours = new cl_CoreNode("Ours");
  cl_SmartPointer<cl_CoreNode> theirs = new cl_CoreNode("Theirs");
  auto classOf = [state](int index) {
    std::string name = "<none>";
    if (lua_getmetatable(state, index)) {
      lua_rawget(state, LUA_REGISTRYINDEX);
      if (lua_type(state, -1) == LUA_TSTRING) name = lua_tostring(state, -1);
      lua_pop(state, 1);
    }
    return name;
  };
  struct {
    char const* type;
    bool collect;  // the boxes lose their last reference and are collected first
    char const* expectedClass;
    bool expectedSameBox;
  } const steps[] = {
      {"cl_Root", false, "cl_Root", false},                 // a new box
      {"cl_CoreNode", false, "cl_CoreNode", true},          // the box takes the derived class
      {"cl_PropertyHolder", false, "cl_CoreNode", true},    // and keeps it for a base
      {"cl_Serializable", true, "cl_Serializable", false},  // collected: made anew
      {"cl_Serializable", false, "cl_Serializable", true},
  };
  int const base = lua_gettop(state);
  bool havePrevious = false;
  for (auto const& step : steps) {
    if (step.collect) {
      lua_settop(state, base);
      lua_gc(state, LUA_GCCOLLECT, 0);
      havePrevious = false;
    }
    int const before = lua_gettop(state);
    yarvo::shellkit::cl_ScriptCall(state).PushObject(ours, step.type);
    ASSERT_EQ(lua_gettop(state), before + 1) << step.type;
    tolua_pushusertype(state, theirs, step.type);
    ASSERT_EQ(lua_gettop(state), before + 2) << step.type;
    EXPECT_EQ(classOf(before + 1), step.expectedClass) << step.type;
    EXPECT_EQ(classOf(before + 2), step.expectedClass) << step.type;
    lua_getfenv(state, before + 1);
    EXPECT_TRUE(lua_rawequal(state, -1, LUA_REGISTRYINDEX)) << step.type;
    lua_pop(state, 1);
    if (havePrevious) {
      EXPECT_EQ(lua_rawequal(state, before - 1, before + 1) != 0, step.expectedSameBox)
          << step.type;
      EXPECT_EQ(lua_rawequal(state, before, before + 2) != 0, step.expectedSameBox) << step.type;
      lua_remove(state, before - 1);
      lua_remove(state, before - 1);
    }
    havePrevious = true;
  }
  lua_settop(state, base);
  // No object, no class: nil.
  yarvo::shellkit::cl_ScriptCall(state).PushObject(nullptr, "cl_CoreNode");
  EXPECT_TRUE(lua_isnil(state, -1));
  lua_settop(state, base);
}

TEST_F(ScriptBinding, SelfOfAnotherEngineClassIsInvalid) {
  std::string errors = Errors("w:Disguise():GetName()");
  EXPECT_NE(errors.find("invalid 'self' in function 'GetName'"), std::string::npos) << errors;
}

// A script's type is the first class along the object's chain that a binding declared; the
// answer is kept per class, so a binding that declares a closer class later must be seen.
bool DeclareScriptMgr(void* state) {
  constexpr yarvo::shellkit::st_ScriptClass kClasses[] = {{"cl_LuaScriptMgr", "cl_CoreNode"}};
  yarvo::shellkit::DeclareScriptClasses(static_cast<lua_State*>(state), kClasses);
  return true;
}

TEST_F(ScriptBinding, AScriptTypeFollowsTheClassesBindingsDeclare) {
  EXPECT_STREQ(m_Mgr->GetLuaUserType(m_Town), "cl_CoreNode");
  EXPECT_STREQ(m_Mgr->GetLuaUserType(m_Mgr), "cl_CoreNode");
  EXPECT_EQ(m_Mgr->GetLuaUserType(nullptr), nullptr);
  m_Mgr->RegisterBinding("ScriptMgr", DeclareScriptMgr);
  EXPECT_STREQ(m_Mgr->GetLuaUserType(m_Mgr), "cl_LuaScriptMgr");
  EXPECT_STREQ(m_Mgr->GetLuaUserType(m_Town), "cl_CoreNode");
  // A manager asked before it has a state answers none, and once the state is made, what the
  // bindings run with it declared.
  yarvo::shellkit::cl_LuaScriptMgr later;
  later.RegisterBinding("ScriptMgr", DeclareScriptMgr);
  EXPECT_EQ(later.GetLuaUserType(&later), nullptr);
  later.Init();
  EXPECT_STREQ(later.GetLuaUserType(&later), "cl_LuaScriptMgr");
}

}  // namespace
