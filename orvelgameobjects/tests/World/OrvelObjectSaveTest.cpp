#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace objtest {

// A game object whose protected members a test can set, saved as a game object like any other.
class cl_RecordProbe : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_RecordProbe"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  void SetMask(uint64_t mask) { m_StateFlags = mask; }
  void SetAnim(int index, float time) {
    m_iCurrentAnim = index;
    m_fCurrentAnimTime = time;
  }
  void SetBattle(int id, int target) {
    m_iBattleID = id;
    m_iBattleTargetID = target;
  }
  void SetOwners(int dynasty, int home) {
    m_iDynastyID = dynasty;
    m_iHomeID = home;
  }
  void SetQuestName(char const* name) { m_Quest = name; }
  std::vector<cl_SmartPointer<cl_ScriptCallEvent>> const& Callbacks() const {
    return m_ScriptCallbacks;
  }
  void AddNullCallback() { m_ScriptCallbacks.emplace_back(nullptr); }
  // The script context holds its alias holder weakly: without the object's hold it goes.
  void DropAliasHolder() { m_spAliasDataHolder = nullptr; }
  std::map<int32_t, cl_SmartPointer<cl_Inventory>> const& Inventories() const {
    return m_Inventories;
  }
  // Whether each type's inventory is the map's entry, as a search of the map finds it.
  ::testing::AssertionResult InventoriesAsTheMapHolds() const {
    for (int32_t type : {-1, 0, 1, 2, 3, 7}) {
      auto const found = m_Inventories.find(type);
      cl_Inventory const* entry = found == m_Inventories.end() ? nullptr : found->second.Get();
      if (GetInventory(static_cast<en_InventoryType>(type)) != entry)
        return ::testing::AssertionFailure() << "type " << type;
    }
    return ::testing::AssertionSuccess();
  }
};
YARVO_IMPLEMENT_CLASS(cl_RecordProbe, cl_OrvelObject, 0)

namespace {

using recordtest::t_Bytes;

constexpr char kObjectSaveSql[] = R"(
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (1, 'Bonus', 1, 1, 1.0, 0);
INSERT INTO Impacts VALUES (5, 'Boost', 1, 2, 0.0, 0);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'dead', NULL);
)";

// Writes and reads records as the class version `version` of cl_OrvelObject while it lives.
class cl_ObjectVersion {
 public:
  explicit cl_ObjectVersion(unsigned version) : m_Kept(cl_OrvelObject::m_cs.m_ClassVersion) {
    cl_OrvelObject::m_cs.m_ClassVersion = version;
  }
  ~cl_ObjectVersion() { cl_OrvelObject::m_cs.m_ClassVersion = m_Kept; }

 private:
  unsigned m_Kept;
};

// Writes the values of a hand-made record into a serialise stream.
struct st_Writer {
  yarvo::kernel::cl_SerializeStream& m_Out;
  st_Writer& Int(int32_t value) {
    m_Out << static_cast<int>(value);
    return *this;
  }
  st_Writer& Float(float value) {
    m_Out << value;
    return *this;
  }
  st_Writer& Bool(bool value) {
    m_Out << value;
    return *this;
  }
  st_Writer& Count(unsigned count) {
    m_Out._LocalMapSaveSize(count);
    return *this;
  }
  st_Writer& Link() {
    m_Out.WriteLinkID(nullptr);
    return *this;
  }
  st_Writer& Text(char const* text) {
    m_Out << yarvo::kernel::cl_String(text);
    return *this;
  }
  // `size` bytes of the mask, the bytes beyond the eighth 0xEE.
  st_Writer& Mask(uint64_t mask, int size) {
    for (int i = 0; i < size; ++i)
      m_Out << static_cast<unsigned char>(i < 8 ? (mask >> (8 * i)) & 0xFF : 0xEE);
    return *this;
  }
};

// What a hand-made record holds beyond its version's layout.
struct st_OldRecord {
  int m_MaskSize = 8;
  bool m_Inventory = false;  // an inventory of type 2 (16 to 18: inside the record)
  // Damage: the word in place of the repeat timers' count (0: the tagged count), the script of
  // the script call.
  uint32_t m_TimerCountWord = 0;
  char const* m_Script = "";
  // A projectile whose link names no object (12 on).
  bool m_LostProjectile = false;
};

