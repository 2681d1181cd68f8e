// The sim's savegame record: the current version round-trips byte for byte through a fresh world,
// the records older builds wrote load as their versions say, and a damaged record fails whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"

namespace simfixture {
namespace {

// The three IDs differ from each other and from the other numbers in the record, so a value read
// from the wrong place fails the expectations instead of passing by chance.
constexpr int kWorkplace = 77;
constexpr int kFather = 61;
constexpr int kMother = 62;

// A sim that writes the record of an older class version, as builds of that version did; the
// moving object's part comes from its own Save.
class cl_OldSim : public cl_Sim {
  YARVO_DECLARE_CLASS()

 public:
  // Each damage ends the record right after a count or length that promises more than was written.
  // Save still returns true then, so the world is saved normally and the damage shows only on
  // loading.
  enum en_Damage { EN_NONE, EN_CHILDREN_PAST_THE_END, EN_NAME_PAST_THE_END };
  char const* NameOfClass() const override { return "cl_OldSim"; }
  char const* NameOfBaseClass() const override { return "cl_Sim"; }

  static void Int(kernel::cl_SerializeStream& stream, int32_t value) { stream << value; }
  // Puts the value down as four little-endian bytes through WriteBuffer, on any host, whereas Int
  // leaves the form to the stream's own operator.
  static void Raw(kernel::cl_SerializeStream& stream, int32_t value) {
    unsigned char bytes[4];
    yarvo::platform::os::PutLE32(bytes, static_cast<uint32_t>(value));
    stream.WriteBuffer(bytes, 4);
  }
  static void Wide(kernel::cl_SerializeStream& stream, char const* text) {
    stream << kernel::cl_UnicodeString(text);
  }

