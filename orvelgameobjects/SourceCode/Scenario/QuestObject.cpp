/*
 * Runs a quest as a state machine driven by functions of its Lua script, and shows its progress as
 * symbol impacts on the source object. StartQuest leads from 0 to 1, and ProcessPhysicsEvent moves
 * on to 2 once "Start" has ended. CheckEnd switches between 2 and 3 when there is a finish
 * destination, StopQuest leads to 4, and the end of "End" gives 5. Participants are kept as ids
 * and looked up in the world when needed. After a load, LinkObjects restores the running script
 * and the first later use settles what older records lack.
 */
#include "orvelgameobjects/QuestObject.h"

#include <cstdio>

#include "../World/KindOfName.h"
#include "../World/RecordBounds.h"
#include "ScriptNames.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "orvelgameobjects/CommandSender.h"

namespace yarvo::orvelgameobjects {

// Version 4 keeps the running script with the quest: a quest saved while "Start", "Run" or "End"
// runs goes on with it after a load.
YARVO_IMPLEMENT_CLASS(cl_QuestObject, cl_OrvelObject, 4)

uint32_t cl_QuestObject::ms_QuestImpactIDs[3] = {0, 0, 0};

namespace {

services::cl_LogSystem& QuestObjectLog() { return *services::cl_LogSystem::GetInstance(); }

// One index picks the entry here, in kSymbolNames and in ms_QuestImpactIDs, so the three must keep
// the same order. CreateMembers looks these texts up exactly as spelled.
constexpr char const* kSymbolImpacts[3] = {"HasQuest", "RunningQuest", "FinnishQuest"};
constexpr char const* kSymbolNames[3] = {"red questionmark", "white questionmark",
                                         "red exclamation mark"};
// The longest text a record may hold.
constexpr int kQuestObjectMaxTextBytes = 4096;

// Gives the log something printable for a missing object as well as for an empty name.
char const* NameOf(cl_OrvelObject* object) {
  char const* name = object ? object->GetName() : nullptr;
  return name && *name ? name : "none";
}

}  // namespace

cl_QuestObject::cl_QuestObject() = default;

// The last reference may go while the world tears down, when the source is gone or going: the
// symbols are taken down by KillQuest and the states, never from here.
cl_QuestObject::~cl_QuestObject() { StopCurrentScript(); }

// With a null folder or name, the quest keeps its script and name and only the world and the
// impact ids are set up; Reset uses it this way.
bool cl_QuestObject::Init(char const* folder, char const* name) {
  if (folder && name) {
    std::string plainFolder, plainName;
    // An empty folder is the scripts folder itself.
    bool const folderOk = !*folder || MakePlainScriptName(folder, plainFolder);
    // Both parts are checked before a member is written, so a refused call leaves the quest as it
    // was.
    if (!folderOk || !MakePlainScriptName(name, plainName)) {
      QuestObjectLog().LogError(
          "@QuestChannel \"%s\" : the quest's script would leave its folder; refused", name);
      return false;
    }
    char script[kMaxScriptFile + 1] = {};
    // The path is cut to kMaxScriptFile characters and stays terminated. No separator is added
    // between folder and name.
    std::snprintf(script, sizeof script, "%s%s.lua", plainFolder.c_str(), plainName.c_str());
    m_QuestName = plainName.c_str();
    m_ScriptFile = script;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (auto* world = core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr)
    SetWorld(world);
  CreateMembers();
  QuestObjectLog().LogInfo("@QuestChannel \"%s\" initialized",
                           m_QuestName.GetBuffer() ? m_QuestName.GetBuffer() : "");
  return true;
}

void cl_QuestObject::SetWorld(playcore::cl_SimWorld* world) {
  // Only the first world counts. Init and the participant setters may therefore all call this
  // without attaching the quest twice.
  if (GetWorld() || !world) return;
  cl_OrvelObject::SetWorld(world);
  world->AttachObject(*this);
}

// The ids are shared by all quests. A name that is not found gives 0, which ShowSourceSymbol takes
// as having no symbol to show.
void cl_QuestObject::CreateMembers() {
  for (int i = 0; i < 3; ++i) {
    int const id = playcore::lookup::impact::Name2ID(kSymbolImpacts[i]);
    ms_QuestImpactIDs[i] = id > 0 ? static_cast<uint32_t>(id) : 0;
  }
}

uint32_t cl_QuestObject::GetQuestImpactID(int index) {
  return index >= 0 && index < 3 ? ms_QuestImpactIDs[index] : 0;
}

// ---- participants

void cl_QuestObject::SetActor(cl_OrvelObject* actor) {
  // Null keeps the previous actor, and the other two setters treat null the same way.
  if (!actor) return;
  m_iActorID = actor->GetID();
  // A quest without a world takes over the participant's.
  if (!GetWorld()) SetWorld(actor->GetWorld());
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder())
    holder->AddAlias("Actor", actor, false);
}

void cl_QuestObject::SetSource(cl_OrvelObject* source) {
  if (!source) return;
  m_iSourceID = source->GetID();
  if (!GetWorld()) SetWorld(source->GetWorld());
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder())
    holder->AddAlias("Source", source, false);
  // The id and the world have to be set by now, because ShowSourceSymbol finds the source through
  // them.
  ShowSourceSymbol(EN_SYMBOL_OFFERED, true);
}

