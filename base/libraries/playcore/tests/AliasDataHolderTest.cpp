#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/SerializeStream.h"
#include "kernel/WeakPointer.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/Position.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::cl_WeakPointer;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_Serializeable;
using yarvo::kernel::cl_SerializeStream;
using yarvo::kernel::cl_String;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_MemStream;
using yarvo::services::EN_LOG_LEVEL_WARNING;

cl_SmartPointer<cl_CoreNode> Node(char const* name) { return new cl_CoreNode(name); }

// Each test starts without a global holder and leaves none behind.
struct HolderFixture : ::testing::Test {
  void SetUp() override { cl_AliasDataHolder::SetGlobalDataHolder(nullptr); }
  void TearDown() override { cl_AliasDataHolder::SetGlobalDataHolder(nullptr); }
  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
};

std::vector<std::string> Names(cl_AliasDataHolder const& holder) {
  std::vector<std::string> names;
  for (auto const& [name, object] : holder.GetAliasMap()) names.emplace_back(name.GetBuffer());
  return names;
}

TEST_F(HolderFixture, NamesIgnoreTheCaseOfTheirLetters) {
  auto a = Node("a");
  auto b = Node("b");
  holder->AddAlias("Guest", a, true);
  for (char const* name : {"Guest", "guest", "GUEST", "gUeSt"})
    EXPECT_EQ(holder->GetAlias(name), a.Get()) << name;
  EXPECT_EQ(holder->GetAlias("Guest_"), nullptr);
  EXPECT_EQ(holder->GetAlias(nullptr), nullptr);

  holder->AddAlias("GUEST", b, true);  // the same entry, which keeps its first letters
  EXPECT_EQ(Names(*holder), std::vector<std::string>{"Guest"});
  EXPECT_EQ(holder->GetAlias("guest"), b.Get());

  // Letters fold to lower case, so "_" (0x5F) sorts before any letter; other bytes by value.
  EXPECT_LT(cl_AliasDataHolder::AliasStringCompare("_A", "a"), 0);
  EXPECT_GT(cl_AliasDataHolder::AliasStringCompare("B", "a"), 0);
  EXPECT_EQ(cl_AliasDataHolder::AliasStringCompare("ABC", "abc"), 0);
  EXPECT_GT(cl_AliasDataHolder::AliasStringCompare("\xC4", "z"), 0);

  // The map's order agrees with that comparison for every pair: equal bytes, letters that differ
  // only in case before or after a difference, a name and its prefix, bytes above 127.
  cl_AliasDataHolder::st_AliasStringCompare const less;
  char const* const names[] = {"",    "a",   "A",   "_A", "ab",   "aB",
                               "Ab_", "abc", "ABD", "b",  "\xC4", "z"};
  for (char const* x : names) {
    for (char const* y : names) {
      EXPECT_EQ(less(std::string_view(x), std::string_view(y)),
                cl_AliasDataHolder::AliasStringCompare(x, y) < 0)
          << '"' << x << "\" < \"" << y << '"';
    }
  }
}

TEST_F(HolderFixture, AnAliasWhoseObjectHasGone) {
  auto kept = Node("kept");
  {
    auto gone = Node("gone");
    holder->AddAlias("Gone", gone, true);
  }
  holder->AddAlias("Kept", kept, true);
  EXPECT_EQ(holder->GetAlias("Gone"), nullptr);
  EXPECT_TRUE(holder->HasAlias());
  EXPECT_STREQ(holder->FindAliasByObject(*kept), "Kept");
  auto other = Node("other");
  EXPECT_EQ(holder->FindAliasByObject(*other), nullptr);

  // Saved with link ID 0, it loads as an entry with no target.
  cl_SerializeStream out;
  out.AddSerializeable(*holder);
  out.AddSerializeable(*kept);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  cl_MemStream source(memory.GetData(), memory.GetSize());
  cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  auto* loaded = yarvo::DynamicCast<cl_AliasDataHolder>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Names(*loaded), (std::vector<std::string>{"Gone", "Kept"}));
  EXPECT_EQ(loaded->GetAlias("Gone"), nullptr);
  ASSERT_NE(loaded->GetAlias("Kept"), nullptr);
  EXPECT_STREQ(static_cast<cl_CoreNode*>(loaded->GetAlias("Kept"))->GetName(), "kept");
}

