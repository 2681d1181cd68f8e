// The frame of the game's script functions. Each sub-binding is one table of rows (the global
// name, where the function may run, its arguments, its failure value and its body) registered
// behind one generic wrapper. The wrapper opens the call context, keeps world-changing functions
// to the simulation step, checks the argument count and every mandatory argument, resolves alias
// arguments to their objects (narrowed to their role, never one that has left the world) and, on
// any fault, logs one line that starts with the function's name and pushes the row's failure
// value. A script is never stopped by a misused function and never sees a Lua error. Bodies see
// checked arguments only: they read them from the call object and push their results through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/RootRef.h"

struct lua_State;

namespace yarvo::kernel {
class cl_Serializeable;
}
namespace yarvo::shellkit {
class cl_LuaScript;
}
namespace yarvo::playcore {
class cl_AliasDataHolder;
class cl_Measure;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}

namespace yarvo::orvelgameobjects::script {

// Where a function may run. Scripts run in lockstep on every peer, so a function that changes
// simulated state may only run where every peer runs it alike.
enum en_Run : uint8_t {
  EN_RUN_READER = 0,  // reads the world: anywhere
  EN_RUN_WORLD = 1,   // changes the world: inside the simulation step or a new world's set-up
  EN_RUN_LOCAL = 2,   // local presentation: anywhere, touches no simulated state
};

// An alias role: the name shown for it and the narrowing of the aliased object to what the
// function needs (null when the object does not fit, which the wrapper does not report).
struct st_AliasRole {
  char const* m_Name;
  cl_RootRef* (*m_Narrow)(cl_RootRef* object);
};

// The role function of a role that takes objects of class T (and classes derived from it).
template <class T>
cl_RootRef* NarrowTo(cl_RootRef* object) {
  return yarvo::DynamicCast<T>(object);
}

// The roles every topic shares. Office narrows a sim to the office it holds.
extern st_AliasRole const kObject;         // cl_OrvelObject: any game object
extern st_AliasRole const kSimObject;      // cl_SimObject
extern st_AliasRole const kMeasureObject;  // cl_MeasureSimObject
extern st_AliasRole const kNode;           // cl_CoreNode
extern st_AliasRole const kSim;
extern st_AliasRole const kDynasty;
extern st_AliasRole const kBuilding;
extern st_AliasRole const kSettlement;
extern st_AliasRole const kCart;
extern st_AliasRole const kShip;
extern st_AliasRole const kOffice;
// Roles of the building, item and movement topics.
extern st_AliasRole const kRoom;      // cl_Room
extern st_AliasRole const kPosition;  // playcore::cl_Position
extern st_AliasRole const kMover;     // cl_MovingSimObject
extern st_AliasRole const kMarket;    // cl_Market

// A kind of argument given as a number or as a name: names go through the lookup; an unknown
// name is reported with the text (which holds one %s; null: no report) and reads as -1.
struct st_NameKind {
  char const* m_Name;
  int (*m_Lookup)(char const* name);
  char const* m_Unknown;
};

extern st_NameKind const kMeasureName;  // the measure table, "invalid measure found (%s)."
extern st_NameKind const kSkillName;    // the skills, "invalid skill found (%s)."
extern st_NameKind const kImpactName;   // the impacts, "invalid impact found (%s)."
extern st_NameKind const kUpgradeName;  // building upgrades, no report
extern st_NameKind const kItemName;     // the items, "invalid item found (%s)."

enum en_ArgKind : uint8_t {
  EN_ARG_END = 0,  // ends the list
  EN_ARG_ALIAS,    // a name of the script's alias holder ("" is the context object)
  EN_ARG_STRING,   // a string or a number (as its text)
  EN_ARG_INT,      // a number or a numeric string, truncated toward zero
  EN_ARG_FLOAT,
  EN_ARG_NUMBER,
  EN_ARG_BOOL,   // a Lua boolean only
  EN_ARG_NAME,   // a number, or a name through its name kind
  EN_ARG_ANY,    // any value, nil included; the body reads it from the stack
  EN_ARG_REST,   // "args ...": every value from here on; last in the list
  EN_ARG_PAIRS,  // key/value pairs from here on; last in the list
};

struct st_Arg {
  en_ArgKind m_Kind = EN_ARG_END;
  bool m_bOptional = false;
  st_AliasRole const* m_pRole = nullptr;     // EN_ARG_ALIAS
  st_NameKind const* m_pNameKind = nullptr;  // EN_ARG_NAME
};

constexpr st_Arg Alias(st_AliasRole const& role) { return {EN_ARG_ALIAS, false, &role, nullptr}; }
constexpr st_Arg OptAlias(st_AliasRole const& role) { return {EN_ARG_ALIAS, true, &role, nullptr}; }
constexpr st_Arg Name(st_NameKind const& kind) { return {EN_ARG_NAME, false, nullptr, &kind}; }
constexpr st_Arg OptName(st_NameKind const& kind) { return {EN_ARG_NAME, true, nullptr, &kind}; }
inline constexpr st_Arg kString{EN_ARG_STRING};
inline constexpr st_Arg kInt{EN_ARG_INT};
inline constexpr st_Arg kFloat{EN_ARG_FLOAT};
inline constexpr st_Arg kNumber{EN_ARG_NUMBER};
inline constexpr st_Arg kBool{EN_ARG_BOOL};
inline constexpr st_Arg kAny{EN_ARG_ANY};
inline constexpr st_Arg kOptString{EN_ARG_STRING, true};
inline constexpr st_Arg kOptInt{EN_ARG_INT, true};
inline constexpr st_Arg kOptFloat{EN_ARG_FLOAT, true};
inline constexpr st_Arg kOptNumber{EN_ARG_NUMBER, true};
inline constexpr st_Arg kOptBool{EN_ARG_BOOL, true};
inline constexpr st_Arg kOptAny{EN_ARG_ANY, true};
inline constexpr st_Arg kRest{EN_ARG_REST, true};
inline constexpr st_Arg kPairs{EN_ARG_PAIRS, true};

// A value a function pushes when it fails.
enum en_ValueKind : uint8_t {
  EN_VALUE_NONE = 0,  // ends the list
  EN_VALUE_NIL,
  EN_VALUE_BOOL,
  EN_VALUE_NUMBER,
  EN_VALUE_STRING,
};

struct st_Value {
  en_ValueKind m_Kind = EN_VALUE_NONE;
  double m_Number = 0.0;  // EN_VALUE_BOOL: 0 false, else true
  char const* m_Text = nullptr;
};

inline constexpr st_Value kFalse{EN_VALUE_BOOL, 0.0};
inline constexpr st_Value kTrue{EN_VALUE_BOOL, 1.0};
inline constexpr st_Value kNil{EN_VALUE_NIL};
constexpr st_Value Number(double value) { return {EN_VALUE_NUMBER, value}; }
constexpr st_Value Text(char const* value) { return {EN_VALUE_STRING, 0.0, value}; }

inline constexpr int kMaxFailureValues = 3;
// The failure value of a row, pushed in order; empty: the function pushes nothing.
struct st_Failure {
  st_Value m_Values[kMaxFailureValues];
};

// Arguments a row may list (a rest or pairs argument counts as one).
inline constexpr int kMaxArgs = 12;

// The longest alias name a script may give (an alias holder's names are saved with it).
inline constexpr std::size_t kMaxAliasName = 128;

class cl_Call;

// One script function.
struct st_Function {
  char const* m_Name;
  en_Run m_Run;
  st_Arg m_Args[kMaxArgs];
  st_Failure m_Failure;
  void (*m_Body)(cl_Call& call);
};

// One call as its body sees it: arguments counted from 1, checked against the row, aliases
// resolved; results pushed in order.
class cl_Call {
 public:
  cl_Call(lua_State* state, st_Function const& row) : m_pState(state), m_Row(row) {}
  cl_Call(cl_Call const&) = delete;
  cl_Call& operator=(cl_Call const&) = delete;