void cl_QuestObject::SetFinishDest(cl_OrvelObject* dest) {
  if (!dest) return;
  m_iFinishDestID = dest->GetID();
  if (!GetWorld()) SetWorld(dest->GetWorld());
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder())
    holder->AddAlias("FinishDest", dest, false);
}

// Returns null for an actor that is no longer in the world and also for one that is not a sim.
// ActorName skips the sim test, so it can still name the latter.
cl_Sim* cl_QuestObject::GetActor() {
  cl_OrvelObject* actor =
      m_pWorld && m_iActorID ? m_pWorld->GetOrvelObjectByID(m_iActorID) : nullptr;
  return AsSim(actor);
}

cl_OrvelObject* cl_QuestObject::GetSource() {
  return m_pWorld && m_iSourceID ? m_pWorld->GetOrvelObjectByID(m_iSourceID) : nullptr;
}

cl_OrvelObject* cl_QuestObject::GetFinishDest() {
  return m_pWorld && m_iFinishDestID ? m_pWorld->GetOrvelObjectByID(m_iFinishDestID) : nullptr;
}

char const* cl_QuestObject::SourceName() { return NameOf(GetSource()); }

char const* cl_QuestObject::ActorName() {
  cl_OrvelObject* actor =
      m_pWorld && m_iActorID ? m_pWorld->GetOrvelObjectByID(m_iActorID) : nullptr;
  return NameOf(actor);
}

void cl_QuestObject::SetQuestTitle(char16_t const* title) {
  if (title) m_Title = title;
}

// Null changes nothing; without replace the text is appended with no separator.
void cl_QuestObject::SetQuestDescription(char16_t const* text, bool replace) {
  if (!text) return;
  if (replace) {
    m_Description = text;
  } else {
    m_Description += kernel::cl_UnicodeString(text);
  }
}

void cl_QuestObject::SetMainQuestName(char const* name) {
  if (name) m_MainQuestName = name;
}

// ---- scripts

bool cl_QuestObject::StartScript(char const* function) {
  // Meant for questions that are answered at once. Only a boolean true from the script counts: a
  // failed run, no result or a number all give false.
  if (!function) return false;
  services::cl_Variant result;
  if (!RunScriptUnscheduled(m_ScriptFile, function, nullptr, &result)) return false;
  bool value = false;
  return result.GetType() == services::EN_VT_BOOL && result.GetBool(value) && value;
}

