#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyMap.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

// A holder class that reacts to Width and Count.
class cl_Widget : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_Widget() { InitCallbacks(); }

  bool OnWidth(cl_Property const& property) {
    widthCalls.push_back(GetValueInt("Width"));  // the map holds the new value already
    EXPECT_EQ(&property, GetProperty("Width"));
    return false;  // the result is not looked at
  }
  bool OnCount(cl_Property const&) {
    ++countCalls;
    return true;
  }

  std::vector<int> widthCalls;
  int countCalls = 0;
};

YARVO_IMPLEMENT_CLASS(cl_Widget, cl_PropertyHolder, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Widget)

void cl_Widget::CreateCallbacks(t_CallbackMap& map) {
  cl_PropertyHolder::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Width", &cl_Widget::OnWidth);
  RegisterChangePropertyCallback(map, "Count", &cl_Widget::OnCount);
}

// Registers Width again: the base class's callback stays.
class cl_WideWidget : public cl_Widget {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_WideWidget() { InitCallbacks(); }
  bool OnWidthToo(cl_Property const&) {
    ++ownCalls;
    return true;
  }
  int ownCalls = 0;
};

YARVO_IMPLEMENT_CLASS(cl_WideWidget, cl_Widget, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WideWidget)

void cl_WideWidget::CreateCallbacks(t_CallbackMap& map) {
  cl_Widget::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Width", &cl_WideWidget::OnWidthToo);
}

// Callbacks that write properties again: Ping its own value plus one and Pong, Pong sets Ping
// (setters that hold a value to a range, or call each other, do the same); Width sets the
// partner's Width.
class cl_Echo : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_Echo() { InitCallbacks(); }
  bool OnPing(cl_Property const&) {
    ++pings;
    SetValueInt("Ping", GetValueInt("Ping") + 1);
    SetValueInt("Pong", pings + 100);
    return true;
  }
  bool OnPong(cl_Property const&) {
    ++pongs;
    SetValueInt("Ping", pongs + 200);
    return true;
  }
  bool OnWidth(cl_Property const&) {
    ++widths;
    if (partner) partner->SetValueInt("Width", GetValueInt("Width") + 1);
    return true;
  }
  int pings = 0, pongs = 0, widths = 0;
  cl_Echo* partner = nullptr;
};

YARVO_IMPLEMENT_CLASS(cl_Echo, cl_PropertyHolder, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Echo)

void cl_Echo::CreateCallbacks(t_CallbackMap& map) {
  cl_PropertyHolder::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Ping", &cl_Echo::OnPing);
  RegisterChangePropertyCallback(map, "Pong", &cl_Echo::OnPong);
  RegisterChangePropertyCallback(map, "Width", &cl_Echo::OnWidth);
}

// Watches every change through its own ChangeProperty, as the renderer and the world do.
class cl_Watcher : public cl_PropertyHolder {
 public:
  bool ChangeProperty(cl_Property const& property) override {
    seen.emplace_back(property.GetName());
    return cl_PropertyHolder::ChangeProperty(property);
  }
  std::vector<std::string> seen;
};

// Sees every property added to it.
class cl_AddWatcher : public cl_PropertyHolder {
 public:
  bool AddProperty(cl_Property& property) override {
    added.emplace_back(property.GetName());
    return cl_PropertyHolder::AddProperty(property);
  }
  std::vector<std::string> added;
};

// The holder is not the first base here, so its virtual table entry is a thunk.
struct st_OtherBase {
  virtual ~st_OtherBase() = default;
  int m_Unused = 0;
};
class cl_SecondBaseWatcher : public st_OtherBase, public cl_Watcher {};

std::vector<std::string> Names(cl_PropertyHolder const& holder) {
  std::vector<std::string> names;
  for (auto it = holder.PropertyMapConstBegin(); it != holder.PropertyMapConstEnd(); ++it) {
    names.emplace_back(it->first->GetName());
  }
  return names;
}

}  // namespace