// A record of the class version `v`, in the layout that version had, with values that differ
// from every default.
void WriteOldRecord(yarvo::kernel::cl_SerializeStream& out, unsigned v, st_OldRecord const& with) {
  st_Writer w{out};
  if (v < 8) w.Bool(true);
  if (v >= 2) w.Int(4).Float(40.0f).Float(80.0f).Int(17);
  if (v < 22) w.Bool(true).Text("dropped").Text("too").Float(1.5f).Int(9);
  if (v > 6) w.Link();
  if (v > 12) w.Link().Link();
  if (v >= 3) w.Text("Q_Old");
  if (v >= 5) {
    if (with.m_TimerCountWord) {
      w.Int(static_cast<int32_t>(with.m_TimerCountWord));
    } else {
      w.Count(1);
    }
    w.Text("_MRT_7").Mask(20 | (25ull << 32), 8);
  }
  if (v >= 10) w.Count(1).Text("no_idle").Mask(2, 8).Int(12).Int(99);
  if (v >= 11) w.Int(3).Float(0.75f).Link();
  if (v >= 6) w.Int(with.m_MaskSize).Mask(0x0807060504030201ull, with.m_MaskSize);
  if (v >= 9) out << yarvo::kernel::cl_UnicodeString(u"Ok");
  if (v >= 17) {
    i_GLImpactHolder holder;
    holder.AddImpact(cl_GImpact(1, 5.0f, -1.0f));
    holder.Save(out);
  }
  if (v > 12) {
    cl_ScriptCallEvent call;
    call.m_Script = with.m_Script;
    call.m_Function = "Wake";
    w.Count(2).Bool(true);
    call.Save(out);
    w.Bool(false);
  }
  if (v >= 12) {
    w.Count(with.m_LostProjectile ? 1 : 0);
    if (with.m_LostProjectile) w.Link();
  }
  if (v >= 14) w.Link();
  if (v >= 15) w.Link();
  if (v >= 19) {
    w.Count(with.m_Inventory ? 1 : 0);
    if (with.m_Inventory) w.Int(2).Link();
  } else if (v >= 16) {
    w.Count(with.m_Inventory ? 1 : 0);
    if (with.m_Inventory) {
      cl_SmartPointer<cl_Inventory> inventory = new cl_Inventory();
      inventory->SetMaxSlotCnt(5);
      w.Int(2).Bool(true);
      inventory->Save(out);
    }
  }
  if (v >= 18) w.Link();
  if (v == 22) w.Link();
  if (v >= 20) w.Float(0.25f).Float(2.0f);
  if (v >= 21) w.Text("Icon_M").Text("Icon_S");
  if (v >= 24) w.Bool(true);
}

// A game object whose record is made by hand after the real record of its base classes; it loads
// as every game object does.
class cl_HandMadeRecord : public cl_RecordProbe {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_HandMadeRecord"; }
  char const* NameOfBaseClass() const override { return "cl_RecordProbe"; }
  bool Save(yarvo::kernel::cl_SerializeStream& out) override {
    // Before 6 the record began with a value ahead of the base's record.
    if (m_Version < 6) out << 77;
    if (!yarvo::playcore::cl_MeasureSimObject::Save(out)) return false;
    WriteOldRecord(out, m_Version, m_With);
    return true;
  }
  unsigned m_Version = cl_OrvelObject::kRecordVersion;
  st_OldRecord m_With;
};
YARVO_IMPLEMENT_CLASS(cl_HandMadeRecord, cl_RecordProbe, 0)

class OrvelObjectSave : public ObjectWorldFixture {
 protected:
  void SetUp() override { Open(kObjectSaveSql); }

  // A town under `id`, without the outdoor world a town's Init needs (the record only links to
  // it); with `inWorld` in the world's object table.
  cl_Settlement* Town(int id, bool inWorld) {
    m_spTown = new cl_Settlement();
    m_spTown->SetID(id);
    if (inWorld) m_spWorld->AttachObject(*m_spTown);
    return m_spTown;
  }
  cl_SmartPointer<cl_Settlement> m_spTown;