  // The fields carry no tags, so their order and the version conditions alone define the layout. A
  // field moved or a condition shifted by one version displaces everything behind it. The moving
  // object's part has to come first, and if it fails nothing of the sim is written.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_MovingSimObject::Save(stream)) return false;
    unsigned const v = ms_Version;
    stream << true << false << true << false << true;  // initialised, party, spare, quits, hireable
    // The fifth value is the base workplace, and the seventh, the sim type, is the one that the
    // test cases vary.
    for (int32_t value : {5, -1, -1, 2, kWorkplace, 3, ms_SimType, -1}) Int(stream, value);
    if (v < 4) Int(stream, 1234);
    Int(stream, kFather);
    Int(stream, kMother);
    // Before version 10 the current workplace is only a flag that refers to the employer written
    // above. From version 10 on it is an ID of its own. Both forms must load as 77, which the
    // cases for versions 9 and 15 check.
    if (v < 10) {
      stream << true;  // works: at the employer
    } else {
      Int(stream, kWorkplace);
    }
    if (v >= 14) stream << true;
    if (v > 12) Int(stream, 88);
    // Promises 100000 children and ends there, after the parents' IDs have already been written in
    // full.
    if (ms_Damage == EN_CHILDREN_PAST_THE_END) {
      stream._LocalMapSaveSize(100000);
      return true;
    }
    stream._LocalMapSaveSize(2);
    Raw(stream, 501);
    Raw(stream, 502);
    stream.WriteLinkID(GetCharacterSystem());
    if (v >= 18) {
      // The block's size in bytes comes first: 8 needs of 4 bytes make 32. Need i is i × 0.125, so
      // need 3 is 0.375, the value the tests look for. Eighths are exact in binary, so the tests
      // may compare them with plain equality.
      Int(stream, 32);
      for (int i = 0; i < 8; ++i) {
        float const need = 0.125f * static_cast<float>(i);
        uint32_t bits = 0;
        // Copies the float's bit pattern into an integer, so that Raw writes the float itself and
        // not a value converted to a whole number.
        std::memcpy(&bits, &need, 4);
        Raw(stream, static_cast<int32_t>(bits));
      }
    } else {
      // The older form is a counted list of three whole numbers, and loading is expected to drop
      // it.
      stream._LocalMapSaveSize(3);
      for (int i = 0; i < 3; ++i) Raw(stream, 7);
    }
    stream._LocalMapSaveSize(1);  // one appointment, key 4
    for (int32_t value : {4, 360, 1, 900, kWorkplace, -1}) Raw(stream, value);
    stream._LocalMapSaveSize(1);  // one behaviour value
    stream << kernel::cl_String("Target") << 2.5f << false;
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(GetCharModel());
    stream << kernel::cl_String("Work") << kernel::cl_String("Idle");
    if (ms_Damage == EN_NAME_PAST_THE_END) {
      // 1 << 20 is 1048576, put where the first name would begin, with no text behind it. The
      // children and all fields before the name are complete in this case.
      Int(stream, 1 << 20);
      return true;
    }
    Wide(stream, "Grete");
    Wide(stream, "Weber");
    if (v >= 4) {
      Int(stream, 2);
      for (int entry = 0; entry < 2; ++entry) {
        stream << static_cast<short>(1) << static_cast<short>(8 + entry) << static_cast<short>(30);
        Int(stream, kWorkplace);
        // The texts of an entry have four forms: one narrow string up to version 10, one wide
        // string from 11 to 15, two wide strings in 16, and from 17 on two wide strings that are
        // kept. The words "gone" and "gone too" must never turn up in a loaded datebook.
        if (v >= 17) {
          Wide(stream, "Market");
          Wide(stream, "bring bread");
        } else {
          if (v >= 11) {
            Wide(stream, "gone");
          } else {
            stream << kernel::cl_String("gone");
          }
          if (v >= 16) Wide(stream, "gone too");
        }
      }
      Int(stream, 63);  // liaison
      Int(stream, 2);   // liaison timer
      Int(stream, 64);  // court lover
      stream.WriteLinkID(nullptr);
      Int(stream, 6);  // courting cool-down
    }
    if (v < 15) Int(stream, 999);
    if (v >= 5) {
      stream << 1.5f;
      stream.WriteLinkID(nullptr);
    }
    if (v >= 6) {
      stream.WriteLinkID(nullptr);
      Int(stream, 2);
      stream << 0.5f << 4.0f;
    }
    if (v >= 7) Int(stream, 41);
    if (v >= 8) Int(stream, 12);
    if (v >= 9) stream << false;
    if (v >= 12) stream.WriteLinkID(nullptr);
    if (v >= 18) {
      stream._LocalMapSaveSize(1);
      Raw(stream, 65);
    }
    // Only these records hold the dead time-out, here 7, and the cart driver's flag. For older
    // ones the loaded sim must get both by other means.
    if (v >= 19) {
      Int(stream, 7);
      stream << true;
    }
    return true;
  }

  // These are static because the world creates the sim by class name and calls Save with nothing
  // but the stream. They apply to every cl_OldSim and outlive a test, so SaveOld sets all three
  // before each save.
  static inline unsigned ms_Version = cl_Sim::kRecordVersion;
  static inline en_Damage ms_Damage = EN_NONE;
  static inline int ms_SimType = 0;
};
YARVO_IMPLEMENT_CLASS(cl_OldSim, cl_Sim, 0)

// Vehicles are not built yet: a moving object under their class name, which a sim's vehicle link
// keeps.
class cl_Vehicle : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Vehicle"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }
};
YARVO_IMPLEMENT_CLASS(cl_Vehicle, cl_MovingSimObject, 0)

class SimSaveTest : public SimFixture {
 protected:
  // Without compression, the offset of a differing byte points straight into the saved data.
  static constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;

