// cl_Measure: definition, scripts, aliases, unique identifiers and the savegame record. The road
// through the states (Start, the end of each script, Stop) is in MeasureRun.cpp.
#include "playcore/Measure.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/KeptNodeLookup.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/SimCommands.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/Table.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

// The registry files measures under the core node: a kind test against the simulated object
// through the registry is false, as older savegames and tools expect.
YARVO_IMPLEMENT_CLASS(cl_Measure, kernel::cl_CoreNode, 13)

kernel::cl_String const cl_Measure::m_DefaultScript("Measures/ms_Default.lua");
std::multimap<int, cl_Measure::st_MeasureTargetEntry> cl_Measure::m_MeasureTargets;
kernel::cl_PropertyID const* cl_Measure::ms_pNotifyAfterCommand =
    kernel::cl_PropertyIDFactory::Intern("NotifyAfterCommand");
char const* const cl_Measure::ms_pUniqueIDProperty = "MeasureUniqueID";
int32_t cl_Measure::ms_MeasureID = 1;

namespace {

constexpr char const* kScriptFolder = "Measures/";
constexpr char const* kWaitForGUI = "WaitForGUI";
constexpr char const* kOnDeath = "OnDeath";
constexpr int kItemType = 12;
constexpr int kMaxCaption = 128;

void ReplaceBackslashes(std::string& text) { std::replace(text.begin(), text.end(), '\\', '/'); }

// A text column of the record; null for a missing column or an empty cell.
char const* MeasureText(services::cl_Record& record, char const* column) {
  return record.GetString(column);
}

// Every new measure asks for both; the answers are kept while the tree around them stays.
cl_SimWorld* RegisteredWorld() {
  static kernel::cl_KeptNodeLookup world("\\World");
  return yarvo::DynamicCast<cl_SimWorld>(world.Find());
}

cl_FilterManager* RegisteredFilterManager() {
  static kernel::cl_KeptNodeLookup manager("\\FilterManager");
  return yarvo::DynamicCast<cl_FilterManager>(manager.Find());
}

bool IsStandardFunction(char const* name) {
  return kernel::EqualsNoCase(name, "Init") || kernel::EqualsNoCase(name, "Run") ||
         kernel::EqualsNoCase(name, "CleanUp");
}

bool ContainsNoCase(char const* text, char const* part) {
  std::string const haystack = kernel::LowerAscii(text ? text : "");
  return haystack.find(kernel::LowerAscii(part)) != std::string::npos;
}

}  // namespace

cl_Measure::cl_Measure()
    : m_UniqueID(TakeNextUniqueID()),
      m_spDataHolder(new cl_AliasDataHolder()),
      m_WaitMessage(kWaitForGUI),
      m_pFilterManager(RegisteredFilterManager()) {}

cl_Measure::~cl_Measure() = default;

// ---- unique identifiers

namespace {

// The identifier after `id`; a damaged savegame's largest one stays where it is instead of
// overflowing.
int32_t After(int32_t id) { return id < std::numeric_limits<int32_t>::max() ? id + 1 : id; }

// The properties a measure reads and sets at each start, interned once rather than by name at
// every call.
kernel::cl_PropertyID const* UniqueIDProperty() {
  static kernel::cl_PropertyID const* const id =
      kernel::cl_PropertyIDFactory::Intern(cl_Measure::ms_pUniqueIDProperty);
  return id;
}

kernel::cl_PropertyID const* BaseXPProperty() {
  static kernel::cl_PropertyID const* const id = kernel::cl_PropertyIDFactory::Intern("BaseXP");
  return id;
}

kernel::cl_PropertyID const* HostIDProperty() {
  static kernel::cl_PropertyID const* const id = kernel::cl_PropertyIDFactory::Intern("HostID");
  return id;
}

}  // namespace

int cl_Measure::TakeNextUniqueID() {
  if (cl_SimWorld* world = RegisteredWorld()) {
    int last = 1;
    world->GetValueInt(UniqueIDProperty(), last);
    int const next = After(std::max(last, 1));
    world->SetValueIntInPlace(UniqueIDProperty(), next);
    return next;
  }
  ms_MeasureID = After(ms_MeasureID);
  return ms_MeasureID;
}

void cl_Measure::RaiseUniqueID(int id, cl_SimWorld* world) {
  ms_MeasureID = std::max(ms_MeasureID, After(id));
  if (!world) return;
  // The world's counter holds the last identifier handed out, and a world never saved holds
  // no more than its measures' largest: raising it past that would make a loaded world hand
  // out other identifiers than the world never saved.
  int last = 1;
  world->GetValueInt(UniqueIDProperty(), last);
  if (last < id) world->SetValueInt(UniqueIDProperty(), id);
}

