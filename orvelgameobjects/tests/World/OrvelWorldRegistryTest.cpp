// The world root's registry of game objects and its look-ups.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"

namespace worldtest {
namespace {

using services::cl_Vector3;

// A settlement subclass, so that kind queries meet a derived class.
class cl_TownDouble : public cl_Settlement {
 public:
  st_ObjectCreateStruct* GetCreateStruct() const override;
};
// The create struct stores this function's address and the order test calls the same kind of
// pointer to build objects, so the result is typed as the common root and not as the town class.
cl_Root* MakeTown() { return new cl_TownDouble(); }
// Passing the address of cl_Settlement's create struct links the two classes for kind queries.
// Definition order matters: the struct needs MakeTown above it, and GetCreateStruct below needs
// the struct.
st_ObjectCreateStruct g_TownCS("cl_TownDouble", &MakeTown, &cl_Settlement::m_cs, 0);
st_ObjectCreateStruct* cl_TownDouble::GetCreateStruct() const { return &g_TownCS; }

// Game-object classes whose create structs lie in memory in another order than their handles.
#define ORDER_DOUBLE(name)                                                          \
  class name : public cl_OrvelObject {                                              \
   public:                                                                          \
    st_ObjectCreateStruct* GetCreateStruct() const override;                        \
  };                                                                                \
  cl_Root* Make##name() { return new name(); }                                      \
  st_ObjectCreateStruct g_##name##CS(#name, &Make##name, &cl_OrvelObject::m_cs, 0); \
  st_ObjectCreateStruct* name::GetCreateStruct() const { return &g_##name##CS; }
// One use yields a class, its factory and a global create struct with a pasted name, such as
// g_cl_OrderAlphaCS, which the order test refers to directly. All four derive straight from
// cl_OrvelObject, so one kind query gathers them.
ORDER_DOUBLE(cl_OrderAlpha)
ORDER_DOUBLE(cl_OrderBravo)
ORDER_DOUBLE(cl_OrderCharlie)
ORDER_DOUBLE(cl_OrderDelta)
#undef ORDER_DOUBLE

template <class T>
cl_SmartPointer<T> Make(int id) {
  // The smart pointer takes hold of the new object at once, and the caller keeps it alive by
  // holding the returned copy. Nothing is attached here: a test either calls Attach itself or
  // passes the object to Enter.
  cl_SmartPointer<T> object = new T();
  object->SetID(id);
  return object;
}

class OrvelWorldRegistryTest : public OrvelWorldFixture {};

// Table-driven: a case does its look-ups in a fresh world and appends a word or number per answer,
// with "-" where nothing is found. A single string comparison then covers the whole sequence, and
// the position of the first difference shows which query changed.
TEST_F(OrvelWorldRegistryTest, EdgeCases) {
  struct st_Case {
    char const* m_Name;
    // The fixture is passed along with the world because some cases call its Enter, while others
    // attach objects directly.
    std::function<std::string(OrvelWorldRegistryTest&, cl_OrvelWorld&)> m_Run;
    std::string m_Expected;
  };
  std::vector<st_Case> const cases = {
      {"two of a class, the first detached",
       [](OrvelWorldRegistryTest&, cl_OrvelWorld& w) {
         auto a = Make<cl_Market>(50), b = Make<cl_Market>(51);
         w.Attach(a);
         w.Attach(b);
         // Counting is tried through both overloads, first by create struct and then by the
         // integer handle it converts to. They must agree: 2 before the detach, 1 after it.
         std::string out = std::to_string(w.CountOrvelObjectsExact(&cl_Market::m_cs));
         out += w.Detach(a) ? " detached" : " kept";
         out += " " + std::to_string(w.CountOrvelObjectsExact(static_cast<int>(cl_Market::m_cs)));
         // The list pointer may be dereferenced here because b is still attached. With a gone, the
         // front element is object 51.
         out +=
             " " + std::to_string(
                       w.GetOrvelObjectsExact(static_cast<int>(cl_Market::m_cs))->front()->GetID());
         // Detach reports whether it removed something, so repeating it for the same object gives
         // false.
         out += w.Detach(a) ? " again" : " not again";
         w.Detach(b);
         return out;
       },
       "2 detached 1 51 not again"},
      {"detach of null, unknown class, empty registry",
       [](OrvelWorldRegistryTest&, cl_OrvelWorld& w) {
         // This market is never attached, so its Detach must return false without disturbing the
         // empty registry.
         auto a = Make<cl_Market>(50);
         w.Attach(nullptr);
         std::string out = w.Detach(nullptr) ? "null" : "-";
         out += w.Detach(a) ? " unknown" : " -";
         out += " " + std::to_string(w.CountOrvelObjectsExact(&cl_Dynasty::m_cs));
         // A class without objects has the count 0 but a null list, not an empty one, so callers
         // must test the pointer before using it.
         out += w.GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs)) ? " list" : " no list";
         return out;
       },
       "- - 0 no list"},
      {"a kind counts its derived classes",
       [](OrvelWorldRegistryTest&, cl_OrvelWorld& w) {
         auto s = Make<cl_Settlement>(60);
         auto t = Make<cl_TownDouble>(61);
         auto d = Make<cl_Dynasty>(62);
         for (cl_OrvelObject* o : {static_cast<cl_OrvelObject*>(s), static_cast<cl_OrvelObject*>(t),
                                   static_cast<cl_OrvelObject*>(d)})
           w.Attach(o);
         // The vector starts with the dynasty in it to show that GetOrvelObjects replaces old
         // contents. The settlement and the town double give size 2; appending would give 3.
         std::vector<cl_OrvelObject*> out = {d};
         // The kind query matches the town double as well as the plain settlement.
         // GetSettlementCount is stricter: it answers 1 for the same two objects. The unknown
         // handle 12345 counts as 0.
         w.GetOrvelObjects(static_cast<int>(cl_Settlement::m_cs), &out);
         std::string text =
             std::to_string(w.CountOrvelObjects(static_cast<int>(cl_Settlement::m_cs))) + " " +
             std::to_string(out.size()) + " " +
             std::to_string(w.CountOrvelObjects(static_cast<int>(cl_OrvelObject::m_cs))) + " " +
             std::to_string(w.CountOrvelObjects(12345)) + " " +
             std::to_string(w.GetSettlementCount());
         w.Detach(s);
         w.Detach(t);
         w.Detach(d);
         return text;
       },
       "2 2 3 0 1"},
      {"identifiers 0 and -5, a kept dead man",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         f.Enter(Make<cl_Dynasty>(0), 0);  // identifier 0 is handed the next free one
         cl_SmartPointer<playcore::cl_SimObject> dead = new playcore::cl_SimObject();
         dead->SetID(70);
         // The dead man is put into this map without being attached to the world. GetObjectByID
         // still finds him, while GetOrvelObjectByID does not return this plain cl_SimObject.
         w.GetDeadMen()[70] = dead;
         std::string out = w.GetObjectByID(0) ? "0" : "-";
         out += w.GetObjectByID(-5) ? " -5" : " -";
         out += w.GetObjectByID(70) == dead ? " dead" : " lost";
         out += w.GetOrvelObjectByID(70) ? " game object" : " no game object";
         w.GetDeadMen().clear();
         return out;
       },
       "- - dead no game object"},
      {"two settlements equally near, a trading post nearer",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         // Positions are set in the world: a game object outside one has none.
         auto post = f.Enter(Make<cl_Settlement>(0), 80);
         // At distance 1 the post would win on distance alone; marking it as a Kontor takes it out
         // of the search. It still counts as a settlement by index, which is why GetSettlement(0)
         // returns 80.
         post->SetPosition(cl_Vector3{1, 0, 0});
         post->SetKontor(true);
         f.Enter(Make<cl_Settlement>(0), 81)->SetPosition(cl_Vector3{10, 0, 0});
         // Objects 81 and 82 both lie 10 from the origin and 83 lies 11 away. The tie goes to 81,
         // which was entered first and has the lower identifier.
         f.Enter(Make<cl_Settlement>(0), 82)->SetPosition(cl_Vector3{-10, 0, 0});
         f.Enter(Make<cl_Settlement>(0), 83)->SetPosition(cl_Vector3{0, 0, 11});
         cl_SmartPointer<playcore::cl_Position> at = new playcore::cl_Position();
         std::string out = std::to_string(w.GetNearestSettlement(cl_Vector3{0, 0, 0})->GetID());
         out += " " + std::to_string(w.GetNearestSettlement(at.Get())->GetID());
         // The cast selects the node overload. A null node does not end in a null result: a
         // settlement is still returned.
         out += w.GetNearestSettlement(static_cast<kernel::cl_CoreNode*>(nullptr)) ? " origin"
                                                                                   : " none";
         // Valid indices run from 0 to the count minus one; both neighbours of that range give
         // null.
         out += w.GetSettlement(-1) ? " -1" : " -";
         out += w.GetSettlement(w.GetSettlementCount()) ? " count" : " -";
         out += " " + std::to_string(w.GetSettlement(0)->GetID());
         return out;
       },
       "81 81 origin - - 80"},
      {"control handed from the local player to a computer dynasty",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         auto player = f.Enter(Make<cl_Dynasty>(0), 90);
         auto computer = f.Enter(Make<cl_Dynasty>(0), 91);
         player->SetPlayer(true);
         // The local player is known by identifier, separately from the dynasty's player flag.
         // TakeControl has to move both, so afterwards the local identifier is 91, the flags are
         // exchanged and the look-up returns the new dynasty.
         w.SetLocalPlayerDynastyId(90);
         std::string out = w.TakeControl(player, computer) ? "taken" : "refused";
         out += " local " + std::to_string(w.GetLocalPlayerDynastyId());
         out += player->IsPlayer() ? " player" : " computer";
         out += computer->IsPlayer() ? " player" : " computer";
         out += w.GetLocalPlayerDynasty() == computer ? " found" : " lost";
         // Handing a dynasty to itself is refused, as is a null source on the next line. Both run
         // after the successful transfer, so the computer dynasty is already the player here.
         out += w.TakeControl(computer, computer) ? " self" : " -";
         out += w.TakeControl(nullptr, computer) ? " null" : " -";
         return out;
       },
       "taken local 91 computer player found - -"},
      {"the Dynasties node, made on first look-up",
       [](OrvelWorldRegistryTest&, cl_OrvelWorld& w) {
         std::string out = w.FindChild("Dynasties") ? "present" : "absent";
         out += " " + std::to_string(w.GetLocalPlayerDynastyId());
         out += w.FindChild("Dynasties") == w.GetDynastyNode() ? " made" : " missing";
         out += w.GetLocalPlayerDynasty() ? " local" : " no local";
         // The identifier is stored although this case never enters a dynasty 5. A set identifier
         // therefore does not prove that GetLocalPlayerDynasty has something to return.
         w.SetLocalPlayerDynastyId(5);
         out += " " + std::to_string(w.GetLocalPlayerDynastyId());
         return out;
       },
       "absent -1 made no local 5"},
      {"dynasties by number and flag, family members, the imperial capital",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         auto first = f.Enter(Make<cl_Dynasty>(0), 100);
         auto second = f.Enter(Make<cl_Dynasty>(0), 101);
         first->SetDynastyNumber(0);
         second->SetDynastyNumber(1);
         first->SetFlagNumber(4);
         // Both dynasties carry flag 4 on purpose: the flag look-up must settle on the first one,
         // 100. Numbers differ from identifiers, so number 1 leads to 101.
         second->SetFlagNumber(4);
         // The family member is put into the dynasty's family node and not attached to the world.
         // GetSimByID finds 300 when its second argument is true and gives null when it is false.
         second->GetFamilyNode().push_back(Make<cl_OrvelObject>(300));
         auto town = f.Enter(Make<cl_Settlement>(0), 102);
         std::string out = std::to_string(w.GetDynastyByNumber(1)->GetID());
         out += " " + std::to_string(w.GetDynastyByFlagID(4)->GetID());
         out += w.GetDynastyByNumber(7) ? " 7" : " -";
         out += w.GetSimByID(300, false) ? " sim" : " -";
         out +=
             " " + std::to_string(w.GetSimByID(300, true) ? w.GetSimByID(300, true)->GetID() : -1);
         // Identifier 102 exists but belongs to a settlement, so the look-up by dynasty must give
         // null and not a wrongly typed object.
         out += w.GetDynastyByID(102) ? " town as dynasty" : " -";
         out += " " + std::to_string(w.GetImperialCapitalId());
         w.SetImperialCapital(town);
         out += " " + std::to_string(w.GetImperialCapital()->GetID());
         // Null clears the capital, which brings the identifier back to -1, the value it had
         // before one was set.
         w.SetImperialCapital(nullptr);
         out += " " + std::to_string(w.GetImperialCapitalId());
         return out;
       },
       "101 100 - - 300 - -1 102 -1"},
      {"positions and rotations of positions, objects and other nodes",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         auto area = f.Enter(Make<cl_Settlement>(0), 110);
         cl_SmartPointer<playcore::cl_Position> place = new playcore::cl_Position();
         place->SetPosition(cl_Vector3{1, 2, 3});
         place->SetMoveAreaID(110);
         cl_SmartPointer<kernel::cl_CoreNode> plain = new kernel::cl_CoreNode();
         // The nines are markers that reveal whether a query wrote to its output. For the
         // position, z becomes 3; for the plain node it stays 9, so a failed query leaves the
         // caller's vector alone.
         cl_Vector3 position{9, 9, 9}, rotation{9, 9, 9};
         // For a position the returned node is its move area, resolved from identifier 110 to the
         // settlement entered above.
         std::string out = w.GetPosition(place, position) == area ? "area" : "-";
         out += " " + std::to_string(static_cast<int>(position.z));
         position = cl_Vector3{9, 9, 9};
         out += w.GetPosition(plain, position) ? " plain" : " -";
         out += " " + std::to_string(static_cast<int>(position.z));
         out += w.GetRotation(plain, rotation) ? " turned" : " -";
         out += w.GetRotation(area, rotation) ? " turned" : " -";
         return out;
       },
       "area 3 - 9 - turned"},
      {"terrain, resources and 3D caches",
       [](OrvelWorldRegistryTest&, cl_OrvelWorld& w) {
         std::string out = w.GetTerrain() ? "terrain" : "-";
         out += " " + std::to_string(w.GetTerrainID());
         cl_SmartPointer<playcore::cl_SimObject> terrain = new cl_Terrain();
         terrain->SetName("Terrain");
         terrain->SetID(120);
         // The terrain identifier was -1 a moment ago and is 120 after this call, so an earlier
         // failed look-up must not be remembered. The resources node is then found beneath the
         // terrain.
         w.AddChild(*terrain);
         cl_SmartPointer<kernel::cl_CoreNode> resources = new kernel::cl_CoreNode("Resources");
         terrain->AddChild(*resources);
         out += " " + std::to_string(w.GetTerrainID());
         out += w.GetResourceNode() == resources ? " resources" : " -";
         out += w.GetTerrain3D() ? " 3D" : " -";
         out += cl_OrvelWorld::GetScene3D(nullptr) || cl_OrvelWorld::GetWorld3D(nullptr) ? " scene"
                                                                                         : " -";
         return out;
       },
       "- -1 120 resources - -"},
      {"a position as a target object; world positions; queries without a path finder",
       [](OrvelWorldRegistryTest& f, cl_OrvelWorld& w) {
         auto town = f.Enter(Make<cl_Settlement>(0), 130);
         cl_SmartPointer<playcore::cl_Position> place = new playcore::cl_Position();
         place->SetPosition(cl_Vector3{4, 0, 5});
         place->SetMoveAreaID(130);
         std::string out = w.Position2OrvelObject(nullptr) ? "made" : "-";
         // The object made from a position takes over both its place and its move area: identifier
         // 130 comes back as the town itself.
         cl_OrvelObject* target = w.Position2OrvelObject(place);
         out += target && target->GetMoveArea() == town ? " at the town" : " lost";
         out += target && target->GetPosition() == cl_Vector3(4, 0, 5) ? " placed" : " unplaced";
         cl_Vector3 world;
         out += w.GetWorldPos(cl_Vector3{1, 2, 3}, town, world) ? " room" : " -";
         out += w.CheckLoadingDistance(town, target) ? " in reach" : " -";
         // With a null first argument these static queries answer with fixed values: 0 for the
         // terrain type and -1 for both forms of the move weight.
         out += " " + std::to_string(cl_OrvelWorld::GetTerrainType(nullptr, cl_Vector3{}, 0));
         out += " " + std::to_string(static_cast<int>(
                          cl_OrvelWorld::GetOutdoorSimMoveWeight(nullptr, cl_Vector3{}, 0)));
         out += " " + std::to_string(
                          static_cast<int>(cl_OrvelWorld::GetOutdoorSimMoveWeight(nullptr, 0, 3)));
         return out;
       },
       "- at the town placed - - 0 -1 -1"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
    // The new world takes the fixture's slot so that Enter and the case work on the same one,
    // while the local variable keeps the fixture's own world alive. The swap comes after the Init
    // assertion, so a failed Init leaves the fixture untouched.
    std::swap(world, m_spWorld);
    // A mismatch must not end the test here, because the clean-up and the swap back below still
    // have to run; hence EXPECT and not ASSERT.
    EXPECT_EQ(c.m_Run(*this, *m_spWorld), c.m_Expected);
    m_spWorld->Exit();
    // Emptied between cases so that the next world starts without entries from this one.
    m_Kept.clear();
    std::swap(world, m_spWorld);
  }
}