  // The world saved with one old sim of `version`, loaded into a fresh world; the sim's ID in `id`.
  cl_SmartPointer<playcore::cl_SimWorld> SaveOld(unsigned version, cl_OldSim::en_Damage damage,
                                                 int simType, int& id, bool* loaded = nullptr,
                                                 bool inVehicle = false) {
    auto* old = DynamicCast<cl_OldSim>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldSim", nullptr)));
    EXPECT_NE(old, nullptr);
    id = old->GetID();
    // The vehicle is made in the same world, so it is saved along with the sim. cl_OldSim::Save
    // writes no link to it; that is left to the moving object's part.
    if (inVehicle) {
      auto* vehicle = DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Vehicle", nullptr)));
      EXPECT_NE(vehicle, nullptr);
      old->SetVehicle(vehicle);
    }
    cl_OldSim::ms_Version = version;
    cl_OldSim::ms_Damage = damage;
    cl_OldSim::ms_SimType = simType;
    unsigned const current = cl_Sim::m_cs.m_ClassVersion;
    // The class version is lowered only while the world is saved, so that it matches the layout
    // cl_OldSim::Save writes, and is put back before loading. It is shared by all sims of the
    // class, so nothing may return between the two assignments.
    cl_Sim::m_cs.m_ClassVersion = version;
    std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld, kPlain);
    cl_Sim::m_cs.m_ClassVersion = current;
    // Only the damage is reset, so that later saves are whole again; version and sim type keep
    // their values until the next call.
    cl_OldSim::ms_Damage = cl_OldSim::EN_NONE;
    return worldsave::LoadWorld(bytes, loaded);
  }
  static cl_Sim* Find(playcore::cl_SimWorld& world, int id) {
    return DynamicCast<cl_Sim>(static_cast<cl_Root*>(world.GetObjectByID(id)));
  }
  static std::vector<unsigned char> Resave(playcore::cl_SimWorld& world) {
    return worldsave::SaveWorld(world, kPlain);
  }
};

TEST_F(SimSaveTest, TheRecordRoundTripsThroughAFreshWorld) {
  cl_Sim* sim = NewSim(2, 1, 5, 0);
  NewSim(-1, 0);
  int id = 0;
  cl_SmartPointer<playcore::cl_SimWorld> current =
      SaveOld(cl_Sim::kRecordVersion, cl_OldSim::EN_NONE, 1, id);
  ASSERT_NE(current, nullptr);
  // The comparison is between two saves made by loaded worlds: the first is loaded again and saved
  // once more, and both must be equal. Anything lost or changed on the way shows as a difference.
  std::vector<unsigned char> const first = Resave(*current);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  std::vector<unsigned char> const second = Resave(*again);
  // The sizes must match first, since std::mismatch reads as many bytes from the second range as
  // the first one has.
  ASSERT_EQ(second.size(), first.size());
  auto const differs = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_EQ(differs.first, first.end())
      << "first difference at byte " << (differs.first - first.begin());

  cl_Sim* copy = Find(*again, sim->GetID());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Utf8(copy->GetFirstName()), Utf8(sim->GetFirstName()));
  EXPECT_STREQ(copy->GetName(), sim->GetName());
  for (int i = 0; i < cl_Sim::kNeedCount; ++i) EXPECT_EQ(copy->GetNeed(i), sim->GetNeed(i));
  ASSERT_NE(copy->GetCharacterSystem(), nullptr);
  EXPECT_EQ(copy->GetCharacterSystem()->GetSim(), copy);
  ASSERT_NE(copy->GetCharModel(), nullptr);
  EXPECT_EQ(copy->GetCharModel()->GetDesc().m_Male, sim->GetCharModel()->GetDesc().m_Male);

  cl_Sim* old = Find(*again, id);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(Utf8(old->GetFirstName()), "Grete");
  EXPECT_EQ(old->FamilyGetChildCount(), 2);
  EXPECT_EQ(old->FamilyGetChildId(1), 502);
  EXPECT_EQ(old->GetNeed(3), 0.375f);
  ASSERT_EQ(old->GetDatebook().size(), 2u);
  EXPECT_EQ(Utf8(old->GetDatebook().begin()->m_Text2), "bring bread");
  EXPECT_EQ(old->GetDeadTimeOut(), 7);
  EXPECT_TRUE(old->IsCartDriver());
  EXPECT_TRUE(old->IsProducing());
  again->Exit();
  current->Exit();
}