  lua_State* GetState() const { return m_pState; }
  st_Function const& GetRow() const { return m_Row; }
  // Values the script passed, trailing nils included.
  int GetArgCount() const;
  // The argument was passed and is not nil.
  bool Has(int index) const;

  // An alias argument's object, narrowed to its row's role and then to T; null for an optional
  // alias that names nothing.
  template <class T>
  T* Get(int index) const {
    return yarvo::DynamicCast<T>(GetObject(index));
  }
  cl_RootRef* GetObject(int index) const;
  // The value, or `def` for an optional argument that is missing or of another type.
  int GetInt(int index, int def = 0) const;
  float GetFloat(int index, float def = 0.0f) const;
  double GetNumber(int index, double def = 0.0) const;
  bool GetBool(int index, bool def = false) const;
  char const* GetString(int index, char const* def = "") const;
  // A name argument's identifier: the number given, or the lookup's answer (-1 unknown or missing).
  int GetID(int index) const;

  // The call context: the running script, the object it acts for, its alias holder and measure.
  shellkit::cl_LuaScript* GetScript() const;
  cl_RootRef* GetContextObject() const;
  playcore::cl_AliasDataHolder* GetDataHolder() const;
  playcore::cl_Measure* GetMeasure() const;
  // The world of the context object when it is a game object or the world, else "\World".
  cl_OrvelWorld* GetWorld() const;

