#include "shellkit/LuaScript.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/SerializeStream.h"
#include "script/LuaInternal.h"
#include "services/Log.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::shellkit {

using kernel::cl_SerializeStream;
using kernel::cl_String;
using services::cl_LogSystem;

YARVO_IMPLEMENT_INTERFACE(i_Script, kernel::cl_PropertyHolder, 0)
YARVO_IMPLEMENT_CLASS(cl_LuaScript, i_Script, 4)

namespace {

cl_String const& EmptyText() {
  static cl_String const empty;
  return empty;
}

// Whether the `count` bytes at `a` and `b` are the same. Function names are a few dozen bytes,
// asked for at every script's making and at every measure's questions: eight or four bytes at a
// time inline cost less than the two calls of memcmp the comparison took.
bool SameBytes(char const* a, char const* b, std::size_t count) {
  auto const word = [](char const* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  auto const half = [](char const* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  if (count >= 8) {
    for (std::size_t at = 0; at + 8 < count; at += 8)
      if (word(a + at) != word(b + at)) return false;
    return word(a + count - 8) == word(b + count - 8);
  }
  if (count >= 4) return half(a) == half(b) && half(a + count - 4) == half(b + count - 4);
  for (std::size_t at = 0; at < count; ++at)
    if (a[at] != b[at]) return false;
  return true;
}

// The lockstep checksum logger's switch: on while the synchronised simulation runs.
bool SyncLoggerActive() { return services::cl_SyncLogger::ms_Active; }

// A saved coroutine is bounded by what is left in the stream and by what its 16-bit fields can
// describe of a stack; anything larger is not a record this system wrote.
constexpr int kMaxCoroutineBytes = 64 * 1024 * 1024;

}  // namespace

cl_LuaScript::cl_LuaScript() = default;

// A copy shares nothing it would have to give back: a thread of its own stays with the original.
cl_LuaScript::cl_LuaScript(cl_LuaScript const& other) : i_Script(other) { *this = other; }

cl_LuaScript& cl_LuaScript::operator=(cl_LuaScript const& other) {
  if (this == &other) return *this;
  i_Script::operator=(other);
  if (m_pManager) m_pManager->RemoveScript(*this);
  Unpark();
  m_OwnThread = false;
  m_pLuaState = other.m_OwnThread ? nullptr : other.m_pLuaState;
  m_pUserType = other.m_pUserType;
  m_Result = other.m_Result;
  m_Error = other.m_Error;
  m_Function = other.m_Function;
  m_FunctionRef = 0;
  m_State = other.m_State;
  if (m_State == EN_SCRIPT_STOPPED) TellStopped();
  m_ArgNum = other.m_ArgNum;
  m_spVersion = other.m_spVersion;
  m_pThis = other.m_pThis.Get();
  m_WaitMessage = other.m_WaitMessage;
  m_Sleep = other.GetSleep();
  m_ScheduleType = other.m_ScheduleType;
  m_OrderID = other.m_OrderID;
  m_LoadedCoroutine = other.m_LoadedCoroutine;
  return *this;
}

cl_LuaScript::~cl_LuaScript() {
  m_LoadedCoroutine.clear();
  if (m_pManager) m_pManager->RemoveScript(*this);
}

float cl_LuaScript::GetSleep() const {
  if (!m_pParked) return m_Sleep;
  st_ParkedSleep const& park = *m_pParked;
  uint32_t const passed = park.Passed();
  if (passed == park.m_Frames) return park.m_SleepAtEnd;
  float sleep = m_Sleep;
  for (uint32_t n = passed; n > 0; --n) sleep -= park.m_Seconds;
  return sleep;
}

bool cl_LuaScript::Park(st_ParkedSleep& slot, float seconds, uint32_t maxFrames) {
  Unpark();
  // The same test and subtraction as a frame's visit, made ahead for every frame it would pass.
  float sleep = m_Sleep;
  uint32_t frames = 0;
  while (frames < maxFrames && !(seconds > sleep)) {
    sleep -= seconds;
    ++frames;
  }
  if (frames == 0) return false;
  slot.m_Frames = frames;
  slot.m_Seconds = seconds;
  slot.m_SleepAtEnd = sleep;
  slot.m_Type = m_ScheduleType;
  m_pParked = &slot;
  return true;
}

// The manager takes the entry out of its schedule, back into the frames' walk.
void cl_LuaScript::UnparkNow() {
  m_Sleep = GetSleep();
  st_ParkedSleep& slot = *m_pParked;
  m_pParked = nullptr;
  if (slot.m_pOwner) slot.m_pOwner->Unparked(slot);
}

void cl_LuaScript::TellStoppedNow() {
  t_StopHook const hook = m_StopHook;
  cl_RootRef* const who = m_wpStopWho.Get();
  m_StopHook = nullptr;
  m_wpStopWho = nullptr;
  if (who) hook(*who);
}

bool cl_LuaScript::Stop() {
  Unpark();
  m_State = EN_SCRIPT_STOPPED;
  TellStopped();
  return true;
}

bool cl_LuaScript::GetReturnValue(services::cl_Variant& out) {
  if (m_State != EN_SCRIPT_STOPPED) return false;
  out = m_Result;
  return true;
}

bool cl_LuaScript::SetScheduleType(en_ScheduleType type) {
  Unpark();
  m_ScheduleType = type;
  return true;
}

bool cl_LuaScript::SignalMessage(char const* message) {
  if (m_State != EN_SCRIPT_WAITING) return false;
  if (m_WaitMessage != cl_String(message ? message : "")) return false;
  m_State = EN_SCRIPT_SIGNALED;
  return true;
}

int cl_LuaScript::Sleep(float seconds) {
  if (m_State == EN_SCRIPT_READY) return 0;
  Unpark();
  m_Sleep = seconds;
  m_State = EN_SCRIPT_SLEEPING;
  if (m_ScheduleType == EN_SCHEDULE_PHYSICSFRAME && !SyncLoggerActive())
    cl_LogSystem::GetInstance()->LogError(
        "@script Sleep for PHYSICSFRAME Script called asynchronously");
  return 0;
}

int cl_LuaScript::WaitForMessage(char const* message) {
  if (m_State == EN_SCRIPT_READY) return 0;
  Unpark();
  SetMessage(message);
  m_State = EN_SCRIPT_WAITING;
  return 0;
}

char const* cl_LuaScript::GetWaitMessage() {
  return m_State == EN_SCRIPT_WAITING ? m_WaitMessage.GetBuffer() : nullptr;
}

bool cl_LuaScript::GetRunInfo(char const*& source, char const*& name, unsigned& line) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(m_pLuaState);
  if (m_ScheduleType == EN_SCHEDULE_UNSCHEDULED &&
      (!manager || manager->GetRunningScript() != this))
    return false;
  if (!m_pLuaState) return false;
  lua_Debug info;
  if (!lua_getstack(m_pLuaState, 1, &info) || !lua_getinfo(m_pLuaState, "Sl", &info)) return false;
  source = info.source;
  name = nullptr;
  line = info.currentline < 0 ? 0u : static_cast<unsigned>(info.currentline);
  return true;
}

void cl_LuaScript::SetFunction(cl_String const& name) { SetFunction(name.GetBuffer()); }

// Scripts are started and kept scripts called many times a frame: the name is built in one
// step, and not at all when the script already has it.
void cl_LuaScript::SetFunction(char const* name) {
  std::string_view const prefix = TextOf(m_spVersion ? m_spVersion->m_ShortName : EmptyText());
  std::string_view const function(name ? name : "");
  if (IsFunctionName(TextOf(m_Function), prefix, function)) return;
  std::string full;
  full.reserve(prefix.size() + 1 + function.size());
  full.append(prefix).append(1, '_').append(function);
  m_Function = full.c_str();
  m_FunctionRef = 0;
}

bool cl_LuaScript::IsFunctionName(std::string_view full, std::string_view prefix,
                                  std::string_view function) {
  std::size_t const at = prefix.size();
  return full.size() == at + 1 + function.size() && full[at] == '_' &&
         SameBytes(full.data() + at + 1, function.data(), function.size()) &&
         SameBytes(full.data(), prefix.data(), at);
}

void cl_LuaScript::GetFunctionName(cl_String const& function, cl_String const& shortName,
                                   cl_String& out) {
  out = shortName;
  out += "_";
  out += function;
}

cl_String const& cl_LuaScript::GetFile() const {
  return m_spVersion ? m_spVersion->m_File : EmptyText();
}

cl_String const& cl_LuaScript::GetScriptNameShort() const {
  return m_spVersion ? m_spVersion->m_ShortName : EmptyText();
}

void cl_LuaScript::SetVersion(cl_ScriptVersion* version) { m_spVersion = version; }

// ---------------------------------------------------------------- savegame

namespace {

int AppendBytes(void const* bytes, size_t size, void* context) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  auto const* first = static_cast<unsigned char const*>(bytes);
  if (out->size() + size > static_cast<size_t>(kMaxCoroutineBytes)) return 1;
  out->insert(out->end(), first, first + size);
  return 0;
}

}  // namespace