void cl_Measure::ResetCountersForTest() { ms_MeasureID = 1; }

// ---- initialisation

void cl_Measure::CreateScriptName(services::cl_Record* record, kernel::cl_String& out) {
  if (!record) return;
  std::string name = kScriptFolder;
  if (char const* script = MeasureText(*record, "script")) name += script;
  ReplaceBackslashes(name);
  out = name.c_str();
}

namespace {

// The caption's label key: an item's is its name less the three-letter prefix ("It_"); a shorter
// name has no key rather than a read past its end.
void MakeCaption(kernel::cl_String const& measureName, int type, kernel::cl_String& out) {
  char const* name = measureName.GetBuffer() ? measureName.GetBuffer() : "";
  size_t const length = std::char_traits<char>::length(name);
  char caption[kMaxCaption + 1] = {};
  if (type == kItemType) {
    std::snprintf(caption, sizeof caption, "@L_ITEM_%s_NAME_+0", length >= 3 ? name + 3 : "");
  } else {
    std::snprintf(caption, sizeof caption, "@L_MEASURE_%s_NAME_+0", name);
  }
  out = caption;
}

// What a measure takes from its row of "Measures". Texts point into the table.
struct st_RowDefinition {
  kernel::cl_String m_ScriptName;
  kernel::cl_String m_ClassScriptName;
  char const* m_pName = nullptr;  // null for an empty cell: the measure keeps its name
  char const* m_pIcon = nullptr;
  kernel::cl_String m_Caption;  // of m_pName, when there is one
  int m_InterruptValue = 0;
  int m_EntryID = 0;
  int m_Runtype = 0;
  int m_Type = 0;
  int m_BaseXP = 0;
  bool m_bNoTargetAttach = false;
};
// The strings of a definition, each an object with an ID of its own.
constexpr int kRowStrings = 3;

void ReadRow(services::cl_Record& record, st_RowDefinition& row) {
  cl_Measure::CreateScriptName(&record, row.m_ScriptName);
  std::string classScript = kScriptFolder;
  if (char const* text = MeasureText(record, "classscript")) {
    if (std::char_traits<char>::length(text) < 2) {
      classScript.clear();
    } else {
      classScript += text;
      ReplaceBackslashes(classScript);
    }
  }
  row.m_ClassScriptName = classScript.c_str();
  row.m_pName = MeasureText(record, "name");
  row.m_InterruptValue = record.GetInt("interruptvalue");
  row.m_EntryID = record.GetInt("id");
  row.m_pIcon = MeasureText(record, "icon_path");
  row.m_Runtype = record.GetInt("runtype");
  row.m_Type = record.GetInt("type");
  row.m_BaseXP = record.GetInt("basexp");
  row.m_bNoTargetAttach = record.GetInt("notargetattach") == 1;
  if (row.m_pName) MakeCaption(kernel::cl_String(row.m_pName), row.m_Type, row.m_Caption);
}

// The rows of "Measures" as read once. Every idle character makes a measure from its row each
// game minute, and the row reads the same every time: a database imports once and its imported
// tables never change while they live. So the rows of the database's imported "Measures" are
// kept while that table lives and is the one the database gives; a database made anew (the data
// pack loaded again) gives another table, and what was kept is dropped. A run-time table may
// change any cell and is read every time, as is a row of any other table.
class cl_RowDefinitions {
 public:
  // The database's "Measures"; the same imported table as last time without asking by name.
  services::cl_Table* Table(services::cl_Database* database) {
    if (!database) return nullptr;
    if (services::cl_Table* kept = m_wpTable.Get(); kept && m_wpDatabase.Get() == database)
      return kept;
    services::cl_Table* table = database->GetTable("Measures");
    if (table != m_wpTable.Get() || !table) {
      m_Rows.clear();
      m_wpTable = table && !table->IsRuntime() ? table : nullptr;
    }
    m_wpDatabase = m_wpTable.Get() ? database : nullptr;
    return table;
  }

  // Whether the record is a row of the table followed, whose definition Get keeps.
  bool Keeps(services::cl_Record& record) const {
    services::cl_Table const* table = m_wpTable.Get();
    return table && table->GetRecord(record.GetID()) == &record;
  }