// Every peer walks the registry in one order: by class handle, which is the same in every
// process, never by where the classes happen to lie in memory.
TEST_F(OrvelWorldRegistryTest, ClassesAreOrderedByHandleNotByAddress) {
  std::vector<st_ObjectCreateStruct*> classes = {&g_cl_OrderAlphaCS, &g_cl_OrderBravoCS,
                                                 &g_cl_OrderCharlieCS, &g_cl_OrderDeltaCS};
  auto byAddress = classes;
  // std::less gives a total order even for pointers to unrelated objects, which the built-in
  // comparison does not promise.
  std::sort(byAddress.begin(), byAddress.end(), std::less<st_ObjectCreateStruct*>());
  auto byHandle = classes;
  std::sort(byHandle.begin(), byHandle.end(),
            [](st_ObjectCreateStruct* a, st_ObjectCreateStruct* b) {
              return static_cast<int>(*a) < static_cast<int>(*b);
            });
  // If both orders were the same, a registry sorted by address would pass as well and the test
  // would prove nothing, so it stops here.
  ASSERT_NE(byAddress, byHandle)
      << "the fixture must lay its classes out against their handle order";

  std::vector<cl_SmartPointer<cl_OrvelObject>> objects;
  for (st_ObjectCreateStruct* cs : classes) {
    // The factory returns a bare cl_Root pointer; the cast result goes straight into a smart
    // pointer, which holds the object until the end of the test.
    objects.push_back(DynamicCast<cl_OrvelObject>(cs->m_CreateFunc()));
    m_spWorld->Attach(objects.back());
  }
  std::vector<cl_OrvelObject*> found;
  m_spWorld->GetOrvelObjects(static_cast<int>(cl_OrvelObject::m_cs), &found);
  std::vector<st_ObjectCreateStruct*> order;
  // With one object per class, the sequence of objects found is also the sequence of classes
  // walked. The comparison also needs the fixture's world to hold no other game objects.
  for (cl_OrvelObject* object : found) order.push_back(object->GetCreateStruct());
  EXPECT_EQ(order, byHandle);
  std::vector<int> keys;
  // The registry's own map is checked too: its keys are the class handles, and plain iteration
  // must give them in ascending order.
  for (auto const& [key, list] : m_spWorld->GetOrvelObjects()) keys.push_back(key);
  std::vector<int> handles;
  for (st_ObjectCreateStruct* cs : byHandle) handles.push_back(static_cast<int>(*cs));
  EXPECT_EQ(keys, handles);
  for (auto& object : objects) m_spWorld->Detach(object);
}

}  // namespace
}  // namespace worldtest