TEST(PropertyHolder, TheFirstSettingFixesTheKind) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  EXPECT_EQ(holder->GetPropertyMap(), nullptr);
  holder->SetValueInt("Speed", 3);
  ASSERT_NE(holder->GetPropertyMap(), nullptr);
  holder->SetValueFloat("Speed", 2.9f);
  cl_Property* speed = holder->GetProperty("Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->IsExactly<cl_IntProperty>());
  EXPECT_EQ(holder->GetValueInt("Speed"), 2);
  EXPECT_EQ(holder->GetValueFloat("Speed"), 2.0f);

  holder->SetValueString("Speed", "12");
  EXPECT_EQ(holder->GetValueInt("Speed"), 12);
  holder->SetValueString("Speed", "fast");
  EXPECT_EQ(holder->GetValueInt("Speed"), 12);

  holder->SetValueString("Title", "Town");
  holder->SetValueInt("Title", 5);
  EXPECT_STREQ(holder->GetValueString("Title"), "5");
  holder->SetValueString("Title", nullptr);
  EXPECT_STREQ(holder->GetValueString("Title"), "");
  holder->SetValueFloat("Ratio", 0.5f);
  holder->SetValueInt("Ratio", 2);
  EXPECT_EQ(holder->GetValueFloat("Ratio"), 2.0f);
  holder->SetValueUnicodeString("Label", u"Stadt");
  EXPECT_EQ(std::u16string(holder->GetValueUnicodeString("Label")), u"Stadt");
  unsigned char bytes[] = {1, 2};
  holder->SetValueBLOB("Bytes", bytes, 2);
  auto* blob = static_cast<cl_BlobProperty*>(holder->GetProperty("Bytes"));
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->GetDataSize(), 2);
  EXPECT_EQ(holder->GetPropertyCount(), 5);
}

// Changing a stored value of the same kind must still pass an override of ChangeProperty.
TEST(PropertyHolder, EverySetterReachesAnOverriddenChangeProperty) {
  cl_SmartPointer<cl_Watcher> first(new cl_Watcher());
  cl_SmartPointer<cl_SecondBaseWatcher> second(new cl_SecondBaseWatcher());
  for (cl_Watcher* watcher : {first.Get(), static_cast<cl_Watcher*>(second.Get())}) {
    cl_PropertyHolder& holder = *watcher;
    for (int round = 1; round <= 2; ++round) {
      holder.SetValueInt("Count", round);
      holder.SetValueFloat("Ratio", 0.5f * round);
      holder.SetValueString("Title", round == 1 ? "Town" : "City");
      holder.SetValueUnicodeString("Label", round == 1 ? u"Stadt" : u"Dorf");
    }
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"Count", "Ratio", "Title", "Label", "Count",
                                                       "Ratio", "Title", "Label"}));
    EXPECT_EQ(holder.GetValueInt("Count"), 2);
    EXPECT_EQ(holder.GetValueFloat("Ratio"), 1.0f);
    EXPECT_STREQ(holder.GetValueString("Title"), "City");
    EXPECT_EQ(std::u16string(holder.GetValueUnicodeString("Label")), u"Dorf");
  }
}