TEST_F(HolderFixture, PositionsLiveAsLongAsTheHolder) {
  cl_WeakPointer<cl_Position> watch;
  {
    cl_SmartPointer<cl_Position> spot = new cl_Position("spot");
    watch = spot.Get();
    holder->AddAlias("Spot", spot, true);
    holder->AddAlias("Spot", Node("replacement"), true);
    holder->RemoveAlias("Spot");
  }
  EXPECT_NE(watch.Get(), nullptr);
  EXPECT_EQ(holder->GetKeptObjectCount(), 1);
  holder = nullptr;
  EXPECT_EQ(watch.Get(), nullptr);
}

// Only positions are kept, whatever kinds of object were set before them and in between.
TEST_F(HolderFixture, OnlyPositionsAreKeptWhateverWasSetBefore) {
  cl_SmartPointer<cl_Serializeable> const objects[] = {Node("a"),
                                                       new cl_Position("p"),
                                                       Node("b"),
                                                       new cl_Position("q"),
                                                       new cl_Position("r"),
                                                       new cl_AliasDataHolder(),
                                                       new cl_Position("s"),
                                                       Node("c"),
                                                       new cl_AliasDataHolder(),
                                                       Node("d"),
                                                       new cl_AliasDataHolder(),
                                                       new cl_Position("t"),
                                                       new cl_AliasDataHolder()};
  int positions = 0;
  for (size_t i = 0; i < std::size(objects); ++i) {
    holder->AddAlias(("Alias" + std::to_string(i)).c_str(), objects[i], true);
    if (yarvo::DynamicCast<cl_Position>(objects[i].Get())) ++positions;
    EXPECT_EQ(holder->GetKeptObjectCount(), positions) << i;
  }
}

TEST_F(HolderFixture, HashNamesGoToTheGlobalHolder) {
  cl_SmartPointer<cl_AliasDataHolder> measure = new cl_AliasDataHolder();
  auto mayor = Node("mayor");

  // Without a global holder "#" names are ordinary local names.
  measure->SetDataFloat("#Tax", 2.0f);
  EXPECT_TRUE(measure->HasData("#Tax"));
  EXPECT_FALSE(holder->HasData("#Tax"));

  cl_AliasDataHolder::SetGlobalDataHolder(holder);
  measure->RemoveData("#Tax");  // now removes from the global holder, which has none
  EXPECT_EQ(measure->GetPropertyCount(), 1);
  measure->RemoveData("#tax_unused");
  measure->Clear(false, true);

  measure->SetDataFloat("#Tax", 3.5f);
  measure->SetDataString("#Town", "Hollow");
  measure->AddAlias("#Mayor", mayor, false);
  measure->SetDataFloat("Local", 1.0f);
  EXPECT_FALSE(measure->HasAlias());
  EXPECT_EQ(measure->GetPropertyCount(), 1);
  EXPECT_TRUE(holder->IsGlobal("#x") == false && measure->IsGlobal("#x") &&
              !measure->IsGlobal("x"));

  cl_SmartPointer<cl_AliasDataHolder> reader = new cl_AliasDataHolder();
  EXPECT_FLOAT_EQ(reader->GetDataFloat("#Tax"), 3.5f);
  EXPECT_STREQ(reader->GetDataString("#Town"), "Hollow");
  EXPECT_EQ(reader->GetAlias("#mayor"), mayor.Get());
  EXPECT_STREQ(reader->FindAliasByObject(*mayor), "#Mayor");  // found in the global holder
  EXPECT_FALSE(reader->HasData("Local"));
  // In the global holder itself a "#" name is local.
  EXPECT_TRUE(holder->HasData("#Tax"));

  reader->RemoveAlias("#MAYOR");
  EXPECT_EQ(holder->GetAlias("#Mayor"), nullptr);

  // The global holder is held weakly: when it goes, "#" names are local again.
  holder = nullptr;
  EXPECT_EQ(cl_AliasDataHolder::GetGlobalDataHolder(), nullptr);
  EXPECT_FALSE(reader->HasData("#Tax"));
}

