// The world's debug commands in the developer console "\Console": registered when a world has
// loaded, removed when it ends. One per world (OfWorld), a member of the world; it owns
// nothing and its address is the user data its commands are registered under. Every command reads
// and changes this peer's world directly, never through the lockstep command stream, and runs on
// the main thread between simulation frames (the console's Frame).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"

namespace yarvo::kernel {
class cl_CoreNode;
}  // namespace yarvo::kernel

namespace yarvo::playcore {
class cl_SimObject;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelWorld;
class cl_Sim;
struct t_ScheduleEvent;

class cl_OrvelConsole {
 public:
  // One row of the command table: what the console is given at registration.
  struct st_Command {
    int m_Number;
    char const* m_Name;
    char const* m_Usage;
    char const* m_Help;
  };

  cl_OrvelConsole() = default;
  // Removes what it registered still: the console never keeps the address of a console gone.
  ~cl_OrvelConsole();
  cl_OrvelConsole(cl_OrvelConsole const&) = delete;
  cl_OrvelConsole& operator=(cl_OrvelConsole const&) = delete;

  // The world's console, a member of the world living as long as it.
  static cl_OrvelConsole& OfWorld(cl_OrvelWorld* world);

  // The 43 rows in registration order.
  static std::vector<st_Command> const& GetCommandTable();

  // Stores the world and registers every row with the console; no console: nothing more.
  void RegisterConsoleCommands(cl_OrvelWorld* world);
  void RemoveConsoleCommands();
  // The console's callback: the user data is the cl_OrvelConsole.
  static bool HandleCommand(void* userData, int number, kernel::cl_CoreNode const& args);
  // The body of the command with that number; 6 and 44 do nothing and answer true, any other
  // number outside the table false.
  bool DispatchCommand(int number, kernel::cl_CoreNode const& args);

  // The objects a command acts on: the object the ID argument names, or without it (or -1) the
  // HUD selection's sim objects in link order.
  void GetTargetObjects(kernel::cl_CoreNode const& args, char const* idArg,
                        std::vector<playcore::cl_SimObject*>& out);
  // An item ID given as a number (unchecked) or a name; -1 for an unknown name or neither.
  int GetItemArgument(kernel::cl_CoreNode const& args, char const* argName);

  // The object's info lines, brief or full.
  void PrintObjectInfo(playcore::cl_SimObject* object, bool brief);
  // Walks the node and its children depth first, writing every match.
  void FindObjects(kernel::cl_CoreNode* node, char const* text, bool exact, int& matches);
  static bool MatchName(kernel::cl_CoreNode* node, char const* text, bool exact);
  // The names of the bits 0 to 62 set in the mask, joined by ", "; whether any was added.
  static bool StatesToString(uint64_t mask, kernel::cl_String& out);
  // The sim's family lines, then (with `recurse`) its spouse's, former spouses' and children's;
  // false for a missing sim. Each sim is printed once per tree.
  bool PrintFamily(cl_Sim* sim, char const* relation, bool recurse);

  // The building's production list as the computer players' planner lays it down, and what it
  // would make next; nothing without a planner.
  void PrintProductionInfo(cl_Building* building);
  // The event's name, repetition and next time.
  void PrintScheduledEvent(t_ScheduleEvent const& event);
  // An object of the class written into memory and read back, with what differed; true.
  bool SaveCheck(char const* className);
  // The size of one instance as its class records it; true.
  bool SizeOfClass(char const* className);

  cl_OrvelWorld* GetWorld() const { return m_pWorld; }

 private:
  bool Info(kernel::cl_CoreNode const& args);
  bool List(kernel::cl_CoreNode const& args);
  bool Find(kernel::cl_CoreNode const& args, bool exact);
  bool Show(kernel::cl_CoreNode const& args);
  bool Select();
  bool ClassList(kernel::cl_CoreNode const& args);
  bool Memory();
  bool CityInfo(kernel::cl_CoreNode const& args);
  bool ShowFamilyTree(kernel::cl_CoreNode const& args);
  bool Battle(kernel::cl_CoreNode const& args, bool statistic);
  bool PrintFamilyOnce(cl_Sim* sim, char const* relation, bool recurse, std::vector<int>& printed);

  // Goods, money and production.
  bool Item(kernel::cl_CoreNode const& args);
  bool Stock(kernel::cl_CoreNode const& args);
  bool StockAdd(kernel::cl_CoreNode const& args);
  bool StockClear(kernel::cl_CoreNode const& args);
  bool Money(kernel::cl_CoreNode const& args);
  bool Production(kernel::cl_CoreNode const& args);
  // Characters.
  bool HitPoints(kernel::cl_CoreNode const& args);
  bool CourtProgress(kernel::cl_CoreNode const& args);
  bool SetAbility(kernel::cl_CoreNode const& args);
  bool SetAge(kernel::cl_CoreNode const& args);
  bool Experience(kernel::cl_CoreNode const& args);
  bool Title(kernel::cl_CoreNode const& args);
  bool Marry(kernel::cl_CoreNode const& args);
  bool GetChild(kernel::cl_CoreNode const& args);
  bool State(kernel::cl_CoreNode const& args);
  bool Impact(kernel::cl_CoreNode const& args, bool dynasty);
  bool Penalty(kernel::cl_CoreNode const& args);
  bool Behavior(kernel::cl_CoreNode const& args);
  bool AddMemoryEvent(kernel::cl_CoreNode const& args);
  // World, camera and engine checks.
  bool Schedule(kernel::cl_CoreNode const& args);
  bool ClassCheck(kernel::cl_CoreNode const& args, bool sizeOnly);
  bool Beam(kernel::cl_CoreNode const& args);
  bool CameraPosition(kernel::cl_CoreNode const& args);
  bool CameraRotation(kernel::cl_CoreNode const& args);
  bool Seed(kernel::cl_CoreNode const& args);
  bool UpdateSegment();
  bool Maximize(kernel::cl_CoreNode const& args);
  bool Offices(kernel::cl_CoreNode const& args);
  bool TakeOffice(kernel::cl_CoreNode const& args);

  // A command that changes the world runs in a single-player game only: the console's lines never
  // reach the other peers, so a change here would split them. Otherwise one error line; false.
  bool SinglePlayerOnly(char const* command);

  cl_OrvelWorld* m_pWorld = nullptr;
};

}  // namespace yarvo::orvelgameobjects
