// The framework's filter operations over one set of candidates: which candidates each keeps or
// what it puts in their place, with and without NOT, and the arguments that do not compile.
#include "FilterFixture.h"

namespace filtertest {
namespace {

class FilterOperations : public FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    // village (a house) holds p1, p2 and h1; h1 holds a door and links p2; s1 and "node" lie
    // elsewhere, "node" being no sim at all.
    m_spVillage = Add<cl_TestHouse>("village", {}, nullptr, false);
    auto p1 = Add("p1", {0, 0, 0}, m_spVillage);
    auto p2 = Add("p2", {300, 0, 0}, m_spVillage);
    auto h1 = Add<cl_TestHouse>("h1", {1000, 0, 0}, m_spVillage);
    Add<cl_SimObject>("s1", {0, 100, 0});
    cl_SmartPointer<cl_CoreNode> node = new cl_CoreNode("node");
    m_spSource->AddLink(*node);
    cl_SmartPointer<cl_CoreNode> door = new cl_CoreNode("Door");
    h1->AddChild(*door);
    h1->AddLink(*p2);

    p1->SetValueInt("Level", 5);
    p1->SetValueFloat("Gold", 2.5f);
    p1->SetValueInt("Active", 1);
    p1->SetValueString("Title", "Sir");
    p2->SetValueInt("Level", 2);
    p2->SetValueInt("Active", 0);
    p2->SetValueString("Title", "Lord");
    m_spHolder->AddAlias("Me", p1, true);
    m_spHolder->AddAlias("Far", h1, true);
  }
  cl_SmartPointer<cl_TestHouse> m_spVillage;
};

TEST_F(FilterOperations, KeepAndReplaceCandidates) {
  Names const all = {"p1", "p2", "h1", "s1", "node"};
  struct {
    char const* words;
    Names result;
  } const cases[] = {
      // Type: the class name without "cl_", in any case; "!=" and NOT keep the others
      {"(Object.Type == TestPeasant)", {"p1", "p2"}},
      {"(Object.Type == tESTpEASANT)", {"p1", "p2"}},
      {"(Object.Type == cl_TestPeasant)", {}},
      {"(Object.Type != TestPeasant)", {"h1", "s1", "node"}},
      {"NOT (Object.Type == TestPeasant)", {"h1", "s1", "node"}},
      {"NOT (Object.Type != TestPeasant)", {"p1", "p2"}},
      {"(Object.Type == SimObject)", {"s1"}},
      // DistanceTo: sims only, measured from the aliased object
      {"(Object.DistanceTo(Me) < 500.0])", {"p1", "p2", "s1"}},
      {"(Object.DistanceTo(Me) >= 300])", {"p2", "h1"}},
      {"NOT (Object.DistanceTo(Me) < 500.0])", {"h1"}},
      {"(Object.DistanceTo(Nobody) < 500.0])", {}},
      // ... a missing alias passes everything as an alternative
      {"(Object.DistanceTo(Nobody) < 1.0]) OR (Object.Type == TestHouse)", all},
      // Property: int, float, bool and text; a missing property fails, and passes with NOT
      {"(Object.Property.Level >= 3)", {"p1"}},
      {"NOT (Object.Property.Level >= 3)", {"p2", "h1", "s1", "node"}},
      {"(Object.Property.Gold > 2.0])", {"p1"}},
      {"(Object.Property.Gold <= 2)", {"p1"}},  // an integer value reads 2.5 as 2
      {"(Object.Property.Active == TRUE)", {"p1"}},
      {"(Object.Property.Active == FALSE)", {"p2"}},
      {"(Object.Property.Active > TRUE)", {}},
      {"(Object.Property.Title == Sir)", {"p1"}},
      {"(Object.Property.Title != Sir)", {"p2"}},
      // Expand: children, then links; with a class only those of it
      {"(Object.Type == TestHouse) ; (Object.Expand)", {"Door", "p2"}},
      {"(Object.Type == TestHouse) ; (Object.Expand())", {"Door", "p2"}},
      {"(Object.Type == TestHouse) ; (Object.Expand(TestPeasant))", {"p2"}},
      {"(Object.Type == TestHouse) ; (Object.Expand(cl_TestPeasant))", {"p2"}},
      // GetNearestAncestor, FindChild, GetParent: one result per candidate that has one
      {"(Object.GetNearestAncestor(TestHouse))", {"village", "village", "village"}},
      {"(Object.FindChild(door))", {"Door"}},
      {"(Object.Type != SimObject) AND (Object.Type != CoreNode) ; (Object.GetParent)",
       {"village", "village", "village"}},
      // IsObject, HasProperty, LacksProperty
      {"(Object.IsObject(Me))", {"p1"}},
      {"NOT (Object.IsObject(Me))", {"p2", "h1", "s1", "node"}},
      {"(Object.IsObject(Nobody))", {}},
      {"NOT (Object.IsObject(Nobody))", all},
      {"(Object.HasProperty(Level))", {"p1", "p2"}},
      {"NOT (Object.HasProperty(Level))", {"h1", "s1", "node"}},
      {"(Object.LacksProperty(Level))", {"h1", "s1", "node"}},
      {"NOT (Object.LacksProperty(Level))", {"p1", "p2"}},
  };
  for (auto const& c : cases) {
    std::string const text = std::string("__F(") + c.words + ")";
    EXPECT_EQ(Found(text), c.result) << text;
    EXPECT_EQ(Find(text), static_cast<int>(c.result.size())) << text;
  }
}

TEST_F(FilterOperations, ArgumentsAndNotThatDoNotCompile) {
  for (char const* words :
       {"(Object.Expand(NoSuchClass))", "(Object.GetNearestAncestor(NoSuchClass))",
        "(Object.GetNearestAncestor)",
        // NOT before an operation that replaces candidates
        "NOT (Object.Expand)", "NOT (Object.GetNearestAncestor(TestHouse))",
        "NOT (Object.FindChild(Door))", "(Object.HasProperty(Level)) AND NOT (Object.GetParent)"}) {
    std::string const text = std::string("__F(") + words + ")";
    EXPECT_EQ(m_spManager->CreateFilter(text.c_str(), 7), nullptr) << text;
    EXPECT_EQ(Find(text), 0) << text;
  }
}

}  // namespace
}  // namespace filtertest