TEST_F(HolderFixture, OwnerIsASystemAlias) {
  struct Case {
    char const* name;
    bool system;
    bool warns;
  };
  for (Case const& c : {Case{"owner", false, true}, Case{"OWNER", false, true},
                        Case{"Owner", true, false}, Case{"owners", false, false}}) {
    cl_LogCapture capture;
    auto first = Node("first");
    auto second = Node("second");
    holder->AddAlias(c.name, first, true);
    holder->AddAlias(c.name, second, c.system);
    EXPECT_EQ(capture.Contains(EN_LOG_LEVEL_WARNING, "trying to overwrite the system alias"),
              c.warns)
        << c.name;
    EXPECT_EQ(holder->GetAlias(c.name), second.Get()) << c.name;  // replaced all the same
    holder->Clear(true, false);
  }
  // Renaming sets the new name as an ordinary alias.
  cl_LogCapture capture;
  holder->AddAlias("Boss", Node("boss"), true);  // gone at once: nothing to rename
  EXPECT_FALSE(holder->ChangeAlias("Boss", "owner"));
  auto boss = Node("boss");
  holder->AddAlias("Boss", boss, true);
  EXPECT_FALSE(holder->ChangeAlias(nullptr, "owner"));
  EXPECT_FALSE(holder->ChangeAlias("Boss", nullptr));
  EXPECT_TRUE(holder->ChangeAlias("boss", "owner"));
  EXPECT_EQ(holder->GetAlias("Boss"), nullptr);
  EXPECT_EQ(holder->GetAlias("owner"), boss.Get());
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_WARNING, "trying to overwrite the system alias owner"));
}

TEST_F(HolderFixture, DataValues) {
  holder->SetDataFloat("Gold", 12.5f);
  holder->SetDataString("Gold", "plenty");  // the float goes first: one string value remains
  EXPECT_EQ(holder->GetPropertyCount(), 1);
  EXPECT_STREQ(holder->GetDataString("Gold"), "plenty");

  holder->SetDataString("Count", "12");
  holder->SetDataFloat("Count", 3.0f);  // a string keeps its kind: the float becomes its text
  EXPECT_FLOAT_EQ(holder->GetDataFloat("Count"), 3.0f);
  EXPECT_NE(holder->GetDataString("Count"), nullptr);

  holder->SetDataFloat("Rate", 0.25f);
  holder->SetValueInt("Int", 4);
  holder->SetValueInt("Flag", 1);
  holder->SetValueString("Number", "12.5");
  holder->SetValueString("Word", "twelve");
  struct Case {
    char const* name;
    bool isFloat;
    float value;
    bool isString;
  };
  for (Case const& c : {Case{"Rate", true, 0.25f, false}, Case{"Int", true, 4.0f, false},
                        Case{"Number", true, 12.5f, true}, Case{"Word", false, 0.0f, true},
                        Case{"Missing", false, 0.0f, false}}) {
    EXPECT_EQ(holder->IsDataFloat(c.name), c.isFloat) << c.name;
    EXPECT_FLOAT_EQ(holder->GetDataFloat(c.name), c.value) << c.name;
    cl_String text;
    EXPECT_EQ(holder->GetDataString(c.name, text), c.isString) << c.name;
    EXPECT_EQ(holder->GetDataString(c.name) != nullptr, c.isString) << c.name;
  }

  // Null names and values change nothing.
  int const count = holder->GetPropertyCount();
  holder->SetDataString(nullptr, "x");
  holder->SetDataString("x", nullptr);
  holder->SetDataFloat(nullptr, 1.0f);
  holder->RemoveData(nullptr);
  EXPECT_EQ(holder->GetPropertyCount(), count);
  EXPECT_FALSE(holder->HasData(nullptr));
  holder->RemoveData("Word");
  EXPECT_FALSE(holder->HasData("Word"));
  EXPECT_TRUE(holder->HasData());
}

