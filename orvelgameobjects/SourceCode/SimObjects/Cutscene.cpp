/*
 * Holds a cutscene's script, its participating sims and the script objects it works with, and
 * saves and restores them. Sims are kept by ID, while each sim points back at its cutscene, so
 * AddSim and RemoveSim change both sides together. Loading takes two passes: Load reads the plain
 * values and counts the links, then LinkObjects fetches the linked objects in the same order.
 * m_Loaded carries the counts from the first pass to the second.
 */
#include "orvelgameobjects/Cutscene.h"

#include <algorithm>
#include <cstdio>

#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "RecordBounds.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cutscene, cl_OrvelObject, 7)

namespace {
// The script file's name ("folder\name.lua") is cut to this many characters.
constexpr int kMaxScriptFile = 128;
// The longest text a record may hold: the script file, the name, the folder.
constexpr int kMaxTextBytes = 4096;

// An untagged count whose entries take at least `minBytes` each; -1 when the bytes left cannot
// hold it.
int ReadCount(kernel::cl_SerializeStream& stream, int minBytes) {
  int32_t count = 0;
  if (!record::ReadInt(stream, count) || !record::Holds(stream, count, minBytes)) return -1;
  return count;
}
}  // namespace

cl_Cutscene::cl_Cutscene() = default;
cl_Cutscene::~cl_Cutscene() = default;

// The script is set only when both "Dir" and "File" are given: "intro" and "duel" make
// "intro\duel.lua" and the name "duel". Without them the cutscene still initialises and keeps its
// present script, name and folder.
bool cl_Cutscene::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (!cl_OrvelObject::Init(world, properties)) return false;
  kernel::cl_String folder, file;
  if (properties && properties->GetValueString("Dir", folder) && properties->GetValueString("File", file)) {
    char script[kMaxScriptFile + 1] = {};
    // snprintf ends the text within the buffer, so a longer path is cut rather than written past
    // the end.
    std::snprintf(script, sizeof script, "%s\\%s.lua", folder.GetBuffer() ? folder.GetBuffer() : "",
                  file.GetBuffer() ? file.GetBuffer() : "");
    m_Folder = folder;
    SetName(file.GetBuffer() ? file.GetBuffer() : "");
    m_ScriptFile = script;
  }
  return true;
}

// Aliases live in the alias data holder; without one the call has no effect and GetAlias returns
// null.
void cl_Cutscene::AddAlias(char const* name, kernel::cl_Serializeable* object) {
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder()) holder->AddAlias(name, object, false);
}

kernel::cl_Serializeable* cl_Cutscene::GetAlias(char const* name) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  return holder ? holder->GetAlias(name) : nullptr;
}

// A sim takes part in one cutscene at a time, so joining this one first takes it out of the other.
// False means a null sim or one that is already here.
bool cl_Cutscene::AddSim(cl_Sim* sim) {
  if (!sim || sim->GetCutscene() == this) return false;
  if (cl_Cutscene* other = sim->GetCutscene()) {
    auto& theirs = other->m_Participants;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), sim->GetID()), theirs.end());
    sim->SetCutscene(nullptr);
  }
  // The sim's pointer and the ID list must change together, because RemoveSim trusts the pointer
  // to tell whether the sim belongs here.
  sim->SetCutscene(this);
  m_Participants.push_back(sim->GetID());
  return true;
}

bool cl_Cutscene::RemoveSim(cl_Sim* sim) {
  if (!sim || sim->GetCutscene() != this) return false;
  // The last participant takes the place of the one who leaves.
  auto found = std::find(m_Participants.begin(), m_Participants.end(), sim->GetID());
  // The order of participants is not kept: removing 4 from 4, 7, 9 leaves 9, 7. If the ID is not
  // in the list, the sim's pointer is still cleared below.
  if (found != m_Participants.end()) {
    *found = m_Participants.back();
    m_Participants.pop_back();
  }
  sim->SetCutscene(nullptr);
  return true;
}