bool cl_LuaScript::CollectObjects(cl_SerializeStream& stream) {
  if (!i_Script::CollectObjects(stream)) return false;
  if (auto* object = yarvo::DynamicCast<kernel::cl_Serializeable>(m_pThis.Get()))
    object->CollectObjects(stream);
  if (m_spVersion) m_spVersion->CollectObjects(stream);
  return true;
}

bool cl_LuaScript::Save(cl_SerializeStream& stream) {
  i_Script::Save(stream);
  stream << m_Function << static_cast<unsigned>(m_State) << m_ArgNum;
  stream.WriteLinkID(yarvo::DynamicCast<kernel::cl_Serializeable>(m_pThis.Get()));
  stream << m_WaitMessage << GetSleep() << static_cast<unsigned>(m_ScheduleType);
  if (m_ScheduleType != EN_SCHEDULE_UNSCHEDULED) {
    std::vector<unsigned char> record;
    if (m_pLuaState && m_OwnThread) {
      int status = lua_orvel_savethread(m_pLuaState, AppendBytes, &record);
      if (status != LUA_ORVEL_OK) {
        cl_LogSystem::GetInstance()->LogError(
            "@Script cl_LuaScript : cannot save script %s.%s : %s", GetFile().GetBuffer(),
            m_Function.GetBuffer(), lua_orvel_errortext(status));
        record.clear();
      }
    }
    stream << static_cast<int>(record.size());
    if (!record.empty()) stream.WriteBuffer(record.data(), static_cast<int>(record.size()));
  }
  stream << m_OrderID;
  stream.WriteLinkID(m_spVersion);
  stream << m_bListed;
  return true;
}