TEST_F(HolderFixture, AliasesFromTheLinksOfANode) {
  auto a = Node("a");
  auto b = Node("b");
  auto guests = Node("guests");
  guests->AddLink(*a);
  guests->AddLink(*b);
  holder->AddAliasByNode("Guests", guests);
  EXPECT_EQ(Names(*holder), (std::vector<std::string>{"Guests", "Guests0", "Guests1"}));
  EXPECT_EQ(holder->GetAlias("Guests"), a.Get());
  EXPECT_EQ(holder->GetAlias("Guests0"), a.Get());
  EXPECT_EQ(holder->GetAlias("Guests1"), b.Get());

  // A first link that is no saved object gives no plain name.
  cl_SmartPointer<cl_MemStream> stream = new cl_MemStream();
  auto mixed = Node("mixed");
  mixed->AddLink(*stream);
  mixed->AddLink(*b);
  holder->AddAliasByNode("Mixed", mixed);
  EXPECT_EQ(holder->GetAlias("Mixed"), nullptr);
  EXPECT_EQ(holder->GetAlias("Mixed0"), nullptr);
  EXPECT_EQ(holder->GetAlias("Mixed1"), b.Get());

  holder->AddAliasByNode("Empty", Node("empty"));
  holder->AddAliasByNode(nullptr, guests);
  EXPECT_EQ(holder->GetAliasMap().size(), 4u);
}

TEST_F(HolderFixture, AliasedLists) {
  EXPECT_EQ(holder->ObtainAliasedList(nullptr), nullptr);
  cl_CoreNode* list = holder->ObtainAliasedList("Found");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetParent(), holder.Get());
  EXPECT_EQ(holder->GetAlias("Found"), list);
  auto a = Node("a");
  list->AddLink(*a);
  EXPECT_EQ(holder->ObtainAliasedList("found"), list);  // the same list, emptied
  EXPECT_EQ(list->GetLinkCnt(), 0);

  // Clearing the aliases drops the lists; the data stays unless asked for.
  holder->SetDataFloat("Value", 1.0f);
  holder->Clear(true, false);
  EXPECT_FALSE(holder->HasAlias());
  EXPECT_EQ(holder->GetChildAt(0), nullptr);
  EXPECT_TRUE(holder->HasData());
  holder->Clear(false, true);
  EXPECT_FALSE(holder->HasData());
}

TEST_F(HolderFixture, Clones) {
  auto a = Node("a");
  auto b = Node("b");
  holder->AddAlias("A", a, true);
  holder->SetDataFloat("Value", 2.0f);
  cl_CoreNode* list = holder->ObtainAliasedList("List");

  cl_SmartPointer<cl_AliasDataHolder> target = new cl_AliasDataHolder();
  target->AddAlias("a", b, true);
  target->AddAlias("Own", b, true);
  target->SetDataString("Text", "kept");
  target->Clone(holder);
  EXPECT_EQ(target->GetAlias("A"), a.Get());
  EXPECT_EQ(target->GetAlias("Own"), b.Get());
  EXPECT_EQ(target->GetAlias("List"), list);
  EXPECT_FLOAT_EQ(target->GetDataFloat("Value"), 2.0f);
  EXPECT_STREQ(target->GetDataString("Text"), "kept");

  cl_SmartPointer<cl_AliasDataHolder> copy = holder->Clone();
  ASSERT_TRUE(copy);
  EXPECT_STREQ(copy->NameOfClass(), "cl_AliasDataHolder");
  EXPECT_EQ(copy->GetAlias("a"), a.Get());
  EXPECT_FLOAT_EQ(copy->GetDataFloat("Value"), 2.0f);
  // The list is shared: it outlives the holder it belongs to while the copy lives.
  cl_WeakPointer<cl_CoreNode> watch = list;
  holder = nullptr;
  EXPECT_NE(watch.Get(), nullptr);
  EXPECT_EQ(copy->GetAlias("List"), watch.Get());
}

