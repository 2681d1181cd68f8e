// What code holding only a pointer to a sim, or an object that may be one, most often needs
// without the sim's whole class: the class record, the game object it is, the cast to a sim,
// its office and character, and the few questions and orders its light users give. Each is
// one call of the sim's own member, defined beside cl_Sim.
#pragma once

#include <cstdint>

namespace yarvo {
class cl_Root;
struct st_ObjectCreateStruct;
}  // namespace yarvo

namespace yarvo::kernel {
class cl_CoreNode;
}
namespace yarvo::playcore {
class cl_Measure;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_CharacterModel;
class cl_CharacterSystem;
class cl_Cutscene;
class cl_MovingSimObject;
class cl_Office;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Sim;
enum en_CharacterClassType : int32_t;
enum en_NobilityTitle : int32_t;

// The sims' class record (cl_Sim::m_cs), for scans of the world's lists by class and for kind
// tests by record.
st_ObjectCreateStruct& SimClass();
// Makes a sim through the world at the place (cl_Sim::Create: a building becomes its home);
// null when the world makes none.
cl_Sim* CreateSim(cl_OrvelWorld* world, kernel::cl_CoreNode* place, int templateID, int32_t gender,
                  int32_t profession, int32_t characterClass);
// The sim as the game object it is; null for null.
cl_OrvelObject* SimObject(cl_Sim* sim);
cl_OrvelObject const* SimObject(cl_Sim const* sim);
// The object as a sim; null for null and for any other object.
cl_Sim* AsSim(cl_Root* object);
cl_Sim const* AsSim(cl_Root const* object);
// The sim as the moving object it is; null for null.
cl_MovingSimObject* SimMover(cl_Sim* sim);
// The office the sim holds; null for null and for a sim without office.
cl_Office* SimOffice(cl_Sim* sim);
// Where the sim's office is (cl_Sim::GetOffice's town, level and index); false for null (the
// three left as they are) and for a sim without office.
bool SimOfficePlace(cl_Sim const* sim, int& settlementID, int& level, int& index);
// Gives the sim the office or takes its office away (cl_Sim::SetOffice); false for null.
bool SimSetOffice(cl_Sim* sim, cl_Office* office, bool flag);
// Hires the sim, which must not be null (cl_Sim::Hire): null when hired, else the refusal.
char const* SimHire(cl_Sim* sim, cl_OrvelObject* employer, int32_t profession, bool payHandsel,
                    playcore::cl_Measure* cause);
// The sim's wage (cl_Sim::GetWage); 0 for null.
float SimWage(cl_Sim* sim);
// Whether the sim works now (cl_Sim::IsWorkingTime); false for null.
bool SimIsWorkingTime(cl_Sim* sim);
// The handsel the employer pays for a sim of the level (cl_Sim::GetHandsel, the class-wide one).
float SimHandsel(cl_OrvelObject* employer, int level);
// Marks the sim as a cart's driver (cl_Sim::SetCartDriver); nothing for null.
void SimSetCartDriver(cl_Sim* sim, bool driver);
// Whether employers may hire the sim (cl_Sim::SetCanBeHired); nothing for null.
void SimSetCanBeHired(cl_Sim* sim, bool canBeHired);
// The sim's character system and character model; null for null and while it has none.
cl_CharacterSystem* SimCharacterSystem(cl_Sim const* sim);
cl_CharacterModel* SimCharacterModel(cl_Sim const* sim);
// The sim's profession (cl_Sim::GetProfession); 0 for null.
int32_t SimProfession(cl_Sim const* sim);
// The sim's rank among the townsfolk (cl_Sim::GetRank); 0 for null.
int SimRank(cl_Sim* sim);
// The sim's character class (cl_Sim::GetClass); 0 for null.
en_CharacterClassType SimCharacterClass(cl_Sim const* sim);
// The sim's character level (cl_Sim::GetLevel); 0 for null.
int SimLevel(cl_Sim const* sim);
// The sim's nobility title (cl_Sim::GetNobilityTitle); 0 for null.
en_NobilityTitle SimNobilityTitle(cl_Sim* sim);
// Gives the sim the title (cl_Sim::SetNobilityTitle); false for null.
bool SimSetNobilityTitle(cl_Sim* sim, en_NobilityTitle title, bool immediate);
// Whether the sim is a member of a dynasty's family; false for null.
bool SimIsDynastySim(cl_Sim const* sim);
// Whether the sim's character is male; false for null and without a character.
bool SimIsMale(cl_Sim const* sim);
// Makes the building the sim's home, moving it to the building's town (cl_Sim::SetHome);
// false for null.
bool SimSetHome(cl_Sim* sim, cl_Building* home);
// The sim takes the religion (0 catholic, 1 protestant, -1 none) at the church
// (cl_Sim::ChangeReligionTo); nothing for null.
void SimChangeReligionTo(cl_Sim* sim, int religion, cl_Building* church);
// Whether the sim stands in a building rather than on the terrain; false for null.
bool SimIsInsideBuilding(cl_Sim* sim);
// Puts the model in the sim's right (or left) hand, "" empties it (cl_Sim::SetHandObject);
// nothing for null.
void SimSetHandObject(cl_Sim* sim, bool right, char const* model);
// The sim buys one unit of goods of the kind where it is (cl_Sim::ConsumeGoods); false for null.
bool SimConsumeGoods(cl_Sim* sim, bool setKind, int kind);
// The sim tells the other its events (cl_Sim::TradeMemoryEvents): how many were new; 0 for null.
int SimTradeMemoryEvents(cl_Sim* sim, cl_Sim* other, cl_Sim* actorFilter, bool unused);
// The sim's quest talk with the partner (cl_Sim::QuestTalk); false for null.
bool SimQuestTalk(cl_Sim* sim, cl_Sim* partner);
// The cutscene the sim plays in; null for null and outside cutscenes.
cl_Cutscene* SimCutscene(cl_Sim const* sim);
// Whether the sim plays the role (alias) in a running cutscene of that name
// (cl_Sim::HasCutsceneRole); false for null.
bool SimHasCutsceneRole(cl_Sim* sim, char const* cutsceneName, char const* alias);

// The sims' class-wide tables: the name lists (a new world may speak another language) and
// everything the class keeps (when the library exits).
void FreeSimNames();
// The language new sims' names are drawn in (cl_Sim::SetNameLanguage; null: "english").
void SetSimNameLanguage(char const* language);
void FreeSimStatics();

}  // namespace yarvo::orvelgameobjects
