// The frame of the game's script binding: what it registers, its constants and wrappers written
// in Lua, its support functions, the argument rule (every misuse gives one line that names the
// function and the row's failure value, never a Lua error), where functions may run, and the
// scheduled script calls, on the sample campaign's world.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/AIMeasure.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/Lookup.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/Position.h"

extern "C" {
#include "lua.h"
#include "lauxlib.h"
}

namespace gamescriptbindingtest {
namespace {

using namespace samplescript;
using yarvo::services::cl_Variant;
namespace script = yarvo::orvelgameobjects::script;

lua_State* State() { return cl_LuaScriptMgr::GetInstance()->GetLuaState(); }

bool IsGlobalFunction(lua_State* state, char const* name) {
  lua_getglobal(state, name);
  bool const is = lua_iscfunction(state, -1) != 0;
  lua_pop(state, 1);
  return is;
}

// The shared argument list as text: integers as numbers, strings quoted.
std::string SharedArguments() {
  std::string text;
  for (cl_Variant const& value : GetSharedArguments()) {
    int number = 0;
    yarvo::kernel::cl_String string;
    if (!text.empty()) text += ",";
    if (value.GetInt32(number))
      text += std::to_string(number);
    else if (value.GetString(string))
      text += std::string("'") + (string.GetBuffer() ? string.GetBuffer() : "") + "'";
    else
      text += "?";
  }
  return text;
}

// ---- registration, package and constants: a script manager with the two bindings

class GameScriptPackage : public datapackday::DataPackDayTest {};

void First(script::cl_Call& call) { call.PushNumber(1); }
void Second(script::cl_Call& call) { call.PushNumber(2); }
constexpr script::st_Function kEarlier[] = {{"TwiceNamed", script::EN_RUN_READER, {}, {}, First}};
constexpr script::st_Function kLater[] = {{"TwiceNamed", script::EN_RUN_READER, {}, {}, Second}};

TEST_F(GameScriptPackage, RegistersTypesFunctionsAndWrappersOnThisStateAndTheNext) {
  SampleScriptTest::GameScripts();
  std::vector<std::string> order;
  for (script::st_SubBinding const& binding : script::GetScriptBindings())
    order.push_back(binding.m_Name);
  EXPECT_EQ(order, (std::vector<std::string>{"building", "weather", "camera", "office", "main"}));
  // The main binding is joined from its topics' units: a name twice in it would silently replace
  // the earlier row.
  std::set<std::string> names;
  for (script::st_Function const& function : script::GetScriptBindings().back().m_Functions)
    EXPECT_TRUE(names.insert(function.m_Name).second) << function.m_Name;

  // On the state that existed when the binding came (the manager runs its bindings again on
  // every state it makes later).
  lua_State* state = State();
  for (script::st_SubBinding const& binding : script::GetScriptBindings())
    for (script::st_Function const& function : binding.m_Functions)
      EXPECT_TRUE(IsGlobalFunction(state, function.m_Name)) << function.m_Name;
  for (char const* wrapper :
       {"SquadWait", "SquadWaitSim", "PlayAnimationNoWait", "PlayAnimation", "MsgSay",
        "MsgSayNoWait", "MsgSayInteraction", "MsgSayInteractionNoWait", "LoopAnimation",
        "ChangeAnimation", "ExitCurrentBuildingNoWait", "IncrementXP", "MsgNews", "MsgNewsNoWait",
        "GetVariableParameters"}) {
    lua_getglobal(state, wrapper);
    EXPECT_TRUE(lua_isfunction(state, -1) && !lua_iscfunction(state, -1)) << wrapper;
    lua_pop(state, 1);
  }
  // Both types are declared, and a building is a measure-running object to the type checks of
  // other bindings (tolua keeps the bases of a type in the registry's "tolua_super").
  luaL_getmetatable(state, "cl_MeasureSimObject");
  EXPECT_TRUE(lua_istable(state, -1));
  lua_pop(state, 1);
  lua_getfield(state, LUA_REGISTRYINDEX, "tolua_super");
  ASSERT_TRUE(lua_istable(state, -1));
  luaL_getmetatable(state, "cl_Building");
  ASSERT_TRUE(lua_istable(state, -1));
  lua_rawget(state, -2);
  ASSERT_TRUE(lua_istable(state, -1));
  lua_getfield(state, -1, "cl_MeasureSimObject");
  EXPECT_TRUE(lua_toboolean(state, -1));
  lua_pop(state, 3);
  // The framework's functions are still there.
  EXPECT_TRUE(IsGlobalFunction(state, "GetID"));

  // A name registered twice keeps the later function.
  script::RegisterFunctions(state, kEarlier);
  script::RegisterFunctions(state, kLater);
  lua_getglobal(state, "TwiceNamed");
  ASSERT_EQ(lua_pcall(state, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(state, -1), 2.0);
  lua_pop(state, 1);
}

struct st_ExpectedConstant {
  char const* m_Name;
  int m_Value;
};

// Every constant in the order it is set.
constexpr st_ExpectedConstant kExpectedConstants[] = {
    {"PT_ITEM", 0},
    {"PT_MEASURE", 1},
    {"EN_POSTYPE_NONE", 0},
    {"EN_POSTYPE_GROUND", 1},
    {"EN_POSTYPE_WATER", 2},
    {"EN_POSTYPE_BOTH", 3},
    {"BM_NORMAL", 0},
    {"BM_CAPTURE", 1},
    {"BM_STARTUP", 2},
    {"TRANSFER_RESULT_UNKNOWN", 0},
    {"TRANSFER_SUCCESS", 1},
    {"TRANSFER_ERROR_ILLEGAL", 2},
    {"TRANSFER_ERROR_NO_MARKET", 3},
    {"TRANSFER_ERROR_ILLEGAL_ITEM", 4},
    {"TRANSFER_ERROR_OUT_OF_RANGE", 5},
    {"TRANSFER_ERROR_ILLEGAL_EXECUTER", 6},
    {"TRANSFER_ERROR_NO_ITEM_AT_SOURCE", 7},
    {"TRANSFER_ERROR_NO_SPACE_AT_DEST", 8},
    {"TRANSFER_ERROR_ACCESS_DENIED", 9},
    {"TRANSFER_ERROR_NOT_COMPLETE_TRANSFER", 10},
    {"TRANSFER_ERROR_NOT_ENOUGH_MONEY", 11},
    {"TRANSFER_ERROR_INVALID_ITEM", 12},
    {"FILTER_IS_BUYABLE", 0},
    {"FILTER_ISNOT_BUYABLE", 1},
    {"FILTER_IGNORE", 2},
    {"FILTER_NO_DYNASTY", 3},
    {"FILTER_HAS_DYNASTY", 4},
    {"SQUAD_UNKNOWN", -1},
    {"SQUAD_INITIALISING", 0},
    {"SQUAD_EXECUTING", 1},
    {"SQUAD_SHUTDOWN", 2},
    {"RELIGION_NONE", -1},
    {"RELIGION_CATHOLIC", 0},
    {"RELIGION_EVANGELIC", 1},
    {"RELIGION_PAGAN", 2},
    {"PENALTY_UNKNOWN", -1},
    {"PENALTY_PRISON", 0},
    {"PENALTY_PILLORY", 1},
    {"PENALTY_MONEY", 2},
    {"PENALTY_DEATH", 3},
    {"PENALTY_TITLE", 4},
    {"PENALTY_FUGITIVE", 5},
    {"PENALTY_LAST", 6},
    {"EN_RANK_UNDEFINED", 0},
    {"EN_RANK_DESTITUTE", 1},
    {"EN_RANK_POOR", 2},
    {"EN_RANK_MIDDLE", 3},
    {"EN_RANK_RICH", 4},
    {"EN_RANK_WEALTHY", 5},
    {"EN_SEASON_UNDEFINED", -1},
    {"EN_SEASON_SPRING", 0},
    {"EN_SEASON_SUMMER", 1},
    {"EN_SEASON_AUTUMN", 2},
    {"EN_SEASON_WINTER", 3},
    {"DIP_FOE", 0},
    {"DIP_NEUTRAL", 1},
    {"DIP_NAP", 2},
    {"DIP_ALLIANCE", 3},
    {"ITEM_CATEGORY_NOT_TRADED", 0},
    {"ITEM_CATEGORY_RESOURCE", 1},
    {"ITEM_CATEGORY_FOOD", 2},
    {"ITEM_CATEGORY_SMITHY", 3},
    {"ITEM_CATEGORY_TEXTILE", 4},
    {"ITEM_CATEGORY_ALCHEMIST", 5},
    {"ITEM_CATEGORY_HANDICRAFT", 7},
    {"ITEM_TYPE_UNDEFINED", -1},
    {"ITEM_TYPE_NOT_TRADED", 0},
    {"ITEM_TYPE_RESOURCE", 1},
    {"ITEM_TYPE_INTERSTAGEPRODUCT", 2},
    {"ITEM_TYPE_NEED", 3},
    {"ITEM_TYPE_SUPPLY", 4},
    {"ITEM_TYPE_ARTIFACT", 5},
    {"ITEM_TYPE_ANIMAL", 6},
    {"ITEM_TYPE_PRODBYMEASURE", 7},
    {"ITEM_TYPE_GATHERING", 8},
    {"ITEM_TYPE_QUESTITEM", 9},
    {"CONSTITUTION", 1},
    {"DEXTERITY", 2},
    {"CHARISMA", 3},
    {"FIGHTING", 4},
    {"CRAFTSMANSHIP", 5},
    {"SHADOW_ARTS", 6},
    {"RHETORIC", 7},
    {"EMPATHY", 8},
    {"BARGAINING", 9},
    {"SECRET_KNOWLEDGE", 10},
    {"EN_CT_SMALL", 0},
    {"EN_CT_MIDDLE", 1},
    {"EN_CT_OX", 2},
    {"EN_CT_HORSE", 3},
    {"EN_CT_FISHERBOOT", 4},
    {"EN_CT_MERCHANTMAN_SMALL", 5},
    {"EN_CT_MERCHANTMAN_BIG", 6},
    {"EN_CT_WARSHIP", 7},
    {"EN_CT_CORSAIR", 8},
    {"NOBILITY_NONE", 0},
    {"NOBILITY_UNFREIER", 1},
    {"NOBILITY_GEMEINER", 2},
    {"NOBILITY_BUERGER", 3},
    {"NOBILITY_PATRIZIER", 4},
    {"NOBILITY_EDELMANN", 5},
    {"NOBILITY_LANDGRAF", 6},
    {"NOBILITY_FREIHERR", 7},
    {"NOBILITY_DOCTOR", 20},
    {"EDULEVEL_NONE", 0},
    {"EDULEVEL_SCHOOL", 1},
    {"EDULEVEL_UNIVERSITY1", 2},
    {"EDULEVEL_UNIVERSITY2", 3},
    {"INVENTORY_STD", 0},
    {"INVENTORY_SELL", 1},
    {"INVENTORY_EQUIPMENT", 2},
    {"MUSIC_MARRIAGE", 13},
    {"MUSIC_BIRTH", 14},
    {"MUSIC_DEATH", 15},
    {"MUSIC_EXECUTION", 16},
    {"MUSIC_DUNGEON", 17},
    {"MUSIC_POSITIVE_EVENT", 18},
    {"MUSIC_NEGATIVE_EVENT", 19},
    {"MUSIC_FIGHT", 20},
    {"MUSIC_ACCUSED", 21},
    {"MUSIC_EPIDEMIC", 22},
    {"MUSIC_PARTY", 26},
    {"MUSIC_ENEMY_SHIP_PLUNDERED", 30},
    {"MUSIC_ENEMY_SHIP_SUNK_SMALL", 31},
    {"MUSIC_ENEMY_SHIP_SUNK_MED", 32},
    {"MUSIC_ENEMY_SHIP_SUNK_BIG", 33},
    {"MUSIC_SHIP_PLUNDERED", 34},
    {"MUSIC_SHIP_SUNK", 35},
};

TEST_F(GameScriptPackage, ConstantsInOrderAsGlobalsAndSkillsAsTheSkillLookup) {
  SampleScriptTest::GameScripts();
  auto const constants = script::GetScriptConstants();
  ASSERT_EQ(constants.size(), std::size(kExpectedConstants));
  lua_State* state = State();
  for (size_t i = 0; i < constants.size(); ++i) {
    EXPECT_STREQ(constants[i].m_Name, kExpectedConstants[i].m_Name) << i;
    EXPECT_EQ(constants[i].m_Value, kExpectedConstants[i].m_Value) << constants[i].m_Name;
    lua_getglobal(state, kExpectedConstants[i].m_Name);
    EXPECT_TRUE(lua_type(state, -1) == LUA_TNUMBER &&
                lua_tonumber(state, -1) == kExpectedConstants[i].m_Value)
        << kExpectedConstants[i].m_Name;
    lua_pop(state, 1);
    // No category has the value 6.
    EXPECT_FALSE(std::string(constants[i].m_Name).rfind("ITEM_CATEGORY_", 0) == 0 &&
                 constants[i].m_Value == 6);
  }
  struct st_Skill {
    char const* m_Constant;
    char const* m_Name;
  };
  for (st_Skill const& skill : {st_Skill{"CONSTITUTION", "constitution"},
                                {"DEXTERITY", "dexterity"},
                                {"CHARISMA", "charisma"},
                                {"FIGHTING", "fighting"},
                                {"CRAFTSMANSHIP", "craftsmanship"},
                                {"SHADOW_ARTS", "shadow_arts"},
                                {"RHETORIC", "rhetoric"},
                                {"EMPATHY", "empathy"},
                                {"BARGAINING", "bargaining"},
                                {"SECRET_KNOWLEDGE", "secret_knowledge"}}) {
    lua_getglobal(state, skill.m_Constant);
    EXPECT_EQ(lua_tonumber(state, -1), yarvo::playcore::lookup::skill::Name2ID(skill.m_Name))
        << skill.m_Name;
    lua_pop(state, 1);
  }
}

// ---- support functions, straight on the manager's state (no script runs: no context)

TEST_F(GameScriptPackage, ParseArgVectorAndSetArgFollowTheVariantRules) {
  SampleScriptTest::GameScripts();
  lua_State* state = State();
  int const base = lua_gettop(state);
  lua_pushnumber(state, 1);
  lua_pushstring(state, "a");
  lua_pushboolean(state, 1);
  lua_pushnil(state);
  lua_pushstring(state, "7");
  lua_pushnumber(state, -2.9);
  std::vector<cl_Variant> out{cl_Variant(99)};
  EXPECT_TRUE(ParseArgVector(state, base + 1, out));
  GetSharedArguments() = out;
  EXPECT_EQ(SharedArguments(), "1,'a',7,-2");
  EXPECT_TRUE(ParseArgVector(state, base + 7, out));
  EXPECT_TRUE(out.empty());
  lua_settop(state, base);

  struct st_Case {
    char const* m_Code;
    char const* m_List;
  };
  st_Case const cases[] = {
      {"SetArg(1, 5) SetArg(3, 'x')", "5,'x'"},
      {"SetArg(1, '12') SetArg(2, 2.9) SetArg(2, -2.9)", "12,2,-2"},
      {"SetArg(1, 1) SetArg(128, 2) SetArg(-1, 3) SetArg(0, 4)", "1,4"},
      {"SetArg(1, 1) SetArg(2, true) SetArg(2, {})", "1"},
      {"GetVariableParameters({1, 'a', nil, 4})", "1,'a'"},
      {"SetArg(1, 9) GetVariableParameters({})", ""},
  };
  for (st_Case const& c : cases) {
    ASSERT_EQ(luaL_dostring(state, c.m_Code), 0) << c.m_Code;
    EXPECT_EQ(SharedArguments(), c.m_List) << c.m_Code;
  }
  script::ClearSharedArguments();
  EXPECT_TRUE(GetSharedArguments().empty());
}

// ---- on the sample world

class GameScriptBinding : public SampleScriptTest {};

TEST_F(GameScriptBinding, FrameCasesOnTheSampleWorld) {
  ASSERT_TRUE(StartSample());
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Frame.lua"), "");
  EXPECT_EQ(m_pSim->GetCharacterSystem()->GetAge(), 32);
  std::string const warnings = TakeWarnings();
  for (char const* line : {"SimSetAge: too few arguments (0 given, 2 expected)",
                           "SimSetAge: wrong parameter 1 - 'alias' expected.",
                           "SimSetAge: no alias object with the name Nobody found",
                           "SimSetAge: the object of the alias Gone has left the world",
                           "SimSetAge: wrong parameter 2 - 'integer' expected.",
                           "SimSetAge: too many arguments (3 given, at most 2 expected)",
                           "CreateScriptcall: the script ../Frame.lua is not in the scripts folder",
                           "NotifyOnStateChange: 64 is no state"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  // An object of another class is no report: the building is no sim.
  EXPECT_EQ(warnings.find("Building"), std::string::npos) << warnings;
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(GameScriptBinding, SupportFunctionsReadTheirArguments) {
  ASSERT_TRUE(StartSample());
  struct st_Case {
    char const* m_What;
    int (*m_Read)(lua_State*, int);
    char const* m_Code;  // pushes the argument
    int m_Expected;
    char const* m_Report;  // "" for none
  };
  st_Case const cases[] = {
      {"skill by number", GetParamSkill, "return 3", 3, ""},
      {"skill by numeric string", GetParamSkill, "return '4'", 4, ""},
      {"skill by name", GetParamSkill, "return 'rhetoric'", 7, ""},
      {"unknown skill", GetParamSkill, "return 'juggling'", -1, "invalid skill found (juggling)."},
      {"no skill", GetParamSkill, "return nil", -1, "wrong parameter 1 - 'string' expected."},
      {"measure by name", GetParamMeasure, "return 'BaseProduce'", 290, ""},
      {"unknown measure", GetParamMeasure, "return 'Juggle'", -1,
       "invalid measure found (Juggle)."},
      {"unknown impact", GetParamImpact, "return 'Juggling'", -1,
       "invalid impact found (Juggling)."},
      {"a truncated number", GetParamSkill, "return 2.9", 2, ""},
  };
  lua_State* state = State();
  for (st_Case const& c : cases) {
    int const base = lua_gettop(state);
    ASSERT_EQ(luaL_dostring(state, c.m_Code), 0);
    lua_settop(state, base + 1);
    lua_insert(state, 1);
    TakeWarnings();
    EXPECT_EQ(c.m_Read(state, 1), c.m_Expected) << c.m_What;
    std::string const warnings = TakeWarnings();
    if (*c.m_Report)
      EXPECT_NE(warnings.find(c.m_Report), std::string::npos) << c.m_What << ": " << warnings;
    else
      EXPECT_EQ(warnings, "") << c.m_What;
    lua_remove(state, 1);
    lua_settop(state, base);
  }
  // Without a script the world is "\World"; a list takes an object once when unique.
  EXPECT_EQ(GetWorld(state, 0), m_pWorld);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> list = new yarvo::kernel::cl_CoreNode();
  AddToList(list, m_pSim, true);
  AddToList(list, m_pSim, true);
  AddToList(list, m_pSim, false);
  AddToList(nullptr, m_pSim, false);
  EXPECT_EQ(list->GetLinkCnt(), 2);
  EXPECT_EQ(GetCameraCtrl(), nullptr);
  // Handing an object back as "owner" warns and stores it all the same.
  RunLua("handed = FindNearestBuilding('Sim', -1, -1, -1, false, 'owner')");
  EXPECT_EQ(LuaText("handed"), "true");
  EXPECT_NE(TakeWarnings().find("trying to overwrite the system alias owner"), std::string::npos);
  EXPECT_NE(m_spHolder->GetAlias("owner"), nullptr);
}

// A body that hands the context object back and answers 7 whether or not the alias was stored.
void StoreAndAnswer(script::cl_Call& call) {
  call.StoreAlias(1, yarvo::DynamicCast<yarvo::kernel::cl_Serializeable>(call.GetContextObject()));
  call.PushNumber(7);
}
constexpr script::st_Function kStoring[] = {{"StoreAndAnswer",
                                             script::EN_RUN_READER,
                                             {script::kString},
                                             {script::Number(-1)},
                                             StoreAndAnswer}};

// Bodies that answer what they read of their first argument.
void AnswerInt(script::cl_Call& call) { call.PushNumber(call.GetInt(1, -7)); }
void AnswerString(script::cl_Call& call) { call.PushString(call.GetString(1, "?")); }
void AnswerBool(script::cl_Call& call) { call.PushBool(call.GetBool(1)); }
void AnswerID(script::cl_Call& call) { call.PushNumber(call.GetID(1)); }
void AnswerNumber(script::cl_Call& call) { call.PushNumber(call.GetNumber(1, 99.0)); }
void AnswerFound(script::cl_Call& call) { call.PushString(call.GetObject(1) ? "found" : "none"); }
constexpr script::st_Value kRefused = script::Text("refused");
constexpr script::st_Function kKinds[] = {
    {"IntArg", script::EN_RUN_READER, {script::kInt}, {kRefused}, AnswerInt},
    {"StringArg", script::EN_RUN_READER, {script::kString}, {kRefused}, AnswerString},
    {"BoolArg", script::EN_RUN_READER, {script::kBool}, {kRefused}, AnswerBool},
    {"NameArg", script::EN_RUN_READER, {script::Name(script::kSkillName)}, {kRefused}, AnswerID},
    {"OptArg",
     script::EN_RUN_READER,
     {script::kOptNumber, script::kString},
     {kRefused},
     AnswerNumber},
    {"AliasArg", script::EN_RUN_READER, {script::Alias(script::kObject)}, {kRefused}, AnswerFound},
};

// Each kind of argument against the values a script may pass: what the body reads when the
// value fits, the failure value (and one report) when it does not. Numbers pass as text,
// numeric strings as numbers, nil and a wrong type only where the argument is optional.
TEST_F(GameScriptBinding, ArgumentKindsTakeTheValuesThatFitThem) {
  ASSERT_TRUE(StartSample());
  script::RegisterFunctions(State(), kKinds);
  struct st_Case {
    char const* m_Call;
    char const* m_Expected;
    bool m_bReported;
  };
  st_Case const cases[] = {
      {"IntArg(5)", "5", false},
      {"IntArg(2.9)", "2", false},
      {"IntArg('12')", "12", false},
      {"IntArg('x')", "refused", true},
      {"IntArg(true)", "refused", true},
      {"IntArg(nil)", "refused", true},
      {"IntArg()", "refused", true},
      {"StringArg('a')", "a", false},
      {"StringArg(5)", "5", false},
      {"StringArg({})", "refused", true},
      {"BoolArg(false)", "false", false},
      {"BoolArg(1)", "refused", true},
      {"BoolArg('true')", "refused", true},
      {"NameArg(3)", "3", false},
      {"NameArg('4')", "4", false},
      {"NameArg('NoSuchSkill')", "-1", true},
      {"NameArg(true)", "refused", true},
      {"OptArg(nil, 'a')", "99", false},
      {"OptArg('x', 'a')", "99", false},
      {"OptArg('6', 'a')", "6", false},
      {"OptArg(4, nil)", "refused", true},
      {"AliasArg('Sim')", "found", false},
      {"AliasArg(5)", "refused", true},
      {"AliasArg(true)", "refused", true},
      {"AliasArg(nil)", "refused", true},
  };
  for (st_Case const& c : cases) {
    TakeWarnings();
    EXPECT_EQ(Eval(c.m_Call), c.m_Expected) << c.m_Call;
    EXPECT_EQ(TakeWarnings().empty(), !c.m_bReported) << c.m_Call;
  }
  EXPECT_EQ(ScriptErrors(), "");
}

// Alias names stay within 128 characters: a longer one is refused with one line naming the
// function, nothing is stored under it, and the function answers its failure value, whatever
// its body would have answered.
TEST_F(GameScriptBinding, AliasNamesLongerThan128CharactersAreRefused) {
  ASSERT_TRUE(StartSample());
  script::RegisterFunctions(State(), kStoring);
  std::string const fits(128, 'a');
  std::string const tooLong(129, 'b');
  struct st_Case {
    std::string m_Call;
    std::string m_Expected;
    char const* m_Function;  // the refusing function; null: accepted
  };
  std::vector<st_Case> const cases = {
      {"StoreAndAnswer('" + fits + "')", "7", nullptr},
      {"StoreAndAnswer('" + tooLong + "')", "-1", "StoreAndAnswer"},
      {"GetSettlement('Sim', '" + fits + "')", "true", nullptr},
      {"GetSettlement('Sim', '" + tooLong + "')", "false", "GetSettlement"},
      // a list alias
      {"CityGetDynastyCharList('Settlement', '" + tooLong + "')", "", "CityGetDynastyCharList"},
      // numbered names: "<prefix>0" is one character longer than the prefix
      {"CityGetBuildings('Settlement', -1, -1, -1, -1, 2, '" + fits + "')", "false",
       "CityGetBuildings"},
      // a new position
      {"GetPosition('Sim', '" + tooLong + "')", "false", "GetPosition"},
  };
  for (st_Case const& c : cases) {
    TakeWarnings();
    EXPECT_EQ(Eval(c.m_Call), c.m_Expected) << c.m_Call;
    std::string const warnings = TakeWarnings();
    if (!c.m_Function) {
      EXPECT_EQ(warnings, "") << c.m_Call;
      continue;
    }
    std::string const line = std::string(c.m_Function) + ": the alias name ";
    EXPECT_NE(warnings.find(line), std::string::npos) << c.m_Call << "\n" << warnings;
    EXPECT_EQ(warnings.find(line), warnings.rfind(line)) << "one line\n" << warnings;
  }
  EXPECT_NE(m_spHolder->GetAlias(fits.c_str()), nullptr);
  EXPECT_EQ(m_spHolder->GetAlias(tooLong.c_str()), nullptr);
  EXPECT_EQ(m_spHolder->GetAlias((fits + "0").c_str()), nullptr);
  EXPECT_EQ(ScriptErrors(), "");
}

// Where a function may run: a world-changing one only inside the simulation step (or the set-up
// of a new world, which the campaign's functions ran in); readers anywhere.
TEST_F(GameScriptBinding, WorldChangingFunctionsKeepToTheSimulationStep) {
  ASSERT_TRUE(StartSample());
  int const age = m_pSim->GetCharacterSystem()->GetAge();
  ASSERT_NE(age, 71);
  TakeWarnings();
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  // A game state's script runs outside the step: the reader answers, the setter changes nothing.
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> idle(
      manager->StartScript("Test/Game/Running.lua", "AgeAndLook", m_spContext,
                           i_Script::EN_SCHEDULE_IDLE, static_cast<char const*>(nullptr)));
  ASSERT_TRUE(idle);
  manager->Frame(i_Script::EN_SCHEDULE_IDLE, 0.1f);
  EXPECT_EQ(LuaText("aged"), "false");
  EXPECT_EQ(LuaText("found"), "true");
  EXPECT_EQ(m_pSim->GetCharacterSystem()->GetAge(), age);
  EXPECT_NE(TakeWarnings().find("SimSetAge: changes the world outside the simulation step"),
            std::string::npos);
  // A physics frame's script runs inside it.
  RunLua("aged = nil", false);
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> frame(
      manager->StartScript("Test/Game/Running.lua", "AgeAndLook", m_spContext,
                           i_Script::EN_SCHEDULE_PHYSICSFRAME, static_cast<char const*>(nullptr)));
  ASSERT_TRUE(frame);
  manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(LuaText("aged"), "true");
  EXPECT_EQ(m_pSim->GetCharacterSystem()->GetAge(), 71);
  EXPECT_EQ(TakeWarnings(), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// MeasureRun and EndCutscene end the script's turn only where the script can be suspended: a
// scheduled script calling them straight from its coroutine; elsewhere they return.
void YieldOrReturn(script::cl_Call& call) {
  if (!call.Yield(1, 2.0)) call.PushString("returned");
}
constexpr script::st_Function kYielding[] = {
    {"YieldOrReturn", script::EN_RUN_READER, {}, {}, YieldOrReturn}};

TEST_F(GameScriptBinding, AFunctionYieldsOnlyWhereTheScriptCanBeSuspended) {
  ASSERT_TRUE(StartSample());
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  script::RegisterFunctions(State(), kYielding);
  auto start = [&](char const* function, i_Script::en_ScheduleType type) {
    return cl_SmartPointer<yarvo::shellkit::cl_LuaScript>(manager->StartScript(
        "Test/Game/Running.lua", function, m_spContext, type, static_cast<char const*>(nullptr)));
  };
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> direct =
      start("Direct", i_Script::EN_SCHEDULE_PHYSICSFRAME);
  ASSERT_TRUE(direct);
  manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(direct->GetState(), yarvo::shellkit::cl_LuaScript::EN_SCRIPT_SLEEPING);
  EXPECT_EQ(LuaText("directResult"), "");
  for (int i = 0; i < 30; ++i) manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(LuaText("directResult"), "resumed");

  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> guarded =
      start("Guarded", i_Script::EN_SCHEDULE_PHYSICSFRAME);
  ASSERT_TRUE(guarded);
  manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(LuaText("guardedResult"), "returned");
  EXPECT_FALSE(guarded->GetError());

  start("Unscheduled", i_Script::EN_SCHEDULE_UNSCHEDULED);
  EXPECT_EQ(LuaText("unscheduledResult"), "returned");
  EXPECT_EQ(ScriptErrors(), "");
}

// The wrappers written in Lua wait as the functions they call answer (stand-ins for the message,
// animation and squad functions, which come with their own topics).
TEST_F(GameScriptBinding, WrappersWaitAsTheirFunctionsAnswer) {
  ASSERT_TRUE(StartSample());
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  auto start = [&](char const* function) {
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script(manager->StartScript(
        "Test/Game/Wrappers.lua", function, m_spContext, i_Script::EN_SCHEDULE_PHYSICSFRAME,
        static_cast<char const*>(nullptr)));
    EXPECT_TRUE(script) << function;
    manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    return script;
  };
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  };
  // A fade-out of 0 waits for the panel, then gives the text index; the extra values went to
  // the shared list.
  RunLua("msgResult = true msgFadeOut = 0", false);
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> say = start("Say");
  ASSERT_TRUE(say);
  EXPECT_STREQ(say->GetWaitMessage(), "WaitForGUI");
  EXPECT_EQ(SharedArguments(), "3,'x'");
  EXPECT_EQ(LuaText("said"), "");
  say->SignalMessage("WaitForGUI");
  frames(1);
  EXPECT_EQ(LuaText("said"), "7");
  // A positive fade-out sleeps that long.
  RunLua("msgFadeOut = 2 said = nil", false);
  say = start("Say");
  EXPECT_EQ(say->GetState(), yarvo::shellkit::cl_LuaScript::EN_SCRIPT_SLEEPING);
  frames(25);
  EXPECT_EQ(LuaText("said"), "7");
  // A message that was not shown gives -1 at once.
  RunLua("msgResult = false said = nil", false);
  start("Say");
  EXPECT_EQ(LuaText("said"), "-1");
  // A computer dynasty gets no message: the AI function answers with the extra values.
  RunLua("msgCalls = 0 answer = nil", false);
  start("AskComputer");
  EXPECT_EQ(LuaText("answer"), "AI5");
  EXPECT_EQ(LuaText("msgCalls"), "0");
  // The player's answer after a timed message is "C".
  RunLua("msgResult = true msgFadeOut = 1 answer = nil", false);
  start("AskPlayer");
  frames(15);
  EXPECT_EQ(LuaText("answer"), "C");
  // A loop runs its time, then the animation is ended with (Object, 0, 0).
  start("Loop");
  EXPECT_EQ(LuaText("loopCalls"), "dance;");
  frames(25);
  EXPECT_EQ(LuaText("loopCalls"), "dance;0;");
  EXPECT_EQ(LuaText("looped"), "2");
  // A squad that is not ready is waited for by its identifier's message.
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> squad = start("WaitForSquad");
  ASSERT_TRUE(squad);
  EXPECT_EQ(std::string(squad->GetWaitMessage() ? squad->GetWaitMessage() : ""),
            "WaitForSquad" + std::to_string(m_pSim->GetID()));
  EXPECT_EQ(ScriptErrors(), "");
}

// A test-only reader: whether the script's object has the state of the index now.
void HasStateNow(script::cl_Call& call) {
  auto* object = yarvo::DynamicCast<cl_OrvelObject>(call.GetContextObject());
  call.PushBool(object && object->GetState(uint64_t(1) << call.GetInt(1)));
}
constexpr script::st_Function kStateReader[] = {
    {"HasStateNow", script::EN_RUN_READER, {script::kInt}, {script::kFalse}, HasStateNow}};

t_ScheduleEvent const* FindEntry(cl_SimSchedule& schedule, char const* name) {
  for (int i = 0; i < schedule.GetEventCount(); ++i)
    if (schedule.GetEvent(i)->m_Name == name) return schedule.GetEvent(i);
  return nullptr;
}

TEST_F(GameScriptBinding, ScheduledCallsTakeWholeMinutesAndFireOnTime) {
  ASSERT_TRUE(StartSample());
  cl_SimSchedule& schedule = *m_pWorld->GetSchedule();
  int const now = m_pWorld->GetTime().GetTotal();
  RunLua(
      "CreateScriptcall('long', 1.999, 'Test/Game/Frame.lua', 'Called', 'Sim') "
      "CreateScriptcall('soon', 0.01, 'Test/Game/Frame.lua', 'Called', 'Sim', 'Building', 'p') "
      "CreateScriptcall('other', 1, 'Test/Game/Frame.lua', 'Called', 'Other') "
      "CreateScriptcall('Other', 1, 'Test/Game/Frame.lua', 'Called', 'Sim') "
      "CreateScriptcall('missing', 0, 'Test/Game/Frame.lua', 'Nowhere', 'Sim')");
  t_ScheduleEvent const* longCall = FindEntry(schedule, "long");
  t_ScheduleEvent const* soon = FindEntry(schedule, "soon");
  ASSERT_TRUE(longCall && soon);
  EXPECT_EQ(longCall->m_Time.GetTotal(), now + 119);
  EXPECT_EQ(yarvo::DynamicCast<cl_ScriptCallEvent>(longCall->m_spEvent.Get())->m_iDelay, 119);
  EXPECT_EQ(soon->m_Time.GetTotal(), now);
  // Removed by the exact name, whoever the owner.
  RunLua("RemoveScriptcall('other')");
  EXPECT_EQ(FindEntry(schedule, "other"), nullptr);
  EXPECT_NE(FindEntry(schedule, "Other"), nullptr);
  // A delay of no whole minute fires at the next look at the schedule, with the destination.
  int fired = -1;
  for (int turn = 0; turn < 40 && fired < 0; ++turn) {
    Turn();
    if (LuaText("calledCount") != "") fired = m_pWorld->GetTime().GetTotal();
  }
  EXPECT_GE(fired, now);
  EXPECT_LE(fired, now + 2);
  EXPECT_EQ(LuaText("calledWith"), "p/0");
  EXPECT_EQ(LuaText("calledDestination"), std::to_string(m_pBuilding->GetID()));
  bool missing = false;
  for (auto const& record : m_Log.GetRecords())
    missing |= std::string(record.m_Text)
                   .find(
                       "cl_ScriptCallEvent : Script or function does not exists "
                       "Test/Game/Frame.lua_Nowhere") != std::string::npos;
  EXPECT_TRUE(missing);

  // A state call fires when the state is set and when it is cleared, seeing the object as it was.
  script::RegisterFunctions(State(), kStateReader);
  uint64_t const mask = STATE_WORKING;
  int const index = __builtin_ctzll(mask);
  RunLua("NotifyOnStateChange('Sim', " + std::to_string(index) +
         ", 'Test/Game/Frame.lua', 'SeenState')");
  m_pSim->SetState(mask, true);
  m_pSim->SetState(mask, false);
  std::string const name = cl_OrvelObject::en_State2String(mask);
  EXPECT_EQ(LuaText("seenStates"), name + ":false;" + name + ":true;");
}

// A call saved with the world fires in the loaded world in the minute it fires in the world
// never saved, and the loaded world saves the bytes it was loaded from.
TEST_F(GameScriptBinding, AScheduledCallOutlivesASaveAndFiresInTheSameMinute) {
  ASSERT_TRUE(StartSample());
  // A few frames first: the new game's set-up leaves objects to be taken away by the first one.
  for (int turn = 0; turn < 10; ++turn) Turn();
  RunLua(
      "CreateScriptcall('later', 0.05, 'Test/Game/Frame.lua', 'Called', 'Sim', 'Building', "
      "'kept')");
  datapackday::t_Bytes const saved = datapackday::Uncompressed(*m_pWorld);
  auto runToFiring = [&](cl_OrvelWorld& world) {
    for (int turn = 0; turn < 100; ++turn) {
      Turn();
      if (LuaText("calledCount") != "") return world.GetTime().GetTotal();
    }
    return -1;
  };
  int const straight = runToFiring(*m_pWorld);
  EXPECT_GE(straight, 0);
  EndSample();

  GameScripts();
  m_pGame = &MakeLocalGame(m_spController);
  yarvo::services::cl_MemStream source(saved.data(), static_cast<int>(saved.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  datapackday::t_Bytes const resaved = datapackday::Uncompressed(*loaded);
  EXPECT_TRUE(resaved == saved) << datapackday::FirstDifference(saved, resaved);
  ASSERT_TRUE(m_spController->AttachWorld(*loaded));
  m_pWorld = loaded;
  EXPECT_EQ(runToFiring(*loaded), straight);
  EXPECT_EQ(LuaText("calledWith"), "kept/0");
}

// ---- every registered function, misused

// What the sweep found wrong, one line per call; the log it reads.
std::string g_MisuseFaults;
int g_MisuseCalls = 0;
yarvo::services::cl_LogCapture* g_pMisuseLog = nullptr;
yarvo::playcore::cl_AliasDataHolder* g_pMisuseHolder = nullptr;

char const* AliasFor(script::st_AliasRole const* role) {
  // Roles named like an alias of the holder take it; the rest (objects, nodes, movers) the sim.
  if (role && g_pMisuseHolder && g_pMisuseHolder->GetAlias(role->m_Name)) return role->m_Name;
  return "Sim";
}

void PushValid(lua_State* state, script::st_Arg const& arg) {
  switch (arg.m_Kind) {
    case script::EN_ARG_ALIAS:
      lua_pushstring(state, AliasFor(arg.m_pRole));
      break;
    case script::EN_ARG_STRING:
      lua_pushstring(state, "x");
      break;
    case script::EN_ARG_FLOAT:
    case script::EN_ARG_NUMBER:
      lua_pushnumber(state, 0.5);
      break;
    case script::EN_ARG_BOOL:
      lua_pushboolean(state, 0);
      break;
    default:
      lua_pushnumber(state, 1);
      break;
  }
}

// Kinds that refuse some value (an argument of any kind takes every value).
bool HasWrongType(script::st_Arg const& arg) {
  return arg.m_Kind != script::EN_ARG_ANY && arg.m_Kind != script::EN_ARG_REST &&
         arg.m_Kind != script::EN_ARG_PAIRS;
}

// A value of a type the kind refuses; false for kinds that take any value.
bool PushWrong(lua_State* state, script::st_Arg const& arg) {
  switch (arg.m_Kind) {
    case script::EN_ARG_ALIAS:
      lua_newtable(state);
      return true;
    case script::EN_ARG_STRING:
    case script::EN_ARG_NAME:
      lua_pushboolean(state, 1);
      return true;
    case script::EN_ARG_INT:
    case script::EN_ARG_FLOAT:
    case script::EN_ARG_NUMBER:
      lua_pushstring(state, "abc");
      return true;
    case script::EN_ARG_BOOL:
      lua_pushnumber(state, 1);
      return true;
    default:
      return false;
  }
}

int ListedArgs(script::st_Function const& row) {
  int count = 0;
  while (count < script::kMaxArgs && row.m_Args[count].m_Kind != script::EN_ARG_END &&
         row.m_Args[count].m_Kind != script::EN_ARG_REST &&
         row.m_Args[count].m_Kind != script::EN_ARG_PAIRS)
    ++count;
  return count;
}

bool HasMandatory(script::st_Function const& row) {
  for (int i = 0; i < ListedArgs(row); ++i)
    if (!row.m_Args[i].m_bOptional) return true;
  return false;
}

// Calls the row's global with the values `push` leaves on the stack: never a Lua error; when the
// call must fail, the row's failure value and a warning that starts with the name (and holds
// `text` when given).
template <class Push>
void Call(lua_State* state, script::st_Function const& row, bool fails, char const* text,
          char const* what, Push push) {
  ++g_MisuseCalls;
  int const base = lua_gettop(state);
  g_pMisuseLog->Clear();
  lua_getglobal(state, row.m_Name);
  push();
  int const count = lua_gettop(state) - base - 1;
  std::string const where = std::string(row.m_Name) + " (" + what + "): ";
  if (lua_pcall(state, count, LUA_MULTRET, 0) != 0) {
    g_MisuseFaults +=
        where + "Lua error " + (lua_isstring(state, -1) ? lua_tostring(state, -1) : "") + "\n";
    lua_settop(state, base);
    return;
  }
  int const results = lua_gettop(state) - base;
  if (fails) {
    int expected = 0;
    while (expected < script::kMaxFailureValues &&
           row.m_Failure.m_Values[expected].m_Kind != script::EN_VALUE_NONE)
      ++expected;
    bool same = results == expected;
    for (int i = 0; same && i < expected; ++i) {
      script::st_Value const& value = row.m_Failure.m_Values[i];
      int const at = base + 1 + i;
      switch (value.m_Kind) {
        case script::EN_VALUE_NIL:
          same = lua_isnil(state, at);
          break;
        case script::EN_VALUE_BOOL:
          same = lua_type(state, at) == LUA_TBOOLEAN &&
                 (lua_toboolean(state, at) != 0) == (value.m_Number != 0.0);
          break;
        case script::EN_VALUE_NUMBER:
          same = lua_type(state, at) == LUA_TNUMBER && lua_tonumber(state, at) == value.m_Number;
          break;
        case script::EN_VALUE_STRING:
          same = lua_type(state, at) == LUA_TSTRING &&
                 std::string(lua_tostring(state, at)) == value.m_Text;
          break;
        default:
          break;
      }
    }
    if (!same) g_MisuseFaults += where + "not the failure value\n";
    bool named = false;
    std::string const prefix = std::string(row.m_Name) + ": ";
    for (auto const& record : g_pMisuseLog->GetRecords()) {
      std::string const line = record.m_Text;
      if (record.m_Level == yarvo::services::EN_LOG_LEVEL_WARNING && line.rfind(prefix, 0) == 0 &&
          (!text || line.find(text) != std::string::npos))
        named = true;
    }
    if (!named) g_MisuseFaults += where + "no line naming the function\n";
  }
  lua_settop(state, base);
}

// The sweep over every function of every sub-binding: no arguments, each argument of a wrong
// type, each alias naming an object that left the world; outside the step only the
// world-changing rule is asked.
void MisuseSweep(script::cl_Call& call) {
  lua_State* state = call.GetState();
  bool const inStep = script::MayChangeWorld();
  for (script::st_SubBinding const& binding : script::GetScriptBindings()) {
    for (script::st_Function const& row : binding.m_Functions) {
      int const listed = ListedArgs(row);
      auto pushValid = [&] {
        for (int i = 0; i < listed; ++i) PushValid(state, row.m_Args[i]);
      };
      if (!inStep) {
        if (row.m_Run == script::EN_RUN_WORLD)
          Call(state, row, true, "changes the world outside the simulation step",
               "outside the step", pushValid);
        continue;
      }
      if (HasMandatory(row)) Call(state, row, true, nullptr, "no arguments", [] {});
      for (int wrong = 0; wrong < listed; ++wrong) {
        script::st_Arg const& arg = row.m_Args[wrong];
        std::string const what = "argument " + std::to_string(wrong + 1) + " of a wrong type";
        if (HasWrongType(arg)) {
          Call(state, row, !arg.m_bOptional, nullptr, what.c_str(), [&] {
            for (int i = 0; i < listed; ++i) {
              if (i == wrong)
                PushWrong(state, row.m_Args[i]);
              else
                PushValid(state, row.m_Args[i]);
            }
          });
        }
        if (arg.m_Kind == script::EN_ARG_ALIAS) {
          std::string const gone = "argument " + std::to_string(wrong + 1) + " left the world";
          Call(state, row, true, "has left the world", gone.c_str(), [&] {
            for (int i = 0; i < listed; ++i) {
              if (i == wrong)
                lua_pushstring(state, "Gone");
              else
                PushValid(state, row.m_Args[i]);
            }
          });
        }
      }
    }
  }
}
constexpr script::st_Function kSweep[] = {
    {"MisuseSweep", script::EN_RUN_READER, {}, {}, MisuseSweep}};

TEST_F(GameScriptBinding, EveryFunctionSurvivesMisuse) {
  ASSERT_TRUE(StartSample());
  AddGone();
  // Objects for the roles the sample's aliases lack: a cart, a ship, a sim holding an office.
  auto* cart = Make<cl_Cart>(*m_pWorld, "cl_Cart");
  auto* ship = Make<cl_Ship>(*m_pWorld, "cl_Ship");
  ASSERT_TRUE(cart && ship);
  cart->InitByType(EN_CT_MIDDLE);
  ship->InitByType(EN_CT_FISHERBOOT);
  Name("Cart", cart);
  Name("Ship", ship);
  // The movement topic's roles: a place, a vehicle, a resource and a squad.
  cl_SmartPointer<yarvo::playcore::cl_Position> place = new yarvo::playcore::cl_Position("Place");
  Name("Position", place);
  Name("Vehicle", cart);
  std::vector<cl_OrvelResource*> resources = Objects<cl_OrvelResource>();
  ASSERT_FALSE(resources.empty());
  Name("Resource", resources.front());
  ASSERT_NE(m_pOther->SquadCreate(yarvo::playcore::lookup::measure::Name2ID("SquadGather"), nullptr,
                                  "SquadWaitLeader", "SquadWaitMember"),
            nullptr);
  Name("Squad", m_pOther->SquadGet());
  // The measure functions' roles: a measure held for a script and a deed's data.
  cl_SmartPointer<cl_AIMeasure> aiMeasure = new cl_AIMeasure();
  cl_SmartPointer<cl_ActionData> actionData = new cl_ActionData();
  Name("AIMeasure", aiMeasure);
  Name("ActionData", actionData);
  for (cl_Sim* sim : Objects<cl_Sim>()) {
    if (sim->GetOffice()) {
      Name("Office", sim);
      Name("OfficeObject", sim->GetOffice());
      break;
    }
  }
  // The justice functions' roles: a penalty, a remembered crime and a cutscene.
  cl_Settlement* town = Objects<cl_Settlement>().front();
  ASSERT_TRUE(town->PenaltyAdd(m_pOther, static_cast<en_PenaltyType>(0), 5));
  Name("Penalty", town->PenaltyGet(m_pOther, static_cast<en_PenaltyType>(-1), false));
  Name("PrisonPenalty", town->PenaltyGet(m_pOther, static_cast<en_PenaltyType>(-1), false));
  cl_SmartPointer<cl_SimMemoryEvent> crime = new cl_SimMemoryEvent();
  Name("Crime", crime);
  Name("Cutscene", m_pWorld->GetCutsceneMgr()->CreateCutscene("Vigil"));
  // A room for the building functions' roles (the position is the movement topic's above).
  for (cl_Building* building : Objects<cl_Building>()) {
    if (building->GetRoom(0)) {
      Name("Room", building->GetRoom(0));
      break;
    }
  }
  // The cutscene functions' role.
  Name("Cutscene", m_pWorld->GetCutsceneMgr()->CreateCutscene("Vigil"));
  g_pMisuseLog = &m_Log;
  g_pMisuseHolder = m_spHolder;
  g_MisuseFaults.clear();
  g_MisuseCalls = 0;
  script::RegisterFunctions(State(), kSweep);
  RunLua("MisuseSweep()", true);
  EXPECT_EQ(g_MisuseFaults, "");
  int const inStep = g_MisuseCalls;
  EXPECT_GT(inStep, 100);
  RunLua("MisuseSweep()", false);
  EXPECT_EQ(g_MisuseFaults, "");
  EXPECT_GT(g_MisuseCalls, inStep);
  EXPECT_EQ(ScriptErrors(), "");
  g_pMisuseLog = nullptr;
  g_pMisuseHolder = nullptr;
}

}  // namespace
}  // namespace gamescriptbindingtest