// A setter stores a number the holder lacks without the temporary ChangeProperty is handed: the
// same property, the same callbacks and the same object IDs taken (what is made after it carries
// the ID it would have carried) as ChangeProperty with that temporary, for a holder with and
// without callbacks and with a value of the other kind stored first.
TEST(PropertyHolder, ANewNumberIsStoredAsChangePropertyStoresItsTemporary) {
  cl_PropertyID const* width = cl_PropertyIDFactory::Intern("Width");
  cl_PropertyID const* ratio = cl_PropertyIDFactory::Intern("Ratio");
  struct st_Case {
    char const* what;
    bool widget;
    bool floatValue;
    bool storedFirst;  // a value of the other kind under the name first
    bool alone;        // the holder's first value: its map is made for it
  };
  st_Case const cases[] = {
      {"plain int", false, false, false, true},   {"plain float", false, true, false, false},
      {"widget int", true, false, false, false},  {"widget float", true, true, false, true},
      {"over a float", true, false, true, false}, {"over an int", false, true, true, true},
  };
  for (st_Case const& c : cases) {
    std::vector<int> calls[2];
    uint32_t taken[2] = {};
    std::string kinds[2];
    float values[2] = {};
    for (int way = 0; way < 2; ++way) {
      cl_SmartPointer<cl_PropertyHolder> holder =
          c.widget ? new cl_Widget() : new cl_PropertyHolder();
      if (c.storedFirst) {
        if (c.floatValue)
          holder->SetValueInt(width, 1);
        else
          holder->SetValueFloat(width, 1.5f);
      }
      if (!c.alone) holder->SetValueInt(ratio, 9);
      uint32_t const before = cl_Root::CreateOID();
      if (way == 0) {
        if (c.floatValue)
          holder->SetValueFloat(width, 7.25f);
        else
          holder->SetValueInt(width, 7);
      } else if (c.floatValue) {
        holder->ChangeProperty(cl_FloatProperty(width, 7.25f, cl_Property::st_BorrowedID{}));
      } else {
        holder->ChangeProperty(cl_IntProperty(width, 7, cl_Property::st_BorrowedID{}));
      }
      taken[way] = cl_Root::CreateOID() - before;
      cl_Property* stored = holder->GetProperty(width);
      ASSERT_NE(stored, nullptr) << c.what;
      kinds[way] = stored->NameOfClass();
      values[way] = holder->GetValueFloat(width);
      if (c.widget) calls[way] = static_cast<cl_Widget*>(holder.Get())->widthCalls;
      EXPECT_EQ(holder->GetPropertyCount(), c.alone ? 1 : 2) << c.what;
    }
    EXPECT_EQ(taken[0], taken[1]) << c.what;
    EXPECT_EQ(kinds[0], kinds[1]) << c.what;
    EXPECT_EQ(values[0], values[1]) << c.what;
    EXPECT_EQ(calls[0], calls[1]) << c.what;
  }
}

TEST(PropertyHolder, GettersOfMissingNamesAnswerDefaultsWithoutInterning) {
  cl_PropertyHolder holder;
  int before = cl_PropertyIDFactory::GetInstance()->GetCount();
  int value = 41;
  float real = 4.1f;
  cl_String text("kept");
  EXPECT_FALSE(holder.GetValueInt("NeverSeenA", value));
  EXPECT_EQ(holder.GetValueInt("NeverSeenB"), 0);
  EXPECT_FALSE(holder.GetValueFloat("NeverSeenC", real));
  EXPECT_FALSE(holder.GetValueString("NeverSeenD", text));
  EXPECT_EQ(holder.GetValueString("NeverSeenE"), nullptr);
  EXPECT_EQ(cl_PropertyIDFactory::GetInstance()->GetCount(), before);
  EXPECT_EQ(value, 41);
  EXPECT_EQ(real, 4.1f);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(holder.PropertyMapBegin(), holder.PropertyMapEnd());

  holder.SetValueInt("Number", 5);
  EXPECT_FALSE(holder.GetValueString("Number", text));
  EXPECT_EQ(holder.GetValueString("Number"), nullptr);
  EXPECT_FALSE(holder.GetValueInt("Missing", value));
  EXPECT_EQ(value, 41);
  EXPECT_FALSE(holder.String2Value("Missing", "3"));
  EXPECT_EQ(holder.GetProperty("Missing"), nullptr);
}