// The script goes on over later physics frames, so callers keep the returned pointer and
// CurrentScriptEnded watches it. A null result means the script did not start.
cl_SmartPointer<shellkit::cl_LuaScript> cl_QuestObject::StartTimedScript(char const* function) {
  return RunScriptScheduled(m_ScriptFile, function, nullptr, nullptr,
                            shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
}

void cl_QuestObject::StopCurrentScript() {
  if (m_spCurrentScript) m_spCurrentScript->Stop();
  m_spCurrentScript = nullptr;
  // Cleared as well, or a mark left from a load would pass for the end of the next step.
  m_bLoadedScriptEnded = false;
}

// Records before version 4 did not keep the running script, and it was not saved: a quest that
// such a game saved while "Start" or "End" ran goes on as if the script had ended, and one whose
// "Run" had hidden its symbol shows it again, rather than wait for a script that will never end.
void cl_QuestObject::TakeUpLoadedScript() {
  // The work is done once per load, on whichever call comes first: a physics event or a dialog
  // answer.
  if (!m_bAfterLoad) return;
  m_bAfterLoad = false;
  // A script restored by LinkObjects reports its own end, so nothing has to be guessed.
  if (m_spCurrentScript) return;
  cl_OrvelObject* source = GetSource();
  // StartRunningScript hides the running symbol, so a source without it in state 2 shows that
  // "Run" was under way when the game was saved.
  bool const runEnded =
      m_State == 2 && source && ms_QuestImpactIDs[EN_SYMBOL_RUNNING] != 0 &&
      source->GetImpactHolder().GetImpactValue(ms_QuestImpactIDs[EN_SYMBOL_RUNNING]) == 0.0f;
  m_bLoadedScriptEnded = m_State == 1 || m_State == 4 || runEnded;
}

// Without a script only the mark from TakeUpLoadedScript can make this true. A quest resting in
// state 2 with no script thus returns false, and ProcessPhysicsEvent leaves early.
bool cl_QuestObject::CurrentScriptEnded() const {
  if (!m_spCurrentScript) return m_bLoadedScriptEnded;
  return m_spCurrentScript->GetState() == shellkit::i_Script::EN_SCRIPT_STOPPED;
}

bool cl_QuestObject::BindQuest() { return StartScript("Bind"); }

bool cl_QuestObject::CheckStartupRequirements() { return StartScript("CheckStart"); }

// ---- symbols

void cl_QuestObject::ShowSourceSymbol(int index, bool show) {
  if (index < 0 || index > 2) return;
  QuestObjectLog().LogInfo(show ? "@QuestChannel \"%s\" : Show \"%s\" at \"%s\""
                                : "@QuestChannel \"%s\" : Hide \"%s\" at \"%s\"",
                           m_QuestName.GetBuffer() ? m_QuestName.GetBuffer() : "",
                           kSymbolNames[index], SourceName());
  cl_OrvelObject* source = GetSource();
  uint32_t const id = ms_QuestImpactIDs[index];
  // Without a source, or with an impact name that was not found, the request ends after the log
  // line.
  if (!source || id == 0) return;
  i_GLImpactHolder& impacts = source->GetImpactHolder();
  if (!show) {
    // Hiding removes the impact, while showing adds it only if its value is 0, so repeated calls
    // do not pile up impacts.
    impacts.RemoveImpact(id, 0);
  } else if (impacts.GetImpactValue(id) == 0.0f) {
    impacts.AddImpact(cl_GImpact(id, 1.0f, -1.0f));
  }
}

// ---- the life cycle

bool cl_QuestObject::StartQuest() {
  // If "Start" cannot be started, the state, symbols and current script all stay as they were and
  // the caller may try again.
  cl_SmartPointer<shellkit::cl_LuaScript> script = StartTimedScript("Start");
  if (!script) return false;
  m_spCurrentScript = script;
  m_State = 1;
  ShowSourceSymbol(EN_SYMBOL_OFFERED, false);
  QuestObjectLog().LogInfo("@QuestChannel \"%s\" started. (Actor \"%s\", source \"%s\")",
                           m_QuestName.GetBuffer() ? m_QuestName.GetBuffer() : "", ActorName(),
                           SourceName());
  return true;
}

bool cl_QuestObject::ProcessPhysicsEvent(float /*time*/, float /*elapsed*/) {
  // Has to come first, since it may set the mark that CurrentScriptEnded reads.
  TakeUpLoadedScript();
  if (!CurrentScriptEnded()) return true;
  switch (m_State) {
    case 1:
      m_State = 2;
      // The quest enters the actor's character system only now, after "Start" has ended. An actor
      // that is missing or not a sim is skipped, and the state advances all the same.
      if (cl_CharacterSystem* character = SimCharacterSystem(GetActor())) character->AddQuest(this);
      // Dropping the finished script makes CurrentScriptEnded false again, so the next event does
      // not act on the same ending.
      m_spCurrentScript = nullptr;
      m_bLoadedScriptEnded = false;
      ShowSourceSymbol(EN_SYMBOL_RUNNING, true);
      break;
    case 2:
      // "Run" has ended, so the symbol that StartRunningScript hid comes back. The state stays 2,
      // and the source can be triggered again.
      ShowSourceSymbol(EN_SYMBOL_RUNNING, true);
      break;
    case 4:
      m_State = 5;
      // CheckEnd puts up the finish symbol only for a quest with a finish destination; without
      // one, the running symbol is the one to take down.
      ShowSourceSymbol(HasFinishDest() ? EN_SYMBOL_FINISH : EN_SYMBOL_RUNNING, false);
      // A completed quest is offered again at its source.
      ShowSourceSymbol(EN_SYMBOL_OFFERED, true);
      m_spCurrentScript = nullptr;
      m_bLoadedScriptEnded = false;
      break;
    default:
      break;
  }
  return true;
}

// Only two cases act: the source in state 2 and the finish destination in state 3. For another
// object or state the current state is returned unchanged.
en_Queststate cl_QuestObject::Trigger(cl_OrvelObject* object) {
  if (!object) return m_State;
  if (m_State == 2 && object->GetID() == m_iSourceID) {
    StartRunningScript();
    return 2;
  }
  if (m_State == 3 && object->GetID() == m_iFinishDestID) {
    // The caller is told 5 at once, but m_State is 4 while "End" runs and becomes 5 in
    // ProcessPhysicsEvent.
    StopQuest();
    return 5;
  }
  return m_State;
}

bool cl_QuestObject::StartRunningScript() {
  cl_SmartPointer<shellkit::cl_LuaScript> script = StartTimedScript("Run");
  if (!script) return false;
  // The symbol goes only after the script has started, so a failed start leaves it visible.
  ShowSourceSymbol(EN_SYMBOL_RUNNING, false);
  m_spCurrentScript = script;
  return true;
}

// Returns true only in state 2, when the script's "CheckEnd" agrees and there is no finish
// destination. With a destination, agreement moves the quest to 3 and swaps the symbols, and it is
// Trigger on the destination that ends it.
bool cl_QuestObject::CheckEnd() {
  if (m_State != 2 && m_State != 3) return false;
  bool const done = StartScript("CheckEnd");
  if (m_State == 2) {
    if (!done || !HasFinishDest()) return done;
    m_State = 3;
    ShowSourceSymbol(EN_SYMBOL_RUNNING, false);
    ShowSourceSymbol(EN_SYMBOL_FINISH, true);
    return false;
  }
  // The condition no longer holds, so the quest falls back from 3 to 2 and its symbols are swapped
  // back.
  if (!done) {
    m_State = 2;
    ShowSourceSymbol(EN_SYMBOL_RUNNING, true);
    ShowSourceSymbol(EN_SYMBOL_FINISH, false);
  }
  return false;
}

// The state is not checked here; that is up to the caller. The finish symbol stays up until "End"
// is over.
bool cl_QuestObject::StopQuest() {
  cl_SmartPointer<shellkit::cl_LuaScript> script = StartTimedScript("End");
  if (!script) return false;
  ShowSourceSymbol(EN_SYMBOL_RUNNING, false);
  m_spCurrentScript = script;
  m_State = 4;
  QuestObjectLog().LogInfo("@QuestChannel \"%s\" stoped. (Actor \"%s\", source \"%s\")",
                           m_QuestName.GetBuffer() ? m_QuestName.GetBuffer() : "", ActorName(),
                           SourceName());
  return true;
}

// Ends the quest at once without running "End". If the source no longer exists, only the state
// changes.
bool cl_QuestObject::KillQuest() {
  if (cl_OrvelObject* source = GetSource()) {
    char const* attached = source->GetQuest().GetBuffer();
    // The source may have another quest attached by now, and that one has to stay. The names are
    // compared without regard to case.
    if (kernel::EqualsNoCase(attached ? attached : "",
                             m_QuestName.GetBuffer() ? m_QuestName.GetBuffer() : "")) {
      source->RemoveQuest();
    }
    ShowSourceSymbol(EN_SYMBOL_OFFERED, false);
    ShowSourceSymbol(EN_SYMBOL_RUNNING, false);
    ShowSourceSymbol(EN_SYMBOL_FINISH, false);
  }
  m_State = 5;
  return true;
}

bool cl_QuestObject::Reset() {
  m_State = 0;
  StopCurrentScript();
  // This empties the script context, which is why source and destination are set again below.
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder()) holder->Clear(true, true);
  Init(static_cast<char const*>(nullptr), nullptr);
  // The participants join the script context again, and the source offers the quest.
  SetSource(GetSource());
  SetFinishDest(GetFinishDest());
  if (cl_OrvelObject* source = GetSource()) cl_OrvelWorld::RemoveOverheadSymbolsByObject(source);
  ShowSourceSymbol(EN_SYMBOL_OFFERED, true);
  // Undoes the AddQuest made on the step from state 1 to 2.
  if (cl_CharacterSystem* character = SimCharacterSystem(GetActor())) character->RemoveQuest(this);
  return true;
}