  // The record's definition: kept when it is a row of the table followed, else read into
  // `scratch` (null only when Keeps said so).
  st_RowDefinition const& Get(services::cl_Record& record, st_RowDefinition* scratch) {
    services::cl_Table const* table = m_wpTable.Get();
    if (!table) {
      m_Rows.clear();  // the table followed has gone
    } else if (table->GetRecord(record.GetID()) == &record) {
      auto [it, added] = m_Rows.try_emplace(record.GetID());
      if (added) ReadRow(record, it->second);
      return it->second;
    }
    ReadRow(record, *scratch);
    return *scratch;
  }

 private:
  cl_WeakPointer<services::cl_Database> m_wpDatabase;
  cl_WeakPointer<services::cl_Table> m_wpTable;
  std::map<int, st_RowDefinition> m_Rows;
};

// Made once and never destroyed: measures may be made until the process ends.
cl_RowDefinitions& Rows() {
  static cl_RowDefinitions* const rows = new cl_RowDefinitions();
  return *rows;
}

}  // namespace

namespace {

// "Measures/" alone is the class script name of a row without one: a folder, no file.
bool IsScriptFile(kernel::cl_String const& file) {
  return !file.IsEmpty() && file.GetBuffer()[file.GetLength() - 1] != '/';
}

}  // namespace

bool cl_Measure::FunctionExists(kernel::cl_String const& file, char const* function) const {
  if (!IsScriptFile(file)) return false;
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  return scripts && scripts->FunctionExists(file.GetBuffer(), function);
}

bool cl_Measure::Init(services::cl_Record* record) {
  if (!record) return false;
  // A kept row needs no scratch: its three strings are not made, but the object IDs they took
  // are, so that every object made after them carries the ID it carried before.
  cl_RowDefinitions& rows = Rows();
  std::optional<st_RowDefinition> scratch;
  if (rows.Keeps(*record)) {
    for (int i = 0; i < kRowStrings; ++i) cl_Root::CreateOID();
  } else {
    scratch.emplace();
  }
  st_RowDefinition const& row = rows.Get(*record, scratch ? &*scratch : nullptr);
  m_ScriptName = row.m_ScriptName;
  m_ClassScriptName = row.m_ClassScriptName;
  if (row.m_pName) m_MeasureName = row.m_pName;
  m_InterruptValue = row.m_InterruptValue;
  m_EntryID = row.m_EntryID;
  if (row.m_pIcon) m_IconPath = row.m_pIcon;
  m_Runtype = row.m_Runtype;
  m_Type = row.m_Type;
  if (m_spDataHolder)
    m_spDataHolder->SetValueFloat(BaseXPProperty(), static_cast<float>(row.m_BaseXP));
  m_State = EN_MEASURE_STATE_READY;
  m_bNoTargetAttach = row.m_bNoTargetAttach;
  // A row without a name keeps the name the measure had, and the caption follows that name.
  if (row.m_pName) {
    m_Caption = row.m_Caption;
  } else {
    MakeCaption(m_MeasureName, m_Type, m_Caption);
  }

  // Whether the scripts have a function is asked every time: any script may define one. Without
  // a class script the three questions go to one chunk, asked in one step once it is loaded.
  static char const* const kStandardFunctions[] = {"Init", "Run", "CleanUp"};
  bool own[3] = {};
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  if (!IsScriptFile(m_ClassScriptName) && IsScriptFile(m_ScriptName) && scripts &&
      scripts->FunctionsExistInKnownChunk(m_ScriptName.GetBuffer(), kStandardFunctions, 3, own)) {
    m_bHasInit = own[0];
    m_bHasRun = own[1];
    m_bHasCleanUp = own[2];
  } else {
    m_bHasInit = FunctionExists(m_ScriptName, "Init") || FunctionExists(m_ClassScriptName, "Init");
    m_bHasRun = FunctionExists(m_ScriptName, "Run") || FunctionExists(m_ClassScriptName, "Run");
    m_bHasCleanUp =
        FunctionExists(m_ScriptName, "CleanUp") || FunctionExists(m_ClassScriptName, "CleanUp");
  }
  SetName(m_MeasureName.GetBuffer() ? m_MeasureName.GetBuffer() : "");
  return true;
}

bool cl_Measure::Init(char const* script, char const* classScript, int interruptValue) {
  m_EntryID = -1;
  m_ScriptName = script ? script : "";
  m_ClassScriptName = classScript ? classScript : "";
  m_MeasureName = (std::string(kScriptFolder) + (script ? script : "")).c_str();
  SetValueString("Caption", "Ingame");
  m_Runtype = 0;
  m_InterruptValue = interruptValue;
  m_State = EN_MEASURE_STATE_READY;
  kernel::cl_String const file = (std::string(kScriptFolder) + (script ? script : "")).c_str();
  kernel::cl_String const classFile =
      (std::string(kScriptFolder) + (classScript ? classScript : "")).c_str();
  m_bHasInit = FunctionExists(file, "Init") || FunctionExists(classFile, "Init");
  m_bHasRun = FunctionExists(file, "Run") || FunctionExists(classFile, "Run");
  m_bHasCleanUp = FunctionExists(file, "CleanUp") || FunctionExists(classFile, "CleanUp");
  SetName(m_MeasureName.GetBuffer());
  return m_bHasInit || m_bHasRun || m_bHasCleanUp;
}

