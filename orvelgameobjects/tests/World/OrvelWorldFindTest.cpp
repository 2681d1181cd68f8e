// The world root's near-object searches and what a viewer may see of them.
#include <algorithm>
#include <vector>

#include "ObjectWorldFixture.h"
#include "SimDouble.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/Position.h"

namespace objtest {
namespace {

using yarvo::services::cl_Vector3;

constexpr char kFindStateSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (18, 'hidden', NULL);
)";

class OrvelWorldFind : public ObjectWorldFixture {};

// Sorted because the order in which a search finds objects is not part of what the tests check.
// The indoor test compares the whole list with ids written in creation order, so it relies on ids
// rising from one Make to the next.
std::vector<int> IDs(std::vector<yarvo::playcore::cl_SimObject*> const& found) {
  std::vector<int> ids;
  for (auto* object : found) ids.push_back(object->GetID());
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(OrvelWorldFind, AViewerSeesItsOwnHiddenObjectsButNoOtherDynastys) {
  Open(kFindStateSql);
  auto* three = Make<cl_Dynasty>("cl_Dynasty");
  auto* seven = Make<cl_Dynasty>("cl_Dynasty");
  ASSERT_TRUE(three && seven);
  // Hands back the id rather than the object, since the checks below look for ids in the sorted
  // results. The owner is set for open and hidden objects alike, so only the state separates the
  // two.
  auto place = [&](cl_Dynasty* owner, bool hidden, cl_Vector3 at) {
    cl_OrvelObject* object = Make();
    object->SetPosition(at);
    object->SetDynasty(owner);
    if (hidden) object->SetState(STATE_HIDDEN, true);
    return object->GetID();
  };
  int const hiddenOfThree = place(three, true, {10, 0, 0});
  int const hiddenOfSeven = place(seven, true, {0, 0, 10});
  int const openOfThree = place(three, false, {-10, 0, 0});
  // At 900 this one lies outside the range of 100 used below, while the other three are 10 from
  // the origin.
  int const far = place(three, false, {900, 0, 0});
  cl_SmartPointer<yarvo::playcore::cl_Position> here = new yarvo::playcore::cl_Position();

  std::vector<yarvo::playcore::cl_SimObject*> everything;
  // _Find takes no viewer, so hidden objects of either dynasty are found; only the range leaves
  // something out. The limit of -1 does not cut the list short.
  m_spWorld->_Find(&everything, *here, 100, -1, 0, 0);
  std::vector<int> const near = IDs(everything);
  EXPECT_TRUE(std::count(near.begin(), near.end(), hiddenOfThree));
  EXPECT_FALSE(std::count(near.begin(), near.end(), far));

  std::vector<yarvo::playcore::cl_SimObject*> seen;
  // Find also takes the id of the viewer's dynasty, here seven, and drops what that dynasty may
  // not see.
  m_spWorld->Find(&seen, *here, seven->GetID(), 100, -1, 0, 0);
  std::vector<int> const visible = IDs(seen);
  EXPECT_FALSE(std::count(visible.begin(), visible.end(), hiddenOfThree));
  EXPECT_TRUE(std::count(visible.begin(), visible.end(), hiddenOfSeven));
  EXPECT_TRUE(std::count(visible.begin(), visible.end(), openOfThree));
  // Exactly one object may be missing from the viewer's list, the hidden one of three. Comparing
  // sizes also covers whatever else the world root returned in the first search.
  EXPECT_EQ(visible.size() + 1, near.size());

  // A count limit stops the search.
  std::vector<yarvo::playcore::cl_SimObject*> one;
  m_spWorld->_Find(&one, *here, 100, 1, 0, 0);
  EXPECT_EQ(one.size(), 1u);
}

// Inside a building the search goes over the sims linked to it: only sims, only those in the
// building itself, not the searcher, within the range.
TEST_F(OrvelWorldFind, IndoorsOverTheSimsOfTheBuilding) {
  Open(kFindStateSql);
  auto* building = Make<yarvo::playcore::cl_SimObject>("cl_Building");
  auto* other = Make<yarvo::playcore::cl_SimObject>("cl_Building");
  ASSERT_TRUE(building && other) << "a building class is registered by the object tests";
  // Every object is linked to the sims node of the same building, whatever its own area or class.
  // The search therefore meets all of them and has to reject the wrong ones by area, class,
  // distance and identity.
  auto inside = [&](char const* className, yarvo::playcore::cl_SimObject* area, cl_Vector3 at) {
    auto* sim = Make<yarvo::playcore::cl_SimObject>(className);
    sim->SetPosition(at);
    sim->SetMoveArea(area, false);
    building->GetSimsNode()->AddLink(*sim);
    return sim;
  };
  auto* near = inside("cl_Sim", building, {5, 0, 0});
  auto* nearToo = inside("cl_Sim", building, {0, 0, 6});
  inside("cl_Sim", building, {50, 0, 0});       // beyond the range
  inside("cl_Sim", other, {1, 0, 0});           // in another building
  inside("cl_SimObject", building, {1, 0, 0});  // no sim
  auto* searcher = inside("cl_Sim", building, {0, 0, 0});
  // If the move area had not been taken over, the search would not run as an indoor one and the
  // result below would prove nothing.
  ASSERT_EQ(near->GetMoveAreaID(), building->GetID());

  std::vector<yarvo::playcore::cl_SimObject*> found;
  m_spWorld->_Find(&found, *searcher, 10, -1, 0, 0);
  // The distances are 5 and 6, within the range of 10. The searcher itself is at distance 0 and
  // must still be left out.
  EXPECT_EQ(IDs(found), (std::vector<int>{near->GetID(), nearToo->GetID()}));
  // Emptied so that the size below counts the limited search alone.
  found.clear();
  m_spWorld->_Find(&found, *searcher, 10, 1, 0, 0);
  EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace objtest