bool cl_Cutscene::CallScheduled(kernel::cl_String const& /*name*/) { return false; }

// ---- savegame

bool cl_Cutscene::CollectObjects(kernel::cl_SerializeStream& stream) {
  // Gathers the objects that Save refers to by link ID; empty entries have nothing to collect.
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  for (st_InputWaiter const& waiter : m_InputWaiters) {
    if (waiter.m_spScript) waiter.m_spScript->CollectObjects(stream);
  }
  for (auto const& script : m_StartedScripts) {
    if (script) script->CollectObjects(stream);
  }
  for (auto const& context : m_LentContexts) {
    if (playcore::cl_ScriptRunContext* lent = context.Get()) lent->CollectObjects(stream);
  }
  return true;
}

// The order of fields is the record's format. Load must read them in this order, and LinkObjects
// must fetch the links in the order they are written here.
bool cl_Cutscene::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_ScriptFile << kernel::cl_String(GetName() ? GetName() : "") << m_Folder << m_InputCounter;
  stream << static_cast<uint32_t>(m_InputWaiters.size());
  for (st_InputWaiter const& waiter : m_InputWaiters) {
    // A waiter without a script still writes its link, since Load expects one link and one
    // receiver for every waiter counted.
    stream.WriteLinkID(waiter.m_spScript.Get());
    stream << waiter.m_Receiver;
  }
  stream << static_cast<uint32_t>(m_StartedScripts.size());
  for (auto const& script : m_StartedScripts) stream.WriteLinkID(script.Get());
  // The camera: no class of this build keeps a cutscene camera yet.
  stream.WriteLinkID(nullptr);
  stream << static_cast<uint32_t>(m_Participants.size());
  for (int32_t id : m_Participants) stream << static_cast<int>(id);
  stream << m_fMeasureLockTime;
  stream << static_cast<uint32_t>(m_LentContexts.size());
  for (auto const& context : m_LentContexts) stream.WriteLinkID(context.Get());
  return true;
}