bool cl_Measure::InitSmall(char const* script, char const* name, int interruptValue) {
  std::string file = kScriptFolder;
  if (script) file += script;
  ReplaceBackslashes(file);
  m_ScriptName = file.c_str();
  if (name) m_MeasureName = name;
  m_InterruptValue = interruptValue;
  m_EntryID = -1;
  m_Runtype = 1;
  m_Type = 0;
  m_State = EN_MEASURE_STATE_READY;
  m_bHasRun = FunctionExists(m_ScriptName, "Run");
  m_bHasCleanUp = FunctionExists(m_ScriptName, "CleanUp");
  SetName(m_MeasureName.GetBuffer() ? m_MeasureName.GetBuffer() : "");
  return m_bHasRun || m_bHasCleanUp;
}

bool cl_Measure::Init(char const* measureName) {
  int const id = lookup::measure::Name2ID(measureName);
  if (id == -1) return false;
  return InitByDatabaseID(id);
}

bool cl_Measure::InitByDatabaseID(int id) {
  services::cl_Table* table = Rows().Table(services::cl_Database::GetInstance());
  services::cl_Record* record = table ? table->GetRecord(id) : nullptr;
  if (!record) return false;
  return Init(record);
}

// ---- scripts

kernel::cl_String const* cl_Measure::FindScript(char const*& function) const {
  char const* const name = function ? function : "";
  if (IsStandardFunction(name)) {
    bool const has = kernel::EqualsNoCase(name, "Init")  ? m_bHasInit
                     : kernel::EqualsNoCase(name, "Run") ? m_bHasRun
                                                         : m_bHasCleanUp;
    if (!has) return &m_DefaultScript;
  }
  kernel::cl_String const* const candidates[] = {&m_ScriptName, &m_ClassScriptName,
                                                 &m_DefaultScript};
  for (kernel::cl_String const* candidate : candidates) {
    if (FunctionExists(*candidate, name)) return candidate;
  }
  if (ContainsNoCase(name, "OnDeath")) {
    function = kOnDeath;
    return &m_DefaultScript;
  }
  return nullptr;
}

bool cl_Measure::BuildFunctionName(i_SimEvent& exception, kernel::cl_String& out) {
  auto* measureException = yarvo::DynamicCast<cl_MeasureException>(&exception);
  if (!measureException) return false;
  out = (std::string("On") + measureException->GetType()).c_str();
  return true;
}

void cl_Measure::ClearRuntimeData() {
  if (!m_spInitDataHolder) return;
  // The running scripts' contexts point at the current holder without holding it: it is refilled
  // in place, not replaced, so none of them is left with a freed one.
  if (m_spDataHolder)
    m_spDataHolder->Refill(*m_spInitDataHolder);
  else
    m_spDataHolder = m_spInitDataHolder->Clone();
}

bool cl_Measure::GetReturnValue(services::cl_Variant& out) const {
  if (!m_bHasReturnValue) return false;
  out = m_ReturnValue;
  return true;
}

void cl_Measure::TakeReturnValue(shellkit::cl_LuaScript& script) {
  services::cl_Variant value;
  if (!script.GetReturnValue(value)) return;
  m_ReturnValue = value;
  m_bHasReturnValue = true;
}

