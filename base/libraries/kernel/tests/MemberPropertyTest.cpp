/*
 * Covers properties that stand for something else: a member of an object, a function to call, or a
 * set of curves. A member property holds a pointer to the member, so reads and writes go straight
 * to it, and a change made through the holder also runs the callback registered for that name.
 * Which kinds of source a property accepts differs by class and by the call used, so refusals are
 * tested as closely as successes.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/GraphProperty.h"
#include "kernel/MemberProperty.h"
#include "kernel/PropertyHolder.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

// An object that publishes its members, as the AI base object publishes "Pause".
class cl_Agent : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The members have their defaults by the time this body runs, so the properties bind to
  // initialised values.
  cl_Agent() {
    InitCallbacks();
    AddProperty(*new cl_BoolMemberProperty("Pause", this, &m_bPause));
    AddProperty(*new cl_Int32MemberProperty("Level", this, &m_Level));
    AddProperty(*new cl_StringMemberProperty("Motto", this, &m_Motto));
    AddProperty(*new cl_FunctionMemberProperty(
        "Pause/Unpause", cl_FunctionMemberProperty::st_Value(this, &cl_Agent::TogglePause)));
  }
  // The count shows how often the function ran, which the flag alone cannot: two calls would leave
  // it unchanged.
  bool TogglePause() {
    m_bPause = !m_bPause;
    ++m_Toggles;
    return true;
  }
  bool OnPause(cl_Property const&) {
    ++m_PauseCalls;
    return true;
  }

  bool m_bPause = true;
  int m_Level = 3;
  cl_String m_Motto = "Work";
  int m_Toggles = 0;
  int m_PauseCalls = 0;
};

YARVO_IMPLEMENT_CLASS(cl_Agent, cl_PropertyHolder, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Agent)

void cl_Agent::CreateCallbacks(t_CallbackMap& map) {
  // Registers the base class's callbacks too; without this call the map would hold only the one
  // added below.
  cl_PropertyHolder::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Pause", &cl_Agent::OnPause);
}

}  // namespace

TEST(MemberProperty, WritesGoThroughToTheMember) {
  cl_SmartPointer<cl_Agent> agent(new cl_Agent());
  EXPECT_EQ(agent->GetValueInt("Pause"), 1);
  cl_IntProperty zero("Pause", 0);
  EXPECT_TRUE(agent->ChangeProperty(zero));
  EXPECT_FALSE(agent->m_bPause);
  EXPECT_EQ(agent->m_PauseCalls, 1);
  // Only int and bool-member sources: a bool property is refused, with no callback.
  EXPECT_FALSE(agent->ChangeProperty(cl_BoolProperty("Pause", true)));
  EXPECT_FALSE(agent->m_bPause);
  EXPECT_EQ(agent->m_PauseCalls, 1);

  agent->SetValueFloat("Level", 7.9f);
  // The fraction is cut off, not rounded: 7.9 becomes 7.
  EXPECT_EQ(agent->m_Level, 7);
  agent->SetValueString("Level", "12");  // a string source is not taken by an int member
  EXPECT_EQ(agent->m_Level, 7);
  // Parsing text is a separate path from setting a string, so the same member that refused "12"
  // takes "-4".
  EXPECT_TRUE(agent->String2Value("Level", "-4"));
  EXPECT_EQ(agent->m_Level, -4);

  // The member is the value: a change made by the owner is what the property reports.
  agent->m_Level = 21;
  agent->m_bPause = true;
  EXPECT_EQ(agent->GetValueInt("Level"), 21);
  EXPECT_EQ(agent->GetValueInt("Pause"), 1);
  // The clone is a plain int property with the value 21 of its own, no longer tied to the member.
  cl_SmartPointer<cl_Property> level(agent->GetProperty("Level")->CloneProperty());
  EXPECT_TRUE(level->IsExactly<cl_IntProperty>());
  EXPECT_EQ(cl_IntProperty::GetValue(*level), 21);

  EXPECT_TRUE(agent->String2Value("Pause", "false"));
  EXPECT_FALSE(agent->m_bPause);
  // The count went from 1 to 2 through the text change alone; the owner's direct write to the
  // member ran no callback.
  EXPECT_EQ(agent->m_PauseCalls, 2);
}

TEST(MemberProperty, StringMembersConvertTheirTextAlways) {
  cl_SmartPointer<cl_Agent> agent(new cl_Agent());
  cl_Property* motto = agent->GetProperty("Motto");
  // Preset to 5, so that the 0 read below is known to have been written by the call.
  int number = 5;
  EXPECT_TRUE(motto->GetValueInt(number));  // text that is no number still answers
  EXPECT_EQ(number, 0);
  cl_String text;
  EXPECT_FALSE(motto->Value2String(text));
  EXPECT_TRUE(agent->String2Value("Motto", "Trade"));
  EXPECT_EQ(agent->m_Motto, "Trade");
  EXPECT_STREQ(cl_StringMemberProperty::GetValue(*motto), "Trade");
  // A plain string property is refused as a source, while another string member property is
  // accepted further down.
  EXPECT_FALSE(motto->Set(cl_StringProperty("Motto", "x")));

  // With no member behind it, reading and setting both fail until SetValue gives it a string.
  cl_StringMemberProperty unbound("Loose", nullptr, nullptr);
  EXPECT_FALSE(unbound.GetValueInt(number));
  EXPECT_FALSE(unbound.Set(*motto));
  unbound.SetValue("own");  // makes a string of its own, freed with the property
  EXPECT_TRUE(motto->Set(unbound));
  EXPECT_EQ(agent->m_Motto, "own");

  // Has to outlive the property below, which works on this string directly.
  cl_UnicodeString wide(u"Stra\u00dfe");
  cl_UnicodeStringMemberProperty street("Street", agent, &wide);
  EXPECT_FALSE(street.String2Value(cl_String("x")));  // the virtual 8-bit form
  EXPECT_TRUE(street.String2Value(cl_UnicodeString(u"Weg 12")));
  EXPECT_EQ(wide, cl_UnicodeString(u"Weg 12"));
  float real = 0.0f;
  EXPECT_TRUE(street.GetValueFloat(real));
  // Cloning narrows the type as well: the copy is an 8-bit string property.
  cl_SmartPointer<cl_Property> narrow(street.CloneProperty());
  ASSERT_TRUE(narrow->IsExactly<cl_StringProperty>());
  EXPECT_STREQ(narrow->GetValueString(), "Weg 12");
}

TEST(FunctionMemberProperty, PressingRunsTheFunctionAfterTakingTheSelection) {
  cl_SmartPointer<cl_Agent> agent(new cl_Agent());
  auto* toggle = static_cast<cl_FunctionMemberProperty*>(agent->GetProperty("Pause/Unpause"));
  ASSERT_NE(toggle, nullptr);
  toggle->AddString("a");
  toggle->AddString("b");
  struct st_Case {
    char const* text;
    int selection;
  };
  // -1 leaves the selection; text without digits reads as 0.
  st_Case const cases[] = {{"-1", -1}, {"2", 2}, {"-1", 2}, {"abc", 0}};
  int toggles = 0;
  for (st_Case const& c : cases) {
    EXPECT_TRUE(agent->String2Value("Pause/Unpause", c.text));
    EXPECT_EQ(toggle->GetSelection(), c.selection) << c.text;
    // Every press runs the function exactly once, also when the selection stays as it was.
    EXPECT_EQ(agent->m_Toggles, ++toggles);
  }
  cl_String text;
  EXPECT_TRUE(toggle->Value2String(text));
  EXPECT_EQ(text, "press me");
  EXPECT_TRUE(toggle->Set(cl_IntProperty("x", 1)));  // takes nothing
  EXPECT_EQ(agent->m_Toggles, toggles);
  // An index outside the list gives null at either end, so callers can probe without checking the
  // count.
  EXPECT_EQ(toggle->GetString(-1), nullptr);
  EXPECT_EQ(toggle->GetString(toggle->GetStringCount()), nullptr);
  EXPECT_EQ(*toggle->GetString(1), "b");

  cl_SmartPointer<cl_FunctionMemberProperty> renamed(toggle->CloneProperty(cl_String("Other")));
  EXPECT_STREQ(renamed->GetName(), "Other");
  EXPECT_EQ(renamed->GetStringCount(), 2);

  cl_FunctionMemberProperty idle;
  EXPECT_EQ(idle.GetSelection(), 0);
  // Without a function the press fails, but the selection has already been taken by then.
  EXPECT_FALSE(idle.String2Value("1"));
  EXPECT_EQ(idle.GetSelection(), 1);
}

TEST(GraphProperty, ComparesTextCurvesAndConstants) {
  cl_GraphProperty graph("Costs", "Path costs");
  graph.AddGraphY("open", {1.0f, 2.0f, 3.0f});
  graph.AddConstantY("limit", 2.5f);
  // The graph reports its update property by name, "CalcGraph", though it is handed the object.
  cl_FunctionMemberProperty update("CalcGraph", cl_FunctionMemberProperty::st_Value());
  graph.SetUpdateProperty(&update);
  EXPECT_EQ(graph.GetUpdateProperty(), "CalcGraph");

  cl_SmartPointer<cl_Property> copy(graph.CloneProperty());
  EXPECT_TRUE(graph == copy.Get());
  auto* other = static_cast<cl_GraphProperty*>(copy.Get());
  other->ClearUpdateProperty();
  EXPECT_TRUE(graph == copy.Get());  // the update property is not compared
  // The extra constant makes the two differ and stays in the copy: the original still has nothing
  // at index 1 below.
  other->AddConstantY("floor", 0.0f);
  EXPECT_FALSE(graph == copy.Get());

  cl_String text;
  EXPECT_TRUE(graph.Value2String(text));
  EXPECT_EQ(text, "graph: Path costs");
  EXPECT_EQ(graph.GetAxisY(-1), nullptr);
  EXPECT_EQ(graph.GetAxisY(1), nullptr);
  EXPECT_EQ(graph.GetAxisY(0)->m_Values.size(), 3u);
  EXPECT_EQ(graph.GetConstantY(1), nullptr);
  EXPECT_FALSE(graph.Set(cl_IntProperty("i", 1)));
  int number = 0;
  EXPECT_FALSE(graph.GetValueInt(number));
  cl_SmartPointer<cl_GraphProperty> renamed(graph.CloneProperty("Renamed"));
  EXPECT_STREQ(renamed->GetName(), "Renamed");
  // Names are not compared: "Costs" equals "Renamed" as long as the contents match.
  EXPECT_TRUE(graph == renamed.Get());
}
