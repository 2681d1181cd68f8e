// The functions of campaign and quest scripts: binding, starting, resetting and ending quests
// and missions through the world's quest system, and, from a quest's own script, its texts,
// source, destination and main quest. Quests are saved with the world, so every function that
// changes one runs only where every peer runs it alike. Quest and mission names stay plain names
// of their folders: the quest object refuses a name that would leave it.
#include <cstring>
#include <vector>

#include "ScriptTables.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/TextSystem.h"
#include "shellkit/LuaScript.h"

namespace yarvo::orvelgameobjects::script {

namespace {

// The world's quest system; null, reported, without one.
cl_QuestSystem* Quests(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_QuestSystem* quests = world ? world->GetQuestSystem() : nullptr;
  if (!quests) call.Report("there is no quest system");
  return quests;
}

// The quest whose script runs; null, reported, for any other script.
cl_QuestObject* CurrentQuest(cl_Call& call) {
  auto* quest = yarvo::DynamicCast<cl_QuestObject>(call.GetContextObject());
  if (!quest) call.Report("runs only in a quest's script");
  return quest;
}

// The text of the label with the values from argument `first` on.
kernel::cl_UnicodeString MadeText(cl_Call const& call, char const* label, int first) {
  std::vector<services::cl_Variant> values;
  ParseArgVector(call.GetState(), first, values);
  kernel::cl_UnicodeString text;
  playcore::cl_TextSystem::GetInstance()->MakeText(text, label, nullptr, values);
  return text;
}

// A quest or mission name is a plain name of its folder: no separator, no "..".
bool PlainName(cl_Call& call, char const* name) {
  if (!std::strpbrk(name, "/\\:") && !std::strstr(name, "..")) return true;
  call.Report("%s is no plain quest name", name);
  return false;
}

char16_t const* Units(kernel::cl_UnicodeString const& text) {
  return text.GetBuffer() ? text.GetBuffer() : u"";
}

// BindQuest(string QuestName, [alias Source]): a new quest waiting for its source to offer it.
void BindQuest(cl_Call& call) {
  cl_QuestSystem* quests = Quests(call);
  char const* name = call.GetString(1);
  call.PushBool(quests && PlainName(call, name) &&
                quests->BindQuest(name, call.Get<cl_OrvelObject>(2)));
}

// StartQuest(string QuestName, alias Sim Actor, [alias Source], bool Queue): true when the quest
// runs for the actor (also when it already did); one that cannot start yet waits when Queue is
// set, and is false either way.
void StartQuest(cl_Call& call) {
  cl_QuestSystem* quests = Quests(call);
  char const* name = call.GetString(1);
  if (!quests || !*name) return call.PushBool(false);
  call.PushBool(quests->StartQuest(name, AsSim(call.GetObject(2)), call.Get<cl_OrvelObject>(3),
                                   call.GetBool(4)));
}

// StartMission(string MissionName, alias Dynasty): the mission of the missions' folder with the
// dynasty as its source and actor; never queued.
void StartMission(cl_Call& call) {
  cl_QuestSystem* quests = Quests(call);
  char const* name = call.GetString(1);
  call.PushBool(quests && *name && PlainName(call, name) &&
                quests->StartMission(name, call.Get<cl_Dynasty>(2)));
}

// HasRunningQuest(string QuestName, alias Sim): a waiting or running quest of the sim.
void HasRunningQuest(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_QuestSystem* quests = world ? world->GetQuestSystem() : nullptr;
  call.PushBool(quests &&
                quests->GetRunningQuest(call.GetString(1), AsSim(call.GetObject(2)), nullptr));
}

// ResetQuest([string QuestName], [alias Source]): the running quests of the name (and source),
// or without a name the current quest. Pushes nothing.
void ResetQuest(cl_Call& call) {
  cl_QuestSystem* quests = Quests(call);
  if (!quests) return;
  if (call.Has(1)) {
    quests->ResetQuest(call.GetString(1), call.Get<cl_OrvelObject>(2));
  } else if (cl_QuestObject* quest = CurrentQuest(call)) {
    quests->ResetQuest(quest);
  }
}

// KillQuest([string QuestName], [alias Source]): every bound, waiting and running quest of the
// name (and source), or without a name the current quest. Pushes nothing.
void KillQuest(cl_Call& call) {
  cl_QuestSystem* quests = Quests(call);
  if (!quests) return;
  if (call.Has(1)) {
    quests->KillQuest(call.GetString(1), call.Get<cl_OrvelObject>(2));
  } else if (cl_QuestObject* quest = CurrentQuest(call)) {
    quests->KillQuest(quest);
  }
}

// QuestTalk(alias Sim, alias Sim Partner): the sim's quest talk with the partner.
void QuestTalk(cl_Call& call) {
  call.PushBool(SimQuestTalk(AsSim(call.GetObject(1)), AsSim(call.GetObject(2))));
}

// SetQuestSource(alias Object): the object offers the quest under the script's short name and
// becomes its source.
void SetQuestSource(cl_Call& call) {
  cl_QuestObject* quest = CurrentQuest(call);
  shellkit::cl_LuaScript* script = call.GetScript();
  if (!quest || !script) return;
  auto* source = call.Get<cl_OrvelObject>(1);
  source->AttachQuest(script->GetScriptNameShort().GetBuffer());
  quest->SetSource(source);
}

// SetQuestDestination(alias Object): where the quest is finished.
void SetQuestDestination(cl_Call& call) {
  if (cl_QuestObject* quest = CurrentQuest(call)) quest->SetFinishDest(call.Get<cl_OrvelObject>(1));
}

// SetMainQuest(string MainQuestName).
void SetMainQuest(cl_Call& call) {
  if (cl_QuestObject* quest = CurrentQuest(call)) quest->SetMainQuestName(call.GetString(1));
}

// SetQuestTitle([string Label], args ...).
void SetQuestTitle(cl_Call& call) {
  if (cl_QuestObject* quest = CurrentQuest(call))
    quest->SetQuestTitle(Units(MadeText(call, call.GetString(1, ""), 2)));
}

// SetQuestDescription(string Label, [bool Replace = true], args ...): replaces or appends.
void SetQuestDescription(cl_Call& call) {
  if (cl_QuestObject* quest = CurrentQuest(call))
    quest->SetQuestDescription(Units(MadeText(call, call.GetString(1), 3)), call.GetBool(2, true));
}

// SetQuestDescriptionByQuestname(string QuestName, alias Sim, string Label, [bool Replace =
// true], args ...): the description of the sim's waiting or running quest of that name.
void SetQuestDescriptionByQuestname(cl_Call& call) {
  char const* name = call.GetString(1);
  cl_OrvelWorld* world = call.GetWorld();
  cl_QuestSystem* quests = world ? world->GetQuestSystem() : nullptr;
  cl_QuestObject* quest =
      quests && *name ? quests->GetRunningQuest(name, AsSim(call.GetObject(2)), nullptr) : nullptr;
  if (!quest || !call.GetDataHolder()) return call.PushBool(false);
  quest->SetQuestDescription(Units(MadeText(call, call.GetString(3), 5)), call.GetBool(4, true));
  call.PushBool(true);
}

// SetMainQuestTitle and SetMainQuestDescription(string MainQuestName, string Label, args ...).
template <bool (cl_QuestSystem::*Set)(char const*, kernel::cl_UnicodeString const&)>
void SetMainQuestText(cl_Call& call) {
  if (cl_QuestSystem* quests = Quests(call))
    (quests->*Set)(call.GetString(1), MadeText(call, call.GetString(2), 3));
}

constexpr st_Function kQuestScriptFunctionsFunctions[] = {
    {"BindQuest", EN_RUN_WORLD, {kString, OptAlias(kObject)}, {kFalse}, BindQuest},
    {"StartQuest",
     EN_RUN_WORLD,
     {kString, Alias(kSim), OptAlias(kObject), kBool},
     {kFalse},
     StartQuest},
    {"StartMission", EN_RUN_WORLD, {kString, Alias(kDynasty)}, {kFalse}, StartMission},
    {"HasRunningQuest", EN_RUN_READER, {kString, Alias(kSim)}, {kFalse}, HasRunningQuest},
    {"ResetQuest", EN_RUN_WORLD, {kOptString, OptAlias(kObject)}, {}, ResetQuest},
    {"KillQuest", EN_RUN_WORLD, {kOptString, OptAlias(kObject)}, {}, KillQuest},
    {"QuestTalk", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {kFalse}, QuestTalk},
    {"SetQuestSource", EN_RUN_WORLD, {Alias(kObject)}, {}, SetQuestSource},
    {"SetQuestDestination", EN_RUN_WORLD, {Alias(kObject)}, {}, SetQuestDestination},
    {"SetMainQuest", EN_RUN_WORLD, {kString}, {}, SetMainQuest},
    {"SetQuestTitle", EN_RUN_WORLD, {kOptString, kRest}, {}, SetQuestTitle},
    {"SetQuestDescription", EN_RUN_WORLD, {kString, kOptBool, kRest}, {}, SetQuestDescription},
    {"SetQuestDescriptionByQuestname",
     EN_RUN_WORLD,
     {kString, Alias(kSim), kString, kOptBool, kRest},
     {kFalse},
     SetQuestDescriptionByQuestname},
    {"SetMainQuestTitle",
     EN_RUN_WORLD,
     {kString, kString, kRest},
     {},
     SetMainQuestText<&cl_QuestSystem::SetMainQuestTitle>},
    {"SetMainQuestDescription",
     EN_RUN_WORLD,
     {kString, kString, kRest},
     {},
     SetMainQuestText<&cl_QuestSystem::SetMainQuestDescription>},
};

}  // namespace

std::span<st_Function const> GetQuestFunctions() { return kQuestScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