  void PushBool(bool value);
  void PushNumber(double value);
  void PushString(char const* value);  // "" for null
  void PushNil();
  // Whether a script may name an alias so: a name longer than kMaxAliasName is refused with one
  // report, and the call then answers its failure value whatever its body pushes.
  bool AcceptAliasName(char const* name);
  // Argument `nameIndex` as an alias name; null when it is missing or refused.
  char const* GetAliasName(int nameIndex);
  // Adds the object to the script's alias holder under the name that argument `nameIndex` gives;
  // false, with the alias as it was, when there is no object, no holder or no accepted name.
  bool StoreAlias(int nameIndex, kernel::cl_Serializeable* object);
  // StoreAlias, then pushes whether it stored the object.
  bool HandBack(int nameIndex, kernel::cl_Serializeable* object);
  // Pushes the row's failure value.
  void PushFailure();
  // Reports a fault of this call: one line, the function's name first.
  void Report(char const* format, ...) __attribute__((format(printf, 2, 3)));

  // Ends the script's turn with the yield code and argument (0 stop, 1 sleep seconds, 2 wait for
  // the message named) when the script can be suspended here: a scheduled script calling the
  // function straight from its own coroutine. False when it cannot: the body returns normally.
  bool Yield(double code, double argument);
  bool Yield(double code, char const* message);

  int GetResultCount() const { return m_Results; }
  bool IsYielding() const { return m_bYield; }
  bool IsNameRefused() const { return m_bNameRefused; }

 private:
  friend int CallFunction(lua_State* state);

  lua_State* m_pState;
  st_Function const& m_Row;
  int m_Top = 0;
  int m_Results = 0;
  bool m_bYield = false;
  bool m_bNameRefused = false;
  cl_RootRef* m_apObjects[kMaxArgs + 1] = {};
  int m_aIDs[kMaxArgs + 1] = {};
};

// Sets each function as a global of the state, in table order, behind the generic wrapper; a
// name set twice keeps the later function. The table must have static storage.
void RegisterFunctions(lua_State* state, std::span<st_Function const> functions);

// Whether world-changing functions may run now: inside the simulation step, or while a new
// world's set-up runs on the peer making it.
bool MayChangeWorld();

// Whether the running script can be suspended by a function called now on `state`.
bool CanYield(lua_State* state);

}  // namespace yarvo::orvelgameobjects::script