bool cl_LuaScript::Load(cl_SerializeStream& stream) {
  unsigned version = stream.GetClassVersion(m_cs);
  i_Script::Load(stream);
  if (version < 2) {
    // Before version 2 a name stood here that nothing uses any more.
    cl_String dropped;
    stream >> dropped;
  }
  unsigned state = 0, schedule = 0;
  stream >> m_Function >> state >> m_ArgNum;
  m_FunctionRef = 0;
  stream.ReadLinkID();
  Unpark();
  stream >> m_WaitMessage >> m_Sleep;
  m_OwnThread = false;
  stream >> schedule;
  m_State = state <= EN_SCRIPT_WAITING ? static_cast<en_ScriptState>(state) : EN_SCRIPT_STOPPED;
  if (m_State == EN_SCRIPT_STOPPED) TellStopped();
  m_ScheduleType = schedule <= EN_SCHEDULE_IDLE ? static_cast<en_ScheduleType>(schedule)
                                                : EN_SCHEDULE_UNSCHEDULED;
  m_LoadedCoroutine.clear();
  if (m_ScheduleType != EN_SCHEDULE_UNSCHEDULED) {
    int length = 0;
    stream >> length;
    if (length < 0 || length > stream.BytesLeft() || length > kMaxCoroutineBytes) {
      cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScript : bad coroutine length %d",
                                            length);
      return false;
    }
    m_LoadedCoroutine.resize(static_cast<size_t>(length));
    if (length > 0 && stream.ReadBuffer(m_LoadedCoroutine.data(), length) != length) {
      m_LoadedCoroutine.clear();
      return false;
    }
  }
  if (version >= 1) {
    stream >> m_OrderID;
    if (cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance())
      manager->UpdateMaxScriptOrderID(m_OrderID);
  }
  m_HasVersionLink = version >= 2;
  if (m_HasVersionLink) stream.ReadLinkID();
  m_bLoadedListed = true;
  if (version >= 4) {
    if (stream.BytesLeft() < 1) return false;
    stream >> m_bLoadedListed;
  }
  return true;
}