// Holders (and the larger message holders) and their alias entries are made again and again in
// the memory of ones that went: each is still new, with an identifier of its own and nothing of
// the holder before it.
TEST_F(HolderFixture, HoldersInReusedMemoryStartEmpty) {
  auto a = Node("a");
  std::vector<int> ids;
  for (int round = 0; round < 3; ++round) {
    for (bool message : {false, true}) {
      cl_SmartPointer<cl_AliasDataHolder> made =
          message ? new cl_MessageAliasDataHolder() : new cl_AliasDataHolder();
      float value = 0;
      EXPECT_TRUE(made->GetAliasMap().empty());
      EXPECT_FALSE(made->GetDataFloat("Value", value));
      ids.push_back(made->GetUniqueID());
      made->AddAlias("A", a, true);
      made->AddAlias("B", a, true);
      made->SetDataFloat("Value", 1.0f);
      cl_SmartPointer<cl_AliasDataHolder> copy = made->Clone();
      ASSERT_TRUE(copy);
      EXPECT_STREQ(copy->NameOfClass(), made->NameOfClass());
      EXPECT_EQ(Names(*copy), (std::vector<std::string>{"A", "B"}));
      ids.push_back(copy->GetUniqueID());
    }
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// What a copy of a holder holds, and what making it did: its aliases in order with their
// objects, its values with their classes, the objects it keeps, the aliases that went to the
// global holder, and how many object IDs the copy took.
struct st_CopyMade {
  std::vector<std::string> aliases;
  std::vector<cl_Serializeable*> objects;
  std::vector<std::string> values;
  int kept = 0;
  std::vector<std::string> global;
  uint32_t ids = 0;
  bool operator==(st_CopyMade const&) const = default;
  friend void PrintTo(st_CopyMade const& made, std::ostream* out) {
    *out << "aliases";
    for (std::string const& name : made.aliases) *out << ' ' << name;
    *out << " (" << made.objects.size() << " objects); values";
    for (std::string const& value : made.values) *out << ", " << value;
    *out << "; global";
    for (std::string const& name : made.global) *out << ' ' << name;
    *out << "; kept " << made.kept << "; ids " << made.ids;
  }
};

st_CopyMade CopyOf(cl_AliasDataHolder& source, bool refilled) {
  cl_SmartPointer<cl_AliasDataHolder> global = new cl_AliasDataHolder();
  cl_AliasDataHolder::SetGlobalDataHolder(global);
  bool const message = std::string_view(source.NameOfClass()) == "cl_MessageAliasDataHolder";
  uint32_t const before = yarvo::cl_Root::CreateOID();
  cl_SmartPointer<cl_AliasDataHolder> copy;
  if (!refilled) {
    copy = source.Clone();
  } else {
    copy = message ? new cl_MessageAliasDataHolder() : new cl_AliasDataHolder();
    copy->Refill(source);
  }
  st_CopyMade made;
  made.ids = yarvo::cl_Root::CreateOID() - before;
  made.aliases = Names(*copy);
  for (auto const& [name, object] : copy->GetAliasMap()) made.objects.push_back(object.Get());
  for (auto it = copy->PropertyMapConstBegin(); it != copy->PropertyMapConstEnd(); ++it) {
    cl_String value;
    it->second->GetValueString(value);
    made.values.push_back(std::string(it->first->GetName()) + " " + it->second->NameOfClass() +
                          " " + value.GetBuffer());
  }
  made.kept = copy->GetKeptObjectCount();
  made.global = Names(*global);
  cl_AliasDataHolder::SetGlobalDataHolder(nullptr);
  return made;
}

// A plain holder's copy is filled without the refill's clearing first: it must hold what a new
// holder refilled from the source holds, and take as many object IDs, whatever the source has.
TEST_F(HolderFixture, ACopyIsWhatANewHolderRefilledIs) {
  auto a = Node("a");
  auto b = Node("b");
  cl_SmartPointer<cl_Position> spot = new cl_Position();
  cl_SmartPointer<cl_CoreNode> gone = Node("gone");
  auto fill = [&](cl_AliasDataHolder& source, int which) {
    switch (which) {
      case 0:  // nothing
        break;
      case 1:  // a start's: the owner, its base experience and its mark
        source.AddAlias("Owner", a, true);
        source.SetDataFloat("BaseXP", 4.0f);
        source.SetDataFloat("__IsStandardBehavior", 1.0f);
        break;
      case 2:  // names of either case, a position, a list, values of every kind
        source.AddAlias("dynasty", b, true);
        source.AddAlias("Owner", a, true);
        source.AddAlias("Spot", spot, true);
        source.ObtainAliasedList("List")->AddLink(*a);
        source.SetDataFloat("Value", 2.5f);
        source.SetDataString("Text", "kept");
        source.SetValueInt("Count", 3);
        break;
      case 3:  // an alias whose object has gone
        source.AddAlias("Gone", gone, true);
        source.AddAlias("Owner", a, true);
        break;
      case 4:  // names the global holder takes, set before there was one
        source.AddAlias("#Early", a, true);
        source.AddAlias("Owner", b, true);
        source.SetDataFloat("#Mark", 1.0f);
        break;
    }
  };
  for (bool message : {false, true}) {
    for (int which = 0; which <= 4; ++which) {
      SCOPED_TRACE(testing::Message() << (message ? "message holder, " : "holder, ") << which);
      cl_SmartPointer<cl_AliasDataHolder> source =
          message ? new cl_MessageAliasDataHolder() : new cl_AliasDataHolder();
      gone = Node("gone");
      fill(*source, which);
      gone = nullptr;
      st_CopyMade const refilled = CopyOf(*source, true);
      st_CopyMade const copied = CopyOf(*source, false);
      EXPECT_EQ(copied, refilled);
    }
  }
}

// A measure's initial holder is a clone of its current one; the current one is refilled from it
// in place, dropping what came later, without emptying the lists the two share.
TEST_F(HolderFixture, RefillsInPlaceFromAClone) {
  auto a = Node("a");
  holder->AddAlias("A", a, true);
  cl_CoreNode* list = holder->ObtainAliasedList("List");
  list->AddLink(*a);
  cl_SmartPointer<cl_AliasDataHolder> initial = holder->Clone();
  holder->AddAlias("Later", a, false);
  holder->SetDataFloat("Scratch", 1.0f);
  cl_WeakPointer<cl_CoreNode> extra = holder->ObtainAliasedList("Extra");

  holder->Refill(*initial);
  EXPECT_EQ(Names(*holder), (std::vector<std::string>{"A", "List"}));
  EXPECT_FALSE(holder->HasData());
  EXPECT_EQ(extra.Get(), nullptr);
  EXPECT_EQ(holder->GetAlias("List"), list);
  EXPECT_EQ(list->GetLinkCnt(), 1);
  int const kept = holder->GetKeptObjectCount();
  holder->Refill(*initial);
  EXPECT_EQ(holder->GetKeptObjectCount(), kept);
  holder->Refill(*holder);
  EXPECT_EQ(Names(*holder), (std::vector<std::string>{"A", "List"}));
}

}  // namespace