  // A savegame of one object whose record is the hand-made one of `version` (stored as
  // `storedVersion`, the same by default), loaded: the object, null when it failed to load.
  // `clean` tells whether the load recorded no fault at all, not even a record that ended
  // elsewhere than its size says.
  static cl_SmartPointer<cl_RecordProbe> Reload(unsigned version, st_OldRecord const& with,
                                                bool& clean, unsigned storedVersion = 0) {
    cl_SmartPointer<cl_HandMadeRecord> writer = new cl_HandMadeRecord();
    writer->m_Version = version;
    writer->m_With = with;
    t_Bytes bytes;
    {
      cl_ObjectVersion const as(storedVersion ? storedVersion : version);
      yarvo::kernel::cl_SerializeStream out;
      out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
      out.AddSerializeable(*writer);
      yarvo::services::cl_MemStream memory;
      EXPECT_TRUE(out.Save(memory));
      bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
    }
    yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    yarvo::kernel::cl_SerializeStream in;
    bool const loaded = in.Load(source);
    yarvo::kernel::cl_String error;
    in.GetLastError(error);
    clean = loaded && error.IsEmpty();
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      if (auto* probe = yarvo::DynamicCast<cl_RecordProbe>(in.GetSerializeable(i))) return probe;
    }
    return nullptr;
  }
};