TEST(PropertyHolder, CallbacksRunOncePerChangeAfterTheValueChanged) {
  cl_SmartPointer<cl_Widget> widget(new cl_Widget());
  widget->SetValueInt("Width", 10);
  widget->SetValueInt("Width", 20);
  widget->SetValueFloat("Width", 30.5f);
  EXPECT_EQ(widget->widthCalls, (std::vector<int>{10, 20, 30}));

  // A value that does not convert changes nothing and runs nothing.
  widget->SetValueInt("Count", 1);
  widget->SetValueString("Count", "abc");
  EXPECT_EQ(widget->GetValueInt("Count"), 1);
  EXPECT_EQ(widget->countCalls, 1);
  widget->SetValueString("Count", "7");
  EXPECT_EQ(widget->GetValueInt("Count"), 7);
  EXPECT_EQ(widget->countCalls, 2);
  EXPECT_TRUE(widget->String2Value("Count", "9"));
  EXPECT_EQ(widget->countCalls, 3);

  // Adding, removing and direct Set run none.
  widget->AddProperty(*new cl_IntProperty("Count", 4));
  widget->GetProperty("Count")->Set(cl_IntProperty("x", 5));
  widget->RemoveProperty("Count");
  EXPECT_EQ(widget->countCalls, 3);

  cl_PropertyMap changes;
  changes.AddProperty(*new cl_IntProperty("Width", 1));
  changes.AddProperty(*new cl_IntProperty("Count", 2));
  EXPECT_TRUE(widget->ChangePropertyMap(changes));
  EXPECT_EQ(widget->widthCalls.back(), 1);
  EXPECT_EQ(widget->countCalls, 4);

  // A plain holder has no callbacks.
  cl_PropertyHolder plain;
  plain.SetValueInt("Width", 3);
  EXPECT_EQ(plain.GetValueInt("Width"), 3);
}

TEST(PropertyHolder, ABaseClassCallbackStandsOverTheDerivedOne) {
  cl_SmartPointer<cl_WideWidget> widget(new cl_WideWidget());
  widget->SetValueInt("Width", 4);
  EXPECT_EQ(widget->widthCalls, (std::vector<int>{4}));
  EXPECT_EQ(widget->ownCalls, 0);
  widget->SetValueInt("Count", 1);
  EXPECT_EQ(widget->countCalls, 1);
}

TEST(PropertyHolder, AddStoresTheObjectItselfAndChangeStoresAClone) {
  cl_PropertyHolder holder;
  cl_SmartPointer<cl_IntProperty> mine(new cl_IntProperty("Own", 1));
  EXPECT_TRUE(holder.AddProperty(*mine));
  EXPECT_EQ(holder.GetProperty("Own"), mine.Get());
  EXPECT_EQ(mine->GetRefCnt(), 2);
  EXPECT_TRUE(holder.AddProperty(*mine));  // adding it again keeps it
  EXPECT_EQ(mine->GetRefCnt(), 2);

  cl_SmartPointer<cl_StringProperty> other(new cl_StringProperty("Own", "text"));
  EXPECT_TRUE(holder.AddProperty(*other));
  EXPECT_EQ(holder.GetProperty("Own"), other.Get());
  EXPECT_EQ(mine->GetRefCnt(), 1);

  cl_IntProperty temporary("Fresh", 8);
  EXPECT_TRUE(holder.ChangeProperty(temporary));
  EXPECT_NE(holder.GetProperty("Fresh"), &temporary);
  EXPECT_EQ(holder.GetValueInt("Fresh"), 8);

  cl_Property unnamed;
  EXPECT_FALSE(holder.AddProperty(unnamed));
  EXPECT_FALSE(holder.ChangeProperty(unnamed));
  EXPECT_FALSE(holder.ChangeProperty(cl_PropMapProperty("Map", nullptr)));  // no clone

  EXPECT_TRUE(holder.RemoveProperty(*other));
  EXPECT_FALSE(holder.RemoveProperty("Own"));
  cl_PropertyID const* fresh = cl_PropertyIDFactory::Intern("Fresh");
  EXPECT_TRUE(holder.RemoveProperty(fresh));
  EXPECT_EQ(holder.GetPropertyCount(), 0);
  holder.SetValueInt("Again", 1);
  cl_PropertyMap* map = holder.GetPropertyMap();
  holder.ClearPropertys();
  EXPECT_EQ(holder.GetPropertyMap(), map);
  EXPECT_EQ(holder.GetPropertyCount(), 0);
}