// ---- dialog answers

bool cl_QuestObject::NotifyUserInput(char const* /*alias*/, char const* /*filter*/,
                                     playcore::cl_Measure* /*measure*/,
                                     unsigned int& /*uniqueID*/) {
  return true;
}

bool cl_QuestObject::SetUserInput(playcore::cl_SimUserInputCommand& command) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  // The answer is copied into the quest's own aliases before the script is woken, so the script
  // finds it there when it goes on.
  if (holder && command.GetDataHolder()) holder->Clone(command.GetDataHolder());
  TakeUpLoadedScript();
  if (!m_spCurrentScript) return false;
  char const* waiting = m_spCurrentScript->GetWaitMessage();
  if (waiting && std::string_view(waiting) == "WaitForGUI") {
    // A script waiting for this message is signalled. One that is merely sleeping has its sleep
    // cut to zero instead, and in any other condition the answer counts as not taken.
    m_spCurrentScript->SignalMessage("WaitForGUI");
    return true;
  }
  if (m_spCurrentScript->GetSleepTime() > 0.0f) return m_spCurrentScript->Sleep(0.0f) != 0;
  return false;
}

bool cl_QuestObject::CheckUserInputReceiver(unsigned int /*uniqueID*/) {
  // Right after a load the script may not have been taken up yet, so that is settled before it is
  // asked for its state.
  TakeUpLoadedScript();
  return m_spCurrentScript &&
         m_spCurrentScript->GetState() == shellkit::i_Script::EN_SCRIPT_WAITING;
}

