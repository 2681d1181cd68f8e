// The script state's "math" library and its `^` operator. Scripts run inside lockstep frames on
// every peer, so every function gives the same bits everywhere: the elementary functions come
// from services' dm:: (the C library's differ in the last bit between CPUs), the rest are exact
// IEEE operations. Random numbers come from the world's generator inside the simulation (one
// draw per call, logged in the sync log like every world draw) and from the presentation
// generator outside it, with the formulas of Lua's own library over its 15-bit range.
#include <climits>
#include <cstdint>

#include "script/LuaInternal.h"
#include "services/MathsDeterministic.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::shellkit {

namespace dm = services::dm;

namespace {

// The sync log's entry type of a random draw (the world's draws use the same).
constexpr int kSyncLogRandom = 1;

double Arg(lua_State* state, int index) { return luaL_checknumber(state, index); }

int Push(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}

int Abs(lua_State* s) { return Push(s, __builtin_fabs(Arg(s, 1))); }
int Sin(lua_State* s) { return Push(s, dm::Sin(Arg(s, 1))); }
int Cos(lua_State* s) { return Push(s, dm::Cos(Arg(s, 1))); }
int Tan(lua_State* s) { return Push(s, dm::Tan(Arg(s, 1))); }
int ASin(lua_State* s) { return Push(s, dm::ASin(Arg(s, 1))); }
int ACos(lua_State* s) { return Push(s, dm::ACos(Arg(s, 1))); }
int ATan(lua_State* s) { return Push(s, dm::ATan(Arg(s, 1))); }
int ATan2(lua_State* s) { return Push(s, dm::ATan2(Arg(s, 1), Arg(s, 2))); }
int Exp(lua_State* s) { return Push(s, dm::Exp(Arg(s, 1))); }
int Log(lua_State* s) { return Push(s, dm::Log(Arg(s, 1))); }
int Log10(lua_State* s) { return Push(s, dm::Log(Arg(s, 1)) / dm::Log(10.0)); }
int Pow(lua_State* s) { return Push(s, dm::Pow(Arg(s, 1), Arg(s, 2))); }
int Fmod(lua_State* s) { return Push(s, dm::Fmod(Arg(s, 1), Arg(s, 2))); }

// The hyperbolic functions from dm::Exp; past |x| = 22 tanh is ±1 in double precision.
int SinH(lua_State* s) {
  double const x = Arg(s, 1);
  return Push(s, (dm::Exp(x) - dm::Exp(-x)) / 2);
}
int CosH(lua_State* s) {
  double const x = Arg(s, 1);
  return Push(s, (dm::Exp(x) + dm::Exp(-x)) / 2);
}
int TanH(lua_State* s) {
  double const x = Arg(s, 1);
  if (x > 22) return Push(s, 1);
  if (x < -22) return Push(s, -1);
  double const a = dm::Exp(x);
  double const b = dm::Exp(-x);
  return Push(s, (a - b) / (a + b));
}

int Floor(lua_State* s) { return Push(s, __builtin_floor(Arg(s, 1))); }
int Ceil(lua_State* s) { return Push(s, __builtin_ceil(Arg(s, 1))); }
int Sqrt(lua_State* s) { return Push(s, __builtin_sqrt(Arg(s, 1))); }
int Deg(lua_State* s) { return Push(s, Arg(s, 1) * (180.0 / 3.14159265358979323846)); }
int Rad(lua_State* s) { return Push(s, Arg(s, 1) * (3.14159265358979323846 / 180.0)); }

int Modf(lua_State* s) {
  double whole = 0;
  double const fraction = __builtin_modf(Arg(s, 1), &whole);
  lua_pushnumber(s, whole);
  lua_pushnumber(s, fraction);
  return 2;
}

int Frexp(lua_State* s) {
  int exponent = 0;
  lua_pushnumber(s, __builtin_frexp(Arg(s, 1), &exponent));
  lua_pushinteger(s, exponent);
  return 2;
}

int Ldexp(lua_State* s) { return Push(s, __builtin_ldexp(Arg(s, 1), luaL_checkint(s, 2))); }

int Min(lua_State* s) {
  int const n = lua_gettop(s);
  double least = Arg(s, 1);
  for (int i = 2; i <= n; ++i) {
    double const value = Arg(s, i);
    if (value < least) least = value;
  }
  return Push(s, least);
}

int Max(lua_State* s) {
  int const n = lua_gettop(s);
  double most = Arg(s, 1);
  for (int i = 2; i <= n; ++i) {
    double const value = Arg(s, i);
    if (value > most) most = value;
  }
  return Push(s, most);
}

// Writes a simulation draw to the sync log at the script's file and line.
void LogDraw(lua_State* state, int value) {
  services::cl_SyncLogger* logger = services::cl_SyncLogger::GetInstance();
  if (!logger || !logger->IsActive()) return;
  lua_Debug record;
  char const* file = "script";
  int line = 0;
  if (lua_getstack(state, 1, &record) && lua_getinfo(state, "Sl", &record) && record.source) {
    file = record.source;
    line = record.currentline;
  }
  logger->AddLog(kSyncLogRandom, value, file, line);
}

// math.random(), math.random(m), math.random(m, n): a number in [0, 1), an integer in [1, m] or
// in [m, n]; Lua's own argument errors.
int Random(lua_State* s) {
  int const arguments = lua_gettop(s);
  if (arguments > 2) return luaL_error(s, "wrong number of arguments");
  int64_t low = 1;
  int64_t high = 0;
  if (arguments >= 1) {
    high = luaL_checkint(s, arguments);
    if (arguments == 2) low = luaL_checkint(s, 1);
    luaL_argcheck(s, low <= high, arguments, "interval is empty");
    luaL_argcheck(s, high - low < INT_MAX, arguments, "interval is too large");
  }
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(s);
  if (services::cl_Random* world = manager ? manager->GetScriptRandom() : nullptr) {
    if (arguments == 0) {
      uint32_t const raw = world->Next();
      LogDraw(s, static_cast<int>(raw));
      return Push(s, raw * (1.0 / 4294967296.0));
    }
    int const drawn = world->Rand(static_cast<int>(high - low + 1));
    LogDraw(s, drawn);
    return Push(s, static_cast<double>(low + drawn));
  }
  // The presentation generator, as Lua computes it from the C library's rand.
  int constexpr kRandMax = services::cl_LocalRand::ms_RandMax;
  double const r = static_cast<double>(services::cl_LocalRand::Rand() % kRandMax) / kRandMax;
  if (arguments == 0) return Push(s, r);
  return Push(s,
              __builtin_floor(r * static_cast<double>(high - low + 1)) + static_cast<double>(low));
}

// The world's generator is seeded by the world and travels with its savegame: a script cannot
// reseed it (every later world draw would repeat). Outside the simulation it reseeds the
// presentation generator.
int RandomSeed(lua_State* s) {
  int const seed = luaL_checkint(s, 1);
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(s);
  if (!manager || !manager->IsInSimulation())
    services::cl_LocalRand::Srand(static_cast<uint32_t>(seed));
  return 0;
}

lua_Number PowerOperator(lua_Number x, lua_Number y) { return dm::Pow(x, y); }

luaL_Reg const kMathFunctions[] = {
    {"abs", Abs},     {"acos", ACos},    {"asin", ASin},     {"atan2", ATan2},
    {"atan", ATan},   {"ceil", Ceil},    {"cosh", CosH},     {"cos", Cos},
    {"deg", Deg},     {"exp", Exp},      {"floor", Floor},   {"fmod", Fmod},
    {"frexp", Frexp}, {"ldexp", Ldexp},  {"log10", Log10},   {"log", Log},
    {"max", Max},     {"min", Min},      {"mod", Fmod},      {"modf", Modf},
    {"pow", Pow},     {"rad", Rad},      {"random", Random}, {"randomseed", RandomSeed},
    {"sinh", SinH},   {"sin", Sin},      {"sqrt", Sqrt},     {"tanh", TanH},
    {"tan", Tan},     {nullptr, nullptr}};

}  // namespace

void OpenScriptMaths(lua_State* state) {
  luaL_register(state, "math", kMathFunctions);
  lua_pushnumber(state, 3.14159265358979323846);
  lua_setfield(state, -2, "pi");
  lua_pushnumber(state, __builtin_huge_val());
  lua_setfield(state, -2, "huge");
  lua_pop(state, 1);
  lua_orvel_setpow(state, PowerOperator);
}

}  // namespace yarvo::shellkit