TEST(PropertyHolder, CopiesShareTheMapAndCopyAllPropertiesClones) {
  cl_PropertyHolder original;
  original.SetValueInt("A", 1);
  cl_PropertyHolder shared(original);
  shared.SetValueInt("A", 2);
  EXPECT_EQ(original.GetValueInt("A"), 2);

  cl_PropertyHolder copied;
  copied.SetValueString("A", "old");
  copied.CopyAllProperties(original);
  EXPECT_TRUE(copied.GetProperty("A")->IsExactly<cl_IntProperty>());
  copied.SetValueInt("A", 3);
  EXPECT_EQ(original.GetValueInt("A"), 2);
  copied.CopyAllProperties(copied);
  EXPECT_EQ(copied.GetValueInt("A"), 3);
}

// A copy into a holder without values skips the holder's own look-ups, never an override's:
// each clone still reaches it, and the copy holds what the source holds.
TEST(PropertyHolder, CopyAllPropertiesReachesAnOverriddenAddProperty) {
  cl_PropertyHolder source;
  source.SetValueInt("Count", 2);
  source.SetValueString("Title", "Town");
  cl_AddWatcher watcher;
  watcher.CopyAllProperties(source);
  EXPECT_EQ(watcher.added, Names(source));
  EXPECT_EQ(Names(watcher), Names(source));
  EXPECT_EQ(watcher.GetValueInt("Count"), 2);
  EXPECT_STREQ(watcher.GetValueString("Title"), "Town");
}

TEST(PropertyHolder, MapsWalkInAnOrderFixedByTheNames) {
  cl_PropertyHolder holder;
  for (char const* name : {"ab", "b", "ca", "a"}) holder.SetValueInt(name, 1);
  // a (key 97), b (98), then ab and ca (both 293) by name.
  EXPECT_EQ(Names(holder), (std::vector<std::string>{"a", "b", "ab", "ca"}));
}

TEST(PropTempHolder, LooksInTheOwnMapFirstThenInTheTemplates) {
  cl_PropertyMap first, second, third;
  first.AddProperty(*new cl_IntProperty("Size", 1));
  second.AddProperty(*new cl_IntProperty("Size", 2));
  second.AddProperty(*new cl_IntProperty("Depth", 5));
  third.AddProperty(*new cl_IntProperty("Colour", 3));

  cl_PropTempHolder holder;
  holder.AttachTemplatePropMap(first);
  holder.AttachTemplatePropMap(second);
  holder.AttachTemplatePropMap(third);
  EXPECT_EQ(cl_IntProperty::GetValue(*holder.GetProperty("Size")), 1);
  EXPECT_EQ(cl_IntProperty::GetValue(*holder.GetProperty("Depth")), 5);
  // The getters and the const lookup read the own map only.
  EXPECT_EQ(holder.GetValueInt("Size"), 0);
  EXPECT_EQ(static_cast<cl_PropTempHolder const&>(holder).GetProperty("Size"), nullptr);

  holder.SetValueInt("Size", 9);
  EXPECT_EQ(cl_IntProperty::GetValue(*holder.GetProperty("Size")), 9);

  EXPECT_TRUE(holder.DetachTemplatePropMap(first));
  EXPECT_EQ(holder.GetTemplate(0), &third);
  EXPECT_EQ(holder.GetTemplate(1), &second);
  EXPECT_FALSE(holder.DetachTemplatePropMap(first));
  EXPECT_EQ(holder.GetTemplate(2), nullptr);
}