// ---- savegame

bool cl_QuestObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  // Save writes links to the world and the script, so both are collected along with the quest.
  if (m_pWorld) m_pWorld->CollectObjects(stream);
  if (m_spCurrentScript) m_spCurrentScript->CollectObjects(stream);
  return true;
}

bool cl_QuestObject::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_ScriptFile << m_QuestName << m_Title << m_Description;
  stream << m_State << m_iActorID << m_iSourceID << m_iFinishDestID;
  stream.WriteLinkID(GetWorld());
  stream << m_MainQuestName;
  // Written last because it came with the newest version; the link is null when no script runs.
  stream.WriteLinkID(m_spCurrentScript.Get());
  return true;
}

// Reads everything into locals and checks it before assigning the quest's own fields, so a refused
// record does not leave them half changed.
bool cl_QuestObject::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    QuestObjectLog().LogError(
        "#E cl_QuestObject::Load : record version %u is newer than this game's %u", version,
        kRecordVersion);
    return false;
  }
  if (!cl_OrvelObject::Load(stream)) return false;
  kernel::cl_String script, name, mainQuest;
  kernel::cl_UnicodeString title, description;
  int32_t state = 0, actor = 0, source = 0, dest = 0;
  if (!record::ReadText(stream, script, kQuestObjectMaxTextBytes) ||
      !record::ReadText(stream, name, kQuestObjectMaxTextBytes) ||
      !record::ReadUnicodeText(stream, title, kQuestObjectMaxTextBytes) ||
      !record::ReadUnicodeText(stream, description, kQuestObjectMaxTextBytes) ||
      !record::ReadInt(stream, state) || !record::ReadInt(stream, actor) ||
      !record::ReadInt(stream, source) || !record::ReadInt(stream, dest) ||
      !record::ReadLink(stream)) {
    return false;
  }
  // Records before version 3 held three more numbers behind the world, which no build uses.
  for (int i = 0; version < 3 && i < 3; ++i) {
    // The values are read and thrown away only to bring the stream to the next field.
    int32_t dropped = 0;
    if (!record::ReadInt(stream, dropped)) return false;
  }
  // The main quest came with version 2.
  if (version >= 2 && !record::ReadText(stream, mainQuest, kQuestObjectMaxTextBytes)) return false;
  // The running script came with version 4.
  if (version >= 4 && !record::ReadLink(stream)) return false;
  std::string plain;
  // The path from the record passes the same test as in Init, so a record cannot name a script
  // outside the folder. An empty path is accepted and stays empty.
  if (!script.IsEmpty() && !MakePlainScriptName(script.GetBuffer(), plain)) {
    QuestObjectLog().LogError(
        "@QuestChannel cl_QuestObject::Load : the script %s leaves the scripts folder",
        script.GetBuffer());
    return false;
  }
  // The life cycle knows only the states 0 to 5.
  if (state < 0 || state > 5) return false;
  m_ScriptFile = plain.c_str();
  m_QuestName = name;
  m_Title = title;
  m_Description = description;
  m_MainQuestName = mainQuest;
  m_State = state;
  m_iActorID = actor;
  m_iSourceID = source;
  m_iFinishDestID = dest;
  // Tells LinkObjects that links of this record are still waiting to be fetched.
  m_bLoadedWorldLink = true;
  // Until LinkObjects: the record holds a script link (older records hold none).
  m_bAfterLoad = version >= 4;
  m_spCurrentScript = nullptr;
  m_bLoadedScriptEnded = false;
  return true;
}

bool cl_QuestObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  // The world link: the quest's world is the one whose object table loads it.
  if (m_bLoadedWorldLink) stream.LinkSerializeable();
  // Links are fetched in the order in which they were read, world first and script second. The
  // call above is therefore needed although its result is dropped; without it the script would
  // receive the world's link.
  if (m_bLoadedWorldLink && m_bAfterLoad) {
    m_spCurrentScript = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
  }
  // Cleared so that a second call does not fetch links that belong to another object.
  m_bLoadedWorldLink = false;
  return true;
}

bool cl_QuestObject::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = cl_OrvelObject::PostLoadObjects(stream);
  CreateMembers();
  // From here on the flag means that TakeUpLoadedScript still has to run, and it is set for
  // records of every version. The check waits until then because it reads the source's impacts,
  // which come from another loaded object.
  m_bAfterLoad = true;
  return result;
}

bool cl_QuestObject::MayBeAnsweredBy(cl_CommandSender const& sender) const {
  // The answer is tied to the actor's id, so a sender that owns only the source or the destination
  // is refused.
  return sender.Owns(GetActorID());
}

}  // namespace yarvo::orvelgameobjects