bool cl_LuaScript::LinkObjects(cl_SerializeStream& stream) {
  i_Script::LinkObjects(stream);
  m_pThis = yarvo::DynamicCast<cl_RootRef>(stream.LinkSerializeable());
  if (m_HasVersionLink)
    m_spVersion = yarvo::DynamicCast<cl_ScriptVersion>(stream.LinkSerializeable());
  return true;
}

// A world a peer sent holds the chunk records of its scripts but not the chunk table: the
// script goes on in this process's own chunk of the same file, loaded from its own scripts
// folder when it is not loaded yet, and only when that chunk's text is the one the script ran
// in. The record's text is compared, never run.
void cl_LuaScript::TakeOwnChunk(cl_LuaScriptMgr& manager) {
  char const* file = m_spVersion->m_File.GetBuffer();
  if (manager.IsTableRefused() || !file || !*file || !cl_LuaScriptMgr::IsConfinedName(file)) return;
  cl_ScriptVersion* own = manager.LoadChunk(file);
  if (own && own->m_Source == m_spVersion->m_Source) {
    m_spVersion = own;
    return;
  }
  cl_LogSystem::GetInstance()->LogError(
      "@Script cl_LuaScript : %s.%s ran in another text of its file; it stops", file,
      m_Function.GetBuffer());
}

bool cl_LuaScript::PostLoadObjects(cl_SerializeStream& stream) {
  i_Script::PostLoadObjects(stream);
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  if (m_ScheduleType != EN_SCHEDULE_UNSCHEDULED) {
    if (m_spVersion && manager->GetScriptVersion(m_spVersion->m_File) != m_spVersion)
      TakeOwnChunk(*manager);
    bool chunkLoaded = m_spVersion && manager->GetScriptVersion(m_spVersion->m_File) == m_spVersion;
    bool restored = false;
    if (chunkLoaded && manager->CreateScriptThreadState(*this)) {
      int status = LUA_ORVEL_OK;
      if (!m_LoadedCoroutine.empty())
        status = lua_orvel_restorebuffer(m_pLuaState, m_LoadedCoroutine.data(),
                                         m_LoadedCoroutine.size(), nullptr);
      restored = status == LUA_ORVEL_OK;
      if (!restored)
        cl_LogSystem::GetInstance()->LogError(
            "@Script cl_LuaScript : cannot restore script %s.%s : %s", GetFile().GetBuffer(),
            m_Function.GetBuffer(), lua_orvel_errortext(status));
    }
    // A script that cannot continue is never resumed: it stops with an error and the next
    // frame detaches it.
    if (!restored) {
      m_Error = true;
      m_State = EN_SCRIPT_STOPPED;
      TellStopped();
    }
  }
  if (m_bLoadedListed) manager->AttachScript(*this);
  m_pUserType = manager->GetLuaUserType(m_pThis.Get());
  m_LoadedCoroutine.clear();
  m_LoadedCoroutine.shrink_to_fit();
  return true;
}

}  // namespace yarvo::shellkit