TEST(PropertyMap, StoresOnePropertyPerIdentifier) {
  cl_PropertyMap map;
  cl_SmartPointer<cl_IntProperty> first(new cl_IntProperty("Key", 1));
  cl_SmartPointer<cl_IntProperty> second(new cl_IntProperty("Key", 2));
  EXPECT_TRUE(map.AddProperty(*first));
  EXPECT_TRUE(map.AddProperty(*second));  // the first stays
  EXPECT_EQ(map.GetProperty("Key"), first.Get());
  EXPECT_EQ(second->GetRefCnt(), 1);
  int value = 0;
  EXPECT_TRUE(map.GetValueInt("Key", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(map.GetValueInt("Nothing", value));
  EXPECT_EQ(map.GetValueString("Key"), nullptr);
  EXPECT_TRUE(map.RemoveProperty(*second));  // whatever is stored under its identifier
  EXPECT_EQ(map.GetPropertyCount(), 0);
  EXPECT_EQ(first->GetRefCnt(), 1);
  EXPECT_FALSE(map.RemoveProperty("Key"));

  cl_PropMapProperty view("View", &map);
  map.AddProperty(*new cl_StringProperty("Name", "x"));
  EXPECT_NE(view.GetProperty("Name"), nullptr);
  cl_PropMapProperty other("Other", nullptr);
  EXPECT_TRUE(other.Set(view));
  EXPECT_EQ(other.GetValue(), &map);
  EXPECT_FALSE(other.Set(cl_IntProperty("i", 1)));
}

// An identifier of the same name at another address (as a stream makes one) reaches the same
// entry as the interned one, for lookup and removal alike; a removed entry is found no more.
TEST(PropertyMap, AnyIdentifierOfTheNameReachesTheEntry) {
  cl_PropertyMap map;
  cl_PropertyID const* interned = cl_PropertyIDFactory::Intern("Speed");
  cl_SmartPointer<cl_PropertyID> twin(new cl_PropertyID(*interned));
  ASSERT_NE(twin.Get(), interned);
  cl_SmartPointer<cl_IntProperty> first(new cl_IntProperty(interned, 3));
  map.AddProperty(*first);
  EXPECT_EQ(map.GetProperty(twin.Get()), first.Get());
  EXPECT_TRUE(map.RemoveProperty(twin.Get()));
  EXPECT_EQ(map.GetProperty(interned), nullptr);
  EXPECT_EQ(map.GetProperty("Speed"), nullptr);

  cl_SmartPointer<cl_IntProperty> second(new cl_IntProperty(twin.Get(), 4));
  map.AddProperty(*second);
  EXPECT_EQ(map.GetProperty(interned), second.Get());
  EXPECT_EQ(map.GetProperty(twin.Get()), second.Get());
  EXPECT_TRUE(map.RemoveProperty(interned));
  EXPECT_EQ(map.GetProperty(twin.Get()), nullptr);
  map.AddProperty(*first);
  map.ClearProperties();
  EXPECT_EQ(map.GetProperty(interned), nullptr);
  EXPECT_EQ(first->GetRefCnt(), 1);
}

// Small maps find entries through their ordered entries and larger ones through an index by
// address as well: every entry stays reachable, and none that left, as a map grows past the
// index's start, shrinks below it, empties and grows again.
TEST(PropertyMap, EntriesStayReachableAsAMapGrowsAndShrinks) {
  cl_PropertyMap map;
  std::vector<cl_PropertyID const*> ids;
  for (int i = 0; i < 24; ++i)
    ids.push_back(cl_PropertyIDFactory::Intern(("Grow" + std::to_string(i)).c_str()));
  auto expectHeld = [&](std::vector<bool> const& held) {
    for (size_t i = 0; i < ids.size(); ++i) {
      cl_SmartPointer<cl_PropertyID> twin(new cl_PropertyID(*ids[i]));
      cl_Property* found = map.GetProperty(ids[i]);
      EXPECT_EQ(found != nullptr, held[i]) << ids[i]->GetName();
      EXPECT_EQ(map.GetProperty(twin.Get()), found) << ids[i]->GetName();
      int value = -1;
      if (found) {
        EXPECT_TRUE(found->GetValueInt(value) && value == static_cast<int>(i));
      }
    }
  };
  std::vector<bool> held(ids.size(), false);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < ids.size(); ++i) {
      map.AddProperty(*new cl_IntProperty(ids[i], static_cast<int>(i)));
      held[i] = true;
      expectHeld(held);
    }
    for (size_t i = 0; i < ids.size(); i += 2) {
      EXPECT_TRUE(map.RemoveProperty(ids[i]));
      held[i] = false;
    }
    expectHeld(held);
    for (size_t i = 1; i < ids.size(); i += 2) {
      EXPECT_TRUE(map.RemoveProperty(ids[i]));
      held[i] = false;
    }
    expectHeld(held);
    EXPECT_EQ(map.GetPropertyCount(), 0);
  }
  map.AddProperty(*new cl_IntProperty(ids[3], 3));
  map.ClearProperties();
  expectHeld(std::vector<bool>(ids.size(), false));
}