// Records of the older class versions, as those builds wrote them.
TEST_F(SimSaveTest, OlderRecordsLoadAsTheirVersionsWrote) {
  // The versions lie next to changes of the layout. Version 3 has no datebook, marked by a null
  // text. Below version 19 the dead time-out is not in the record and depends on the sim type:
  // version 9 must give 96 for type 1 and 3 for type 0.
  struct {
    unsigned version;
    int simType;
    char const* text;   // of the datebook entries
    char const* text2;  // likewise
    int deadTimeOut;
    bool producing;
    int children;
  } const cases[] = {
      {3, 1, nullptr, nullptr, 96, true, 2},
      {9, 1, "old savegame", "", 96, true, 2},
      {9, 0, "old savegame", "", 3, true, 2},
      {15, 0, "old savegame", "", 3, true, 2},
      {16, 0, "", "", 3, true, 2},
      {18, 1, "Market", "bring bread", 96, true, 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    int id = 0;
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> world =
        SaveOld(c.version, cl_OldSim::EN_NONE, c.simType, id, &loaded);
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(loaded);
    cl_Sim* sim = Find(*world, id);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(Utf8(sim->GetFirstName()), "Grete");
    EXPECT_EQ(sim->FamilyGetMotherId(), kMother);
    EXPECT_EQ(sim->GetWorkingPlaceId_Base(), kWorkplace);
    EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), kWorkplace) << "as the flag or as the ID";
    EXPECT_EQ(sim->IsProducing(), c.producing);
    EXPECT_EQ(sim->GetDeadTimeOut(), c.deadTimeOut);
    EXPECT_EQ(sim->FamilyGetChildCount(), c.children);
    if (c.text) {
      ASSERT_EQ(sim->GetDatebook().size(), 2u);
      EXPECT_EQ(Utf8(sim->GetDatebook().begin()->m_Text), c.text);
      EXPECT_EQ(Utf8(sim->GetDatebook().begin()->m_Text2), c.text2);
    } else {
      EXPECT_TRUE(sim->GetDatebook().empty());
    }
    if (c.version < 18) {
      EXPECT_NE(sim->GetNeed(3), 0.375f) << "older needs are dropped";
    }
    world->Exit();
  }
}

TEST_F(SimSaveTest, ADamagedRecordFailsWhole) {
  for (auto damage : {cl_OldSim::EN_CHILDREN_PAST_THE_END, cl_OldSim::EN_NAME_PAST_THE_END}) {
    SCOPED_TRACE(damage);
    int id = 0;
    // Starts as true, so that the check below proves that LoadWorld reported the failure.
    bool loaded = true;
    cl_SmartPointer<playcore::cl_SimWorld> world =
        SaveOld(cl_Sim::kRecordVersion, damage, 0, id, &loaded);
    EXPECT_FALSE(loaded);
    // A failed load may leave no world or no sim, and either is accepted. If the sim is there, it
    // must be untouched: the mother's ID 62 stands before both damages, yet it must still read -1.
    cl_Sim* sim = world ? Find(*world, id) : nullptr;
    if (sim) {
      EXPECT_EQ(sim->FamilyGetChildCount(), 0) << "nothing of the record is applied";
      EXPECT_EQ(sim->FamilyGetMotherId(), -1);
    }
    if (world) world->Exit();
  }
}

// Before version 19 the record did not say who drives: a sim sitting in a vehicle did.
TEST_F(SimSaveTest, AnOlderSimSittingInAVehicleDrivesIt) {
  // Version 18 is tried with and without a vehicle, to show that the seat alone decides. The
  // current version is tried without one, so its driver can come only from the stored flag.
  struct {
    unsigned version;
    bool inVehicle;
    bool driver;
  } const cases[] = {
      {9, true, true}, {18, true, true}, {18, false, false}, {cl_Sim::kRecordVersion, false, true}};
  for (auto const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.inVehicle ? " in a vehicle" : ""));
    int id = 0;
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> world =
        SaveOld(c.version, cl_OldSim::EN_NONE, 0, id, &loaded, c.inVehicle);
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(loaded);
    cl_Sim* sim = Find(*world, id);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->IsInVehicle(), c.inVehicle);
    if (c.inVehicle) {
      EXPECT_STREQ(sim->GetVehicle()->NameOfClass(), "cl_Vehicle");
    }
    EXPECT_EQ(sim->IsCartDriver(), c.driver) << "version 19 on says it itself (true)";
    world->Exit();
  }
}

}  // namespace
}  // namespace simfixture