// Everything is read into locals first and taken over only when the whole record has been read, so
// a record that breaks off leaves this class's own fields unchanged, apart from the link counts.
bool cl_Cutscene::Load(kernel::cl_SerializeStream& stream) {
  // Cleared at once, so that after a failed load LinkObjects does not fetch links counted by an
  // earlier one.
  m_Loaded = st_LoadedLinks();
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_Cutscene::Load : record version %u is newer than this game's %u", version, kRecordVersion);
    return false;
  }
  if (!cl_OrvelObject::Load(stream)) return false;
  kernel::cl_String script, name, folder;
  int32_t counter = 0;
  if (!record::ReadText(stream, script, kMaxTextBytes) || !record::ReadText(stream, name, kMaxTextBytes) ||
      !record::ReadText(stream, folder, kMaxTextBytes) || !record::ReadInt(stream, counter)) {
    return false;
  }
  st_LoadedLinks links;
  std::vector<uint32_t> receivers;
  // Each waiter is a link and a receiver number.
  links.m_Waiters = ReadCount(stream, 8);
  if (links.m_Waiters < 0) return false;
  for (int i = 0; i < links.m_Waiters; ++i) {
    int32_t receiver = 0;
    if (!record::ReadLink(stream) || !record::ReadInt(stream, receiver)) return false;
    receivers.push_back(static_cast<uint32_t>(receiver));
  }
  // Started scripts from version 2, the camera from 3.
  if (version >= 2) {
    links.m_Started = ReadCount(stream, 4);
    if (links.m_Started < 0) return false;
    for (int i = 0; i < links.m_Started; ++i) {
      if (!record::ReadLink(stream)) return false;
    }
  }
  if (version >= 3) {
    if (!record::ReadLink(stream)) return false;
    links.m_Camera = true;
  }
  // Records before version 4 hold no participants and those before 6 no lock time, so the present
  // values serve as defaults.
  std::vector<int32_t> participants = m_Participants;
  float lockTime = m_fMeasureLockTime;
  if (version == 4) {
    // Version 4 kept the sims themselves as links, and nothing after them.
    links.m_DroppedSims = ReadCount(stream, 4);
    if (links.m_DroppedSims < 0) return false;
    for (int i = 0; i < links.m_DroppedSims; ++i) {
      if (!record::ReadLink(stream)) return false;
    }
    // The old links are counted only to be passed over later; the list of IDs starts empty.
    participants.clear();
  } else if (version >= 5) {
    int const count = ReadCount(stream, 4);
    if (count < 0) return false;
    // ReadCount has checked that the stream can hold this many IDs, so a damaged count cannot ask
    // for a huge list.
    participants.assign(static_cast<size_t>(count), 0);
    for (int32_t& id : participants) {
      if (!record::ReadInt(stream, id)) return false;
    }
    if (version >= 6 && !record::ReadFloat(stream, lockTime)) return false;
    if (version >= 7) {
      links.m_Contexts = ReadCount(stream, 4);
      if (links.m_Contexts < 0) return false;
      for (int i = 0; i < links.m_Contexts; ++i) {
        if (!record::ReadLink(stream)) return false;
      }
    }
  }

  // The whole record has read: take it. The links' objects come in LinkObjects.
  m_ScriptFile = script;
  SetName(name.GetBuffer() ? name.GetBuffer() : "");
  m_Folder = folder;
  m_InputCounter = static_cast<uint32_t>(counter);
  m_InputWaiters.clear();
  // The receivers are known now, but the scripts stay null until LinkObjects fills them by index.
  for (uint32_t receiver : receivers) m_InputWaiters.push_back({nullptr, receiver});
  // Sized here so that LinkObjects can put each script in its place; an older record leaves the
  // list as it is.
  if (version >= 2) m_StartedScripts.assign(static_cast<size_t>(links.m_Started), nullptr);
  m_Participants = std::move(participants);
  m_fMeasureLockTime = lockTime;
  if (version >= 7) m_LentContexts.assign(static_cast<size_t>(links.m_Contexts), {});
  // Set last, so the counts always belong to a record that was read completely.
  m_Loaded = links;
  return true;
}

// Each call to LinkSerializeable takes the next link of the stream, so there must be one call for
// every link Load read: waiters, started scripts, camera, dropped sims, contexts. Skipping one
// would give all later entries the wrong object.
bool cl_Cutscene::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  // The counts are copied and cleared, so a second call without a new Load takes no links for this
  // class.
  st_LoadedLinks const links = m_Loaded;
  m_Loaded = st_LoadedLinks();
  for (int i = 0; i < links.m_Waiters; ++i) {
    auto* script = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
    // The link is already taken by now; the size check only protects the store if the list has
    // become shorter since Load. An object of another class becomes null through the cast.
    if (static_cast<size_t>(i) < m_InputWaiters.size()) m_InputWaiters[static_cast<size_t>(i)].m_spScript = script;
  }
  for (int i = 0; i < links.m_Started; ++i) {
    auto* script = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
    if (static_cast<size_t>(i) < m_StartedScripts.size()) m_StartedScripts[static_cast<size_t>(i)] = script;
  }
  // The camera and a version-4 record's sims are not kept.
  if (links.m_Camera) stream.LinkSerializeable();
  // The results are dropped, but the calls are needed to reach the contexts that follow.
  for (int i = 0; i < links.m_DroppedSims; ++i) stream.LinkSerializeable();
  for (int i = 0; i < links.m_Contexts; ++i) {
    auto* context = yarvo::DynamicCast<playcore::cl_ScriptRunContext>(stream.LinkSerializeable());
    if (static_cast<size_t>(i) < m_LentContexts.size()) m_LentContexts[static_cast<size_t>(i)] = context;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