// The entries lie in one array (within the map while they are few): a long run of additions and
// removals, by interned identifiers and by others of the same names, leaves the map holding what
// an ordered map of the same operations holds, in its order, at every size across the inline
// entries and the index by address. "ab" and "ca" share a hash key, as do "Mood" and "Mact".
TEST(PropertyMap, AddsRemovesAndWalksAsAnOrderedMap) {
  std::vector<cl_PropertyID const*> ids;
  for (char const* name : {"ab", "ca", "Mood", "Mact", "Rank", "x", "Title", "Coin", "Debt", "Heir",
                           "Age", "Zeal", "Home", "Faith"})
    ids.push_back(cl_PropertyIDFactory::Intern(name));
  ASSERT_EQ(ids[0]->GetHashKey(), ids[1]->GetHashKey());
  ASSERT_EQ(ids[2]->GetHashKey(), ids[3]->GetHashKey());
  std::vector<cl_SmartPointer<cl_PropertyID>> twins;
  for (cl_PropertyID const* id : ids) twins.emplace_back(new cl_PropertyID(*id));

  cl_PropertyMap map;
  std::map<cl_PropertyID const*, cl_SmartPointer<cl_Property>, st_PropertyIDLess> reference;
  auto expectSame = [&](int step) {
    ASSERT_EQ(map.GetPropertyCount(), static_cast<int>(reference.size())) << step;
    auto walked = map.begin();
    for (auto const& [id, property] : reference) {
      EXPECT_EQ(walked->first, id) << step;
      EXPECT_EQ(walked->second, property.Get()) << step;
      ++walked;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      auto it = reference.find(ids[i]);
      cl_Property* const expected = it == reference.end() ? nullptr : it->second.Get();
      EXPECT_EQ(map.GetProperty(ids[i]), expected) << step << " " << ids[i]->GetName();
      EXPECT_EQ(map.GetProperty(twins[i].Get()), expected) << step << " " << ids[i]->GetName();
    }
  };

  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (int step = 0; step < 3000; ++step) {
    size_t const which = next(static_cast<uint32_t>(ids.size()));
    // A stream's identifier now and then, for additions and removals alike.
    cl_PropertyID const* id = next(4) == 0 ? twins[which].Get() : ids[which];
    // Fill towards all names for a while, then empty towards none.
    bool const adding = next(100) < ((step / 400) % 2 == 0 ? 70u : 30u);
    if (adding) {
      cl_SmartPointer<cl_Property> property(new cl_IntProperty(id, step));
      EXPECT_TRUE(map.AddProperty(*property));
      reference.emplace(id, property);  // an entry of the name already there stays
    } else {
      EXPECT_EQ(map.RemoveProperty(id), reference.erase(id) == 1) << step;
    }
    if (step % 500 == 499) {
      map.ClearProperties();
      reference.clear();
    }
    expectSame(step);
  }
  for (auto const& [id, property] : reference) EXPECT_EQ(property->GetRefCnt(), 2);
  map.ClearProperties();
  for (auto const& [id, property] : reference) EXPECT_EQ(property->GetRefCnt(), 1);
}