// A version-24 object keeps everything through a savegame of its world, and the loaded world
// saves the same bytes again.
TEST_F(OrvelObjectSave, AVersion24ObjectRoundTripsThroughItsWorld) {
  auto* settlement = Town(900, false);
  // Made as the game makes dynasties, with its number: a dynasty without one takes the world's
  // next at the load.
  auto* servant = cl_Dynasty::Create(m_spWorld, -1, false, false);
  auto* object = Make<cl_RecordProbe>("cl_RecordProbe");
  ASSERT_TRUE(settlement && servant && object);
  object->SetOwners(4, 17);
  object->SetSettlement(settlement);
  object->SetServantDynasty(servant);
  object->SetQuestName("Q_Rescue");
  object->SetRepeatTimer("_MRT_b", 30);
  object->SetRepeatTimer("_MRT_a", 10);
  object->Ping5Minutes();
  object->SetStateImpact(1u << 1, "no_idle");
  object->SetMask((1ull << 40) | 3u);
  object->SetBattle(12, 99);
  object->SetAnim(3, 0.75f);
  object->SetObjectName(yarvo::kernel::cl_UnicodeString(u"Gr\u00e4fin"));
  object->GetImpactHolder().AddImpact(cl_GImpact(1, 5.0f, -1.0f));
  object->GetImpactHolder().AddImpact(cl_GImpact(5, 2.0f, 30.0f));
  cl_SmartPointer<cl_ScriptCallEvent> call =
      new cl_ScriptCallEvent(*m_spWorld, "OnState", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  call->m_Script = "States/Sick.lua";
  call->m_Function = "Wake";
  call->SetIntParam(1);  // on "dead", which nothing here sets or clears
  object->AddScriptCallback(call);
  object->AddNullCallback();
  cl_SmartPointer<cl_Inventory> equipment = new cl_Inventory();
  equipment->SetMaxSlotCnt(5);
  object->AddInventory(new cl_Inventory(), INVENTORY_STD);
  object->AddInventory(equipment, INVENTORY_EQUIPMENT);
  object->SetProcessProgress(0.5f);
  object->SetProcessMaxProgress(4.0f);
  object->SetMeasureIcon("Icon_Build");
  object->SetStateIcon("Icon_Sick");
  object->SetEndlessMoney(true);
  ASSERT_NE(object->GetScriptContext(), nullptr);

  t_Bytes const first = worldsave::SaveWorld(*m_spWorld);
  // The timers in ascending name order: "a" before "b".
  t_Bytes const plain = worldsave::SaveWorld(
      *m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  std::string const text(plain.begin(), plain.end());
  ASSERT_NE(text.find("_MRT_a"), std::string::npos);
  EXPECT_LT(text.find("_MRT_a"), text.find("_MRT_b"));

  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = yarvo::DynamicCast<cl_RecordProbe>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(object->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetDynastyId(), 4);
  EXPECT_EQ(copy->GetHomeId(), 17);
  ASSERT_NE(copy->GetSettlement(), nullptr);
  EXPECT_EQ(copy->GetSettlement()->GetID(), settlement->GetID());
  ASSERT_NE(copy->GetServantDynasty(), nullptr);
  EXPECT_EQ(copy->GetServantDynasty()->GetID(), servant->GetID());
  EXPECT_EQ(copy->GetQuest(), "Q_Rescue");
  EXPECT_EQ(copy->GetRepeatTimer("_MRT_a"), 5);
  EXPECT_EQ(copy->GetRepeatTimerTotal("_MRT_a"), 10);
  EXPECT_EQ(copy->GetRepeatTimer("_MRT_b"), 25);
  EXPECT_EQ(copy->GetStateImpact("no_idle"), 1u << 1);
  EXPECT_EQ(copy->GetStateFlags(), (1ull << 40) | 3u);
  EXPECT_EQ(copy->GetBattleID(), 12);
  EXPECT_EQ(copy->GetBattleTargetID(), 99);
  float animTime = 0.0f;
  EXPECT_EQ(copy->GetCurrentRunningAnim(animTime), 3);
  EXPECT_EQ(animTime, 0.75f);
  EXPECT_EQ(copy->GetObjectName(), yarvo::kernel::cl_UnicodeString(u"Gr\u00e4fin"));
  EXPECT_EQ(copy->GetImpact(1), 6.0f);
  EXPECT_EQ(copy->GetImpactHolder().GetMaxTimeleft(5), 30.0f);
  ASSERT_EQ(copy->Callbacks().size(), 2u);
  ASSERT_NE(copy->Callbacks()[0], nullptr);
  EXPECT_EQ(copy->Callbacks()[0]->m_Function, "Wake");
  EXPECT_EQ(copy->Callbacks()[0]->GetKind(), cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  EXPECT_EQ(copy->Callbacks()[1], nullptr);
  ASSERT_EQ(copy->Inventories().size(), 2u);
  EXPECT_TRUE(copy->InventoriesAsTheMapHolds());
  ASSERT_NE(copy->GetInventory(INVENTORY_EQUIPMENT), nullptr);
  EXPECT_EQ(copy->GetInventory(INVENTORY_EQUIPMENT)->GetMaxSlotCnt(), 5);
  EXPECT_EQ(copy->GetInventory(INVENTORY_EQUIPMENT)->GetOwner(), copy);
  ASSERT_NE(copy->GetInventory(INVENTORY_STD), nullptr);
  EXPECT_EQ(copy->GetInventory(INVENTORY_STD)->GetMaxSlotCnt(), 1000);
  EXPECT_EQ(copy->GetProcessProgress(), 0.5f);
  EXPECT_EQ(copy->GetProcessMaxProgress(), 4.0f);
  EXPECT_EQ(copy->GetMeasureIcon(), "Icon_Build");
  EXPECT_EQ(copy->GetStateIcon(), "Icon_Sick");
  EXPECT_TRUE(copy->GetEndlessMoney());
  again->Exit();
}

// The inventories at hand follow the map through whatever changes it: added, replaced, of a type
// beyond the three, cleaned up with the object; after a load see the round trip and old versions.
TEST_F(OrvelObjectSave, TheInventoriesAtHandAreTheMapsEntries) {
  auto* object = Make<cl_RecordProbe>("cl_RecordProbe");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->InventoriesAsTheMapHolds()) << "as made";
  struct st_Step {
    char const* what;
    int32_t type;
  } const steps[] = {
      {"equipment added", INVENTORY_EQUIPMENT}, {"stock added", INVENTORY_STD},
      {"stock replaced", INVENTORY_STD},        {"for sale added", INVENTORY_SELL},
      {"a type beyond the three", 7},
  };
  for (st_Step const& step : steps) {
    object->AddInventory(new cl_Inventory(), static_cast<en_InventoryType>(step.type));
    EXPECT_TRUE(object->InventoriesAsTheMapHolds()) << step.what;
  }
  object->CleanUp();
  EXPECT_TRUE(object->Inventories().empty());
  EXPECT_TRUE(object->InventoriesAsTheMapHolds()) << "cleaned up";
}

// The layout of the object's own record, after its base's, field by field.
TEST_F(OrvelObjectSave, TheRecordLayout) {
  cl_SmartPointer<cl_RecordProbe> object = new cl_RecordProbe();
  object->SetRepeatTimer("t", 15);
  object->SetStateImpact(1u << 2, "x");
  object->SetMask(0x0102);
  object->AddNullCallback();
  t_Bytes const base = recordtest::Written(
      [&](auto& out) { object->yarvo::playcore::cl_MeasureSimObject::Save(out); });
  t_Bytes const bytes = recordtest::Written([&](auto& out) { EXPECT_TRUE(object->Save(out)); });
  ASSERT_GT(bytes.size(), base.size());
  ASSERT_TRUE(std::equal(base.begin(), base.end(), bytes.begin()));
  t_Bytes const own(bytes.begin() + static_cast<std::ptrdiff_t>(base.size()), bytes.end());
  t_Bytes const expected = {
      0xFF, 0xFF, 0xFF, 0xFF,                          // 1 dynasty -1
      0x00, 0x00, 0xC8, 0x42,                          // 2 hit points 100.0
      0x00, 0x00, 0xC8, 0x42,                          // 3 maximum 100.0
      0xFF, 0xFF, 0xFF, 0xFF,                          // 4 home -1
      0x00, 0x00, 0x00, 0x00,                          // 5 settlement: none
      0x00, 0x00, 0x00, 0x00,                          // 6 script context: none
      0x00, 0x00, 0x00, 0x00,                          // 7 alias holder: none
      0x00, 0x00, 0x00, 0x00,                          // 8 quest ""
      0x01, 0x00, 0x00, 0xCA,                          // 9 one repeat timer
      0x01, 0x00, 0x00, 0x00, 't',                     //   "t"
      0x0F, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00,  //   15 of 15 minutes
      0x01, 0x00, 0x00, 0xCA,                          // 10 one state impact
      0x01, 0x00, 0x00, 0x00, 'x',                     //   "x"
      0x04, 0,    0,    0,    0,    0,    0,    0,     //   states 1 << 2
      0xFF, 0xFF, 0xFF, 0xFF,                          // 11 battle -1
      0xFF, 0xFF, 0xFF, 0xFF,                          // 12 battle target -1
      0xFF, 0xFF, 0xFF, 0xFF,                          // 13 animation -1
      0x00, 0x00, 0x00, 0x00,                          // 14 animation time 0.0
      0x00, 0x00, 0x00, 0x00,                          // 15 fight control: none
      0x08, 0x00, 0x00, 0x00,                          // 16 mask size 8
      0x02, 0x01, 0,    0,    0,    0,    0,    0,     // 17 mask 0x0102
      0x00, 0x00, 0x00, 0x00,                          // 18 name ""
      0x00, 0x00, 0x00, 0xCA, 0x00, 0x00, 0x00, 0xCA,  // 19 impacts: no values, no entries
      0x01, 0x00, 0x00, 0xCA,                          // 20 one script-call slot
      0x00,                                            //   empty: the byte 0 alone
      0x00, 0x00, 0x00, 0xCA,                          // 21 no projectiles
      0x00, 0x00, 0x00, 0x00,                          // 22 servant dynasty: none
      0x00, 0x00, 0x00, 0x00,                          // 23 squad: none
      0x00, 0x00, 0x00, 0xCA,                          // 24 no inventories
      0x00, 0x00, 0x00, 0x00,                          // 25 impact effect manager: none
      0x00, 0x00, 0x80, 0xBF,                          // 26 progress -1.0
      0x00, 0x00, 0x80, 0xBF,                          // 27 maximum progress -1.0
      0x00, 0x00, 0x00, 0x00,                          // 28 measure icon ""
      0x00, 0x00, 0x00, 0x00,                          // 29 state icon ""
      0x00,                                            // 30 endless money false
  };
  EXPECT_EQ(own, expected);
}

// Every layout from version 1 on reads whole, and what it did not hold keeps its default.
TEST_F(OrvelObjectSave, OldVersionsLoad) {
  struct st_Case {
    unsigned m_Version;
    st_OldRecord m_With;
    float m_HP;          // 100.0 before 2
    int m_Timer;         // -1 before 5
    uint64_t m_Mask;     // 0 before 6; the low bytes of a shorter mask
    int m_Battle;        // -1 before 10
    int m_Anim;          // -1 before 11
    bool m_Named;        // from 9
    float m_Impact;      // the default 1.0 before 17
    size_t m_Callbacks;  // from 13
    bool m_Inventory;    // type 2 by its record: inline 16 to 18
    float m_Progress;    // -1.0 before 20
    bool m_Icons;        // from 21
  };
  constexpr uint64_t kMask = 0x0807060504030201ull;
  st_Case const cases[] = {
      {1, {}, 100.0f, -1, 0, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {5, {}, 40.0f, 20, 0, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {6, {4}, 40.0f, 20, 0x04030201ull, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {6, {8}, 40.0f, 20, kMask, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {6, {12}, 40.0f, 20, kMask, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {7, {}, 40.0f, 20, kMask, -1, -1, false, 1.0f, 0, false, -1.0f, false},
      {12, {}, 40.0f, 20, kMask, 12, 3, true, 1.0f, 0, false, -1.0f, false},
      {13, {}, 40.0f, 20, kMask, 12, 3, true, 1.0f, 2, false, -1.0f, false},
      {16, {8, true}, 40.0f, 20, kMask, 12, 3, true, 1.0f, 2, true, -1.0f, false},
      {17, {8, true}, 40.0f, 20, kMask, 12, 3, true, 6.0f, 2, true, -1.0f, false},
      {18, {8, true}, 40.0f, 20, kMask, 12, 3, true, 6.0f, 2, true, -1.0f, false},
      {21, {}, 40.0f, 20, kMask, 12, 3, true, 6.0f, 2, false, 0.25f, true},
      {22, {}, 40.0f, 20, kMask, 12, 3, true, 6.0f, 2, false, 0.25f, true},
      {23, {}, 40.0f, 20, kMask, 12, 3, true, 6.0f, 2, false, 0.25f, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.m_Version) + ", mask size " +
                 std::to_string(c.m_With.m_MaskSize));
    bool clean = false;
    cl_SmartPointer<cl_RecordProbe> object = Reload(c.m_Version, c.m_With, clean);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(clean);
    EXPECT_EQ(object->GetHP(), c.m_HP);
    EXPECT_EQ(object->GetDynastyId(), c.m_Version >= 2 ? 4 : -1);
    EXPECT_EQ(object->GetHomeId(), c.m_Version >= 2 ? 17 : -1);
    EXPECT_EQ(object->GetQuest(), c.m_Version >= 3 ? "Q_Old" : "");
    EXPECT_EQ(object->GetRepeatTimer("_MRT_7"), c.m_Timer);
    EXPECT_EQ(object->GetStateFlags(), c.m_Mask);
    EXPECT_EQ(object->GetBattleID(), c.m_Battle);
    float animTime = 0.0f;
    EXPECT_EQ(object->GetCurrentRunningAnim(animTime), c.m_Anim);
    EXPECT_EQ(object->GetObjectName(), yarvo::kernel::cl_UnicodeString(c.m_Named ? u"Ok" : u""));
    EXPECT_EQ(object->GetImpact(1), c.m_Impact);
    ASSERT_EQ(object->Callbacks().size(), c.m_Callbacks);
    if (c.m_Callbacks) {
      ASSERT_NE(object->Callbacks()[0], nullptr);
      EXPECT_EQ(object->Callbacks()[0]->m_Function, "Wake");
      EXPECT_EQ(object->Callbacks()[1], nullptr);
    }
    cl_Inventory const* inventory = object->GetInventory(INVENTORY_EQUIPMENT);
    EXPECT_EQ(inventory != nullptr, c.m_Inventory);
    EXPECT_TRUE(object->InventoriesAsTheMapHolds());
    if (inventory) {
      EXPECT_EQ(inventory->GetMaxSlotCnt(), 5);
    }
    EXPECT_EQ(object->GetProcessProgress(), c.m_Progress);
    EXPECT_EQ(object->GetMeasureIcon(), c.m_Icons ? "Icon_M" : "");
    EXPECT_FALSE(object->GetEndlessMoney());
  }
}

// A damaged record fails the object's load, and it is not made: a count that is no count or
// promises more than is left, a script outside the scripts folder, a version newer than the game's.
TEST_F(OrvelObjectSave, ADamagedRecordFailsWhole) {
  struct st_Case {
    char const* m_Name;
    st_OldRecord m_With;
    unsigned m_StoredVersion;
  } const cases[] = {
      {"an untagged count", {8, false, 1u}, 0},
      {"a count beyond the bytes", {8, false, 0xCA100000u}, 0},
      {"a script outside the scripts folder", {8, false, 0, "../../outside.lua"}, 0},
      {"a version newer than the game's", {}, cl_OrvelObject::kRecordVersion + 1},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    bool clean = true;
    EXPECT_EQ(Reload(cl_OrvelObject::kRecordVersion, c.m_With, clean, c.m_StoredVersion), nullptr);
    EXPECT_FALSE(clean);
  }
  bool clean = false;
  cl_SmartPointer<cl_RecordProbe> object = Reload(cl_OrvelObject::kRecordVersion, {}, clean);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(clean);
  EXPECT_TRUE(object->GetEndlessMoney());
}

// A projectile link that names no projectile leaves no empty entry, which the physics frame
// would take for a projectile in flight.
TEST_F(OrvelObjectSave, AProjectileLinkToNothingLeavesNoEntry) {
  st_OldRecord with;
  with.m_LostProjectile = true;
  bool clean = false;
  cl_SmartPointer<cl_RecordProbe> object = Reload(cl_OrvelObject::kRecordVersion, with, clean);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->GetProjectiles().empty());
  object->ProcessPhysicsEvent(0.0f, 0.1f);
}

// A script context that came back without its alias holder (a savegame that lost it) is made
// afresh with one, so that a script's aliases have somewhere to go.
TEST_F(OrvelObjectSave, AScriptContextWithoutItsHolderIsMadeAfresh) {
  auto* object = Make<cl_RecordProbe>("cl_RecordProbe");
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetScriptContext(), nullptr);
  object->DropAliasHolder();
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again =
      worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld), &loaded);
  ASSERT_TRUE(loaded);
  auto* copy = yarvo::DynamicCast<cl_RecordProbe>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(object->GetID())));
  ASSERT_NE(copy, nullptr);
  yarvo::playcore::cl_AliasDataHolder* holder = copy->GetAliasDataHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(copy->GetScriptContext()->GetDataHolder(), holder);
  again->Exit();
}