bool cl_Measure::RemoveScript(t_ScriptList& list, shellkit::cl_LuaScript* script) {
  auto it = std::find_if(list.begin(), list.end(),
                         [script](auto const& held) { return held.Get() == script; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void cl_Measure::StopScripts() {
  // Copies: stopping a script may reach back into this measure.
  t_ScriptList const running = m_RunningScripts;
  for (auto const& script : running) {
    if (script) script->Stop();
  }
  t_ScriptList const waiting = m_WaitingScripts;
  for (auto const& script : waiting) {
    if (script) script->Stop();
  }
}

bool cl_Measure::Kill() {
  StopScripts();
  return true;
}

bool cl_Measure::ProcessCommand(cl_SimCommand& command) {
  (void)command;
  return true;
}

// ---- events

void cl_Measure::NotifyAnimationEnd(char const* name) {
  if (!name) return;
  std::string const message = std::string("WaitForAnimation") + name;
  for (auto it = m_WaitingScripts.begin(); it != m_WaitingScripts.end(); ++it) {
    if (*it && (*it)->SignalMessage(message.c_str())) {
      m_WaitingScripts.erase(it);
      return;
    }
  }
}

// ---- init callbacks

void cl_Measure::TakeInitCallbacks(cl_SimCreateMeasureCommand const& command) {
  int taken = 0;
  for (auto const& callback : command.GetInitCallbackVector()) {
    if (taken == ms_MaxInitCallbacks) break;
    if (!callback) continue;
    AddInitCallback(callback, command.GetSenderPeer());
    ++taken;
  }
}

void cl_Measure::AddInitCallback(cl_MeasureInitCallback* callback, int peer) {
  if (!callback || static_cast<int>(m_InitCallbacks.size()) >= ms_MaxInitCallbacks) return;
  callback->SetMeasure(this);
  callback->SetPeer(peer);
  m_InitCallbacks.emplace_back(callback);
}

bool cl_Measure::RequestPanel(char const* alias, char const* kind, char const* parameter) {
  bool all = true;
  auto const callbacks = m_InitCallbacks;
  for (auto const& callback : callbacks) {
    if (callback && !callback->OnPanelRequest(alias, kind, parameter)) all = false;
  }
  return all;
}

bool cl_Measure::RequestSelection(char const* alias, char const* kind, char const* filter) {
  bool all = true;
  auto const callbacks = m_InitCallbacks;
  for (auto const& callback : callbacks) {
    if (callback && !callback->OnSelectionRequest(alias, kind, filter)) all = false;
  }
  return all;
}

// ---- aliases and data

void cl_Measure::AddAlias(char const* name, kernel::cl_Serializeable* object) {
  if (m_spDataHolder) m_spDataHolder->AddAlias(name, object, false);
}
void cl_Measure::AddAliasByNode(char const* name, kernel::cl_CoreNode* node) {
  if (m_spDataHolder) m_spDataHolder->AddAliasByNode(name, node);
}
kernel::cl_Serializeable* cl_Measure::GetAlias(char const* name) {
  return m_spDataHolder ? m_spDataHolder->GetAlias(name) : nullptr;
}
bool cl_Measure::ChangeAlias(char const* oldName, char const* newName) {
  return m_spDataHolder && m_spDataHolder->ChangeAlias(oldName, newName);
}
char const* cl_Measure::FindAlias(kernel::cl_CoreNode& node) {
  return m_spDataHolder ? m_spDataHolder->FindAliasByObject(node) : nullptr;
}
bool cl_Measure::RemoveAlias(char const* name) {
  if (!name) return false;
  if (m_spDataHolder) m_spDataHolder->RemoveAlias(name);
  if (m_spInitDataHolder) m_spInitDataHolder->RemoveAlias(name);
  return true;
}
void cl_Measure::SetDataString(char const* name, char const* value) {
  if (m_spDataHolder) m_spDataHolder->SetDataString(name, value);
}
void cl_Measure::SetDataFloat(char const* name, float value) {
  if (m_spDataHolder) m_spDataHolder->SetDataFloat(name, value);
}
char const* cl_Measure::GetDataString(char const* name) {
  return m_spDataHolder ? m_spDataHolder->GetDataString(name) : nullptr;
}
bool cl_Measure::GetDataString(char const* name, kernel::cl_String& value) {
  return m_spDataHolder && m_spDataHolder->GetDataString(name, value);
}
float cl_Measure::GetDataFloat(char const* name) {
  return m_spDataHolder ? m_spDataHolder->GetDataFloat(name) : 0.0f;
}
bool cl_Measure::GetDataFloat(char const* name, float& value) {
  return m_spDataHolder && m_spDataHolder->GetDataFloat(name, value);
}

// ---- accessors

void cl_Measure::SetDataHolder(cl_AliasDataHolder* holder) { m_spDataHolder = holder; }
void cl_Measure::SetInitDataHolder(cl_AliasDataHolder* holder) { m_spInitDataHolder = holder; }
void cl_Measure::SetMessage(kernel::cl_UnicodeString const* message) {
  if (message) m_Message = *message;
}
void cl_Measure::SetHostID(int id) { SetValueInt(HostIDProperty(), id); }
int cl_Measure::GetHostID() const {
  int id = -1;
  return GetValueInt(HostIDProperty(), id) ? id : -1;
}
kernel::cl_String cl_Measure::GetDBName() const {
  kernel::cl_String name;
  GetValueString("DBName", name);
  return name;
}

}  // namespace yarvo::playcore
