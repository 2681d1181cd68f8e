// One quest: a game object that a source offers and an actor takes. It runs the functions of its
// Lua file ("Bind", "CheckStart", "Start", "Run", "CheckEnd", "End") in the script context that
// carries the aliases "Actor", "Source" and "FinishDest", and shows the quest symbols on its
// source as impacts. The world's quest system holds it in its lists.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::orvelgameobjects {

class cl_Sim;

// 0 created or reset, 1 started ("Start" runs), 2 running, 3 completed and waiting to be handed
// in at the finishing destination, 4 ending ("End" runs), 5 finished or killed.
using en_Queststate = int32_t;

class cl_QuestObject : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // The symbols a source shows, by index into the impacts "HasQuest", "RunningQuest" and
  // "FinnishQuest".
  enum en_Symbol : int { EN_SYMBOL_OFFERED = 0, EN_SYMBOL_RUNNING = 1, EN_SYMBOL_FINISH = 2 };
  // The longest script file name: folder, quest name and ".lua".
  static constexpr int kMaxScriptFile = 128;
  static constexpr unsigned kRecordVersion = 4;

  cl_QuestObject();
  ~cl_QuestObject() override;
  char const* NameOfClass() const override { return "cl_QuestObject"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  // Only the player whose dynasty the quest asked (its actor's) answers it.
  bool MayBeAnsweredBy(cl_CommandSender const& sender) const override;

  // With both given, the name and the script file (folder + name + ".lua"); the folder and name
  // are kept plain ("\" becomes "/", a ".." part is refused: false, logged). Then the quest
  // joins the world at "\World" and looks up its symbol impacts. True.
  bool Init(char const* folder, char const* name);
  using cl_OrvelObject::Init;
  // Only a quest without world takes one (and enters its object table).
  void SetWorld(playcore::cl_SimWorld* world) override;

  // Participants: a null object is ignored; the identifier is stored and the object joins the
  // script context under "Actor", "Source" or "FinishDest". A new source shows symbol 0.
  void SetActor(cl_OrvelObject* actor);
  void SetSource(cl_OrvelObject* source);
  void SetFinishDest(cl_OrvelObject* dest);
  // The objects of the stored identifiers in the world; null without world or object (the actor
  // must be a sim).
  cl_Sim* GetActor();
  cl_OrvelObject* GetSource();
  cl_OrvelObject* GetFinishDest();
  en_Queststate GetState() const { return m_State; }
  int GetActorID() const { return m_iActorID; }
  int GetSourceID() const { return m_iSourceID; }
  int GetFinishDestID() const { return m_iFinishDestID; }
  bool HasFinishDest() const { return m_iFinishDestID != 0; }
  kernel::cl_String const& GetQuestName() const { return m_QuestName; }
  kernel::cl_String const& GetScriptFile() const { return m_ScriptFile; }
  shellkit::cl_LuaScript* GetCurrentScript() const { return m_spCurrentScript; }

  void SetQuestTitle(char16_t const* title);
  kernel::cl_UnicodeString const& GetQuestTitle() const { return m_Title; }
  // Replaces or appends.
  void SetQuestDescription(char16_t const* text, bool replace);
  kernel::cl_UnicodeString const& GetQuestDescription() const { return m_Description; }
  void SetMainQuestName(char const* name);
  kernel::cl_String const& GetMainQuestName() const { return m_MainQuestName; }

  // "Bind" and "CheckStart", run at once: their Boolean results.
  bool BindQuest();
  bool CheckStartupRequirements();
  // The life cycle: each false when its script function cannot be started.
  bool StartQuest();
  bool StartRunningScript();
  bool CheckEnd();
  bool StopQuest();
  bool KillQuest();
  bool Reset();
  // The object hands the quest in or asks for it: the state after.
  en_Queststate Trigger(cl_OrvelObject* object);
  // Moves on once the current script has ended. Always true.
  bool ProcessPhysicsEvent(float time, float elapsed) override;

  // Symbol `index` (0 to 2) on the source, logged on "@QuestChannel".
  void ShowSourceSymbol(int index, bool show);

  // A dialog answer for the quest's script.
  bool NotifyUserInput(char const* alias, char const* filter, playcore::cl_Measure* measure,
                       unsigned int& uniqueID) override;
  bool SetUserInput(playcore::cl_SimUserInputCommand& command) override;
  bool CheckUserInputReceiver(unsigned int uniqueID) override;

  // Looks the symbol impacts up by name.
  virtual void CreateMembers();
  static uint32_t GetQuestImpactID(int index);

  // ---- savegame
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads the whole record before it takes any of it.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  // Runs the function of the quest's script at once; its Boolean result (anything else counts
  // as false); false for a null name or a script that cannot be started.
  bool StartScript(char const* function);
  // Starts the function to run over time; the script or null.
  cl_SmartPointer<shellkit::cl_LuaScript> StartTimedScript(char const* function);

 private:
  void StopCurrentScript();
  // After a load: the running script of the state's function, which the savegame keeps with the
  // script manager and not with the quest.
  void TakeUpLoadedScript();
  // Whether the current script has ended; after a load without one, whether it had.
  bool CurrentScriptEnded() const;
  char const* SourceName();
  char const* ActorName();

  kernel::cl_String m_ScriptFile;
  kernel::cl_String m_QuestName;
  kernel::cl_UnicodeString m_Title;
  kernel::cl_String m_MainQuestName;
  kernel::cl_UnicodeString m_Description;
  en_Queststate m_State = 0;
  int32_t m_iActorID = 0;  // 0: none
  int32_t m_iSourceID = 0;
  int32_t m_iFinishDestID = 0;  // 0: handed in at the source
  cl_SmartPointer<shellkit::cl_LuaScript> m_spCurrentScript;
  bool m_bLoadedWorldLink = false;    // Load read the world link for LinkObjects
  bool m_bAfterLoad = false;          // the current script is still to be taken up
  bool m_bLoadedScriptEnded = false;  // loaded without a current script, which had ended

  static uint32_t ms_QuestImpactIDs[3];
};

}  // namespace yarvo::orvelgameobjects