// Records before 16 kept the standard inventory as the child "Stock", before 7 the settlement
// as the property "Hometown"; later ones are left as they are.
TEST_F(OrvelObjectSave, PostLoadTakesTheStockAndTheHometownOfOldRecords) {
  auto* settlement = Town(900, true);
  struct st_Case {
    unsigned m_Version;
    bool m_Stock;
    bool m_Hometown;
  } const cases[] = {{6, true, true}, {7, true, false}, {15, true, false}, {16, false, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.m_Version));
    auto* object = Make<cl_RecordProbe>("cl_RecordProbe");
    ASSERT_NE(object, nullptr);
    cl_SmartPointer<cl_Inventory> stock = new cl_Inventory();
    stock->SetName("Stock");
    object->AddChild(*stock);
    object->SetValueInt("Hometown", settlement->GetID());
    cl_ObjectVersion const as(c.m_Version);
    ASSERT_TRUE(recordtest::ReadFrom({}, [&](auto& in) { return object->PostLoadObjects(in); }));
    EXPECT_EQ(object->GetInventory(INVENTORY_STD) == stock.Get(), c.m_Stock);
    if (c.m_Stock) {
      EXPECT_EQ(stock->GetOwner(), object);
    }
    EXPECT_EQ(object->GetSettlement() == settlement, c.m_Hometown);
  }
}

}  // namespace
}  // namespace objtest