// Maps, their entries and their values take memory that one thread freed and another reuses:
// a map in such memory, grown, emptied and filled again, holds exactly what it was given, in the
// names' order, and a thread that ends with blocks still kept gives them back (the sanitizers'
// leak check sees none left).
TEST(PropertyMap, MapsInReusedMemoryKeepTheirEntriesAndOrder) {
  std::vector<cl_PropertyID const*> ids;
  for (char const* name : {"ab", "Zeal", "b", "ca", "Age", "a", "Rank", "Wealth", "Home", "x",
                           "Faith", "Title", "Coin", "Mood", "Debt", "Heir"})
    ids.push_back(cl_PropertyIDFactory::Intern(name));
  std::vector<cl_PropertyID const*> ordered = ids;
  std::sort(ordered.begin(), ordered.end(), st_PropertyIDLess());
  auto fill = [&](cl_PropertyMap& map, int offset) {
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i % 3 == 0)
        map.AddProperty(*new cl_StringProperty(ids[i], std::to_string(offset + i).c_str()));
      else
        map.AddProperty(*new cl_IntProperty(ids[i], offset + static_cast<int>(i)));
    }
  };
  auto expectFilled = [&](cl_PropertyMap const& map, int offset) {
    std::vector<cl_PropertyID const*> walked;
    for (auto const& [id, property] : map) {
      walked.push_back(id);
      size_t const i = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
      ASSERT_LT(i, ids.size());
      EXPECT_EQ(property->GetPropertyID(), id);
      cl_String text;
      EXPECT_TRUE(property->Value2String(text));
      EXPECT_EQ(std::string(text), std::to_string(offset + i)) << id->GetName();
    }
    EXPECT_EQ(walked, ordered);
  };

  // Made and filled on a worker, freed here: their blocks join this thread's lists.
  std::vector<cl_SmartPointer<cl_PropertyMap>> maps(6);
  std::thread([&] {
    for (auto& map : maps) {
      map = new cl_PropertyMap();
      fill(*map, 100);
    }
  }).join();
  expectFilled(*maps[0], 100);
  maps.clear();

  cl_SmartPointer<cl_PropertyMap> map(new cl_PropertyMap());
  for (int round = 0; round < 3; ++round) {
    fill(*map, round * 1000);
    expectFilled(*map, round * 1000);
    for (size_t i = 0; i < ids.size(); i += 2) map->RemoveProperty(ids[i]);
    EXPECT_EQ(map->GetPropertyCount(), static_cast<int>(ids.size() / 2));
    map->ClearProperties();
    EXPECT_TRUE(map->begin() == map->end());
  }

  // Made here, freed on a worker that then ends with the blocks on its lists.
  for (int i = 0; i < 6; ++i) {
    maps.emplace_back(new cl_PropertyMap());
    fill(*maps.back(), 7);
  }
  std::thread([&] {
    expectFilled(*maps.back(), 7);
    maps.clear();
  }).join();
}

TEST(PropertyHolder, ACallbackIsNotCalledAgainForItsOwnPropertyWhileItRuns) {
  // Each write would call the other callback for ever; every change is stored, and a callback
  // already running on the holder for that property is not entered again.
  cl_SmartPointer<cl_Echo> echo(new cl_Echo());
  echo->SetValueInt("Ping", 1);
  EXPECT_EQ(echo->pings, 1);
  EXPECT_EQ(echo->pongs, 1);
  EXPECT_EQ(echo->GetValueInt("Ping"), 201);  // Pong's write, the last one
  EXPECT_EQ(echo->GetValueInt("Pong"), 101);
  // The guard ends with the callback: the next change calls it again.
  echo->SetValueInt("Ping", 5);
  EXPECT_EQ(echo->pings, 2);

  // The same property of another holder is another callback, and runs; back at the first
  // holder the chain ends.
  cl_SmartPointer<cl_Echo> a(new cl_Echo()), b(new cl_Echo());
  a->partner = b;
  b->partner = a;
  a->SetValueInt("Width", 1);
  EXPECT_EQ(a->widths, 1);
  EXPECT_EQ(b->widths, 1);
  EXPECT_EQ(a->GetValueInt("Width"), 3);
  EXPECT_EQ(b->GetValueInt("Width"), 2);
}
