// The character's savegame record and its memory-stream form: the record round-trips through a
// fresh world byte for byte, older versions load as they were written, a damaged record fails
// whole, and the memory stream moves the birth year into the world's present.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordStream.h"
#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/SimMemory.h"
#include "os/ByteOrder.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace simfixture {
namespace {

constexpr int kCharacterSaveCraftsmanship = 5;

// A character that writes the record of an older class version, as builds of that version did;
// the core node's part comes from its own Save.
class cl_OldCharacter : public cl_CharacterSystem {
  YARVO_DECLARE_CLASS()

 public:
  // Each value damages one spot of the record and leaves the rest as EN_NONE writes it. A whole
  // skill block has 88 bytes, 11 skills of 8 bytes each, so 87 and 89 are one byte short and one
  // byte over. The two map values change only the count in front of the favour map.
  enum en_Damage {
    EN_NONE,
    EN_SKILL_BLOCK_87,
    EN_SKILL_BLOCK_89,
    EN_NEGATIVE_MAP_COUNT,
    EN_MAP_PAST_THE_END
  };
  char const* NameOfClass() const override { return "cl_OldCharacter"; }
  char const* NameOfBaseClass() const override { return "cl_CharacterSystem"; }

  // Writes four little-endian bytes without going through the stream's operator<<, so the test
  // itself fixes the byte layout. The favour map is built from these, and ADamagedRecordFailsWhole
  // uses them for a map on its own.
  static void Raw(kernel::cl_SerializeStream& stream, int32_t value) {
    unsigned char bytes[4];
    yarvo::platform::os::PutLE32(bytes, static_cast<uint32_t>(value));
    stream.WriteBuffer(bytes, 4);
  }

  // The fields carry no names, so their order and widths are the format: a field moved or left out
  // here shifts whatever is read after it. ms_Version decides which optional fields appear, and
  // ms_Damage spoils one place.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_CoreNode::Save(stream)) return false;
    unsigned const v = ms_Version;
    // 1380 and 5000 come back in OlderRecordsLoadAsTheirVersionsWrote as the birth year and the
    // total of the day of death.
    stream << true << int32_t{1380} << int32_t{70} << int32_t{5000} << 300.0f << 40.0f << int32_t{3}
           << int32_t{60};
    stream << false << int32_t{80} << int32_t{-1} << false << int32_t{4} << int32_t{30} << true
           << true;
    // Only version 7 has this float. A record without it loads with 31.0 experience per working
    // hour.
    if (v >= 7) stream << 12.5f;
    stream << int32_t{2} << int32_t{1} << int32_t{0} << int32_t{2} << int32_t{0};
    // Version 4 has one more int here, which the loader has to read and drop. If it did not, 999
    // would be taken for the length of the skill block that follows.
    if (v < 5) stream << int32_t{999};
    int const length = ms_Damage == EN_SKILL_BLOCK_87   ? 87
                       : ms_Damage == EN_SKILL_BLOCK_89 ? 89
                                                        : 88;
    stream << int32_t{length};
    // The zero fill covers the bytes the loop leaves alone: the last byte of a block of 89, and
    // bytes 80 to 86 of a block of 87, where skill 10 no longer fits because 10 * 8 + 8 is 88.
    std::vector<unsigned char> skills(static_cast<size_t>(length), 0);
    for (int i = 0; i < 11 && i * 8 + 8 <= length; ++i) {
      // The value goes at offset 0 of the entry. Skill 0 gets 1 and the others i % 4 + 1, so skill
      // 3 holds 4.
      yarvo::platform::os::PutLE16(&skills[static_cast<size_t>(i * 8)],
                                   static_cast<uint16_t>(i == 0 ? 1 : i % 4 + 1));
      // The modifier goes at offset 2 and is 1 for craftsmanship alone, which shows whether value
      // and modifier were mixed up or an entry was shifted.
      yarvo::platform::os::PutLE16(&skills[static_cast<size_t>(i * 8 + 2)],
                                   static_cast<uint16_t>(i == kCharacterSaveCraftsmanship));
      yarvo::platform::os::PutLE32(&skills[static_cast<size_t>(i * 8 + 4)], 1);
    }
    // Exactly the announced number of bytes is written, so in the damaged cases the length itself
    // is wrong and not merely out of step with the data.
    stream.WriteBuffer(skills.data(), length);
    stream << true;
    // Each of the eleven tiers stores its own index, so a shift by one shows up:
    // GetAbilityPoints(10) has to be 10.
    for (int tier = 0; tier < 11; ++tier) stream << int32_t{tier};
    // A count of 2 and then the abilities 4 and 6. Versions before 6 have no such list and load
    // with no abilities.
    if (v >= 6) stream << int32_t{2} << int32_t{4} << int32_t{6};
    if (ms_Damage == EN_NEGATIVE_MAP_COUNT) {
      Raw(stream, -1);
    } else {
      // The damaged map announces 50 entries, but just two pairs follow: 101 with 60 and 102 with
      // 40.
      stream._LocalMapSaveSize(ms_Damage == EN_MAP_PAST_THE_END ? 50 : 2);
      for (int32_t value : {101, 60, 102, 40}) Raw(stream, value);
    }
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(nullptr);
    stream << int32_t{0};
    return true;
  }

  // Static because Save has a fixed signature and takes no version. Both values outlive a test, so
  // TearDown puts them back.
  static inline unsigned ms_Version = 7;
  static inline en_Damage ms_Damage = EN_NONE;
};
YARVO_IMPLEMENT_CLASS(cl_OldCharacter, cl_CharacterSystem, 0)

class CharacterSaveTest : public SimFixture {
 protected:
  void TearDown() override {
    cl_OldCharacter::ms_Version = 7;
    cl_OldCharacter::ms_Damage = cl_OldCharacter::EN_NONE;
    SimFixture::TearDown();
  }

  // An old character of `version` saved alone and loaded again; null when the load failed.
  static cl_SmartPointer<cl_CharacterSystem> LoadOld(unsigned version,
                                                     cl_OldCharacter::en_Damage damage) {
    // Both statics must be set before Savegame below, since Save reads them while it writes.
    cl_OldCharacter::ms_Version = version;
    cl_OldCharacter::ms_Damage = damage;
    cl_SmartPointer<cl_OldCharacter> old = new cl_OldCharacter();
    // The class version is shared by all characters, so it is changed just for the saving and put
    // back before Load. The old record is then read by code that runs at its current version.
    unsigned const current = cl_CharacterSystem::m_cs.m_ClassVersion;
    cl_CharacterSystem::m_cs.m_ClassVersion = version;
    recordtest::t_Bytes const bytes = recordtest::Savegame(*old);
    cl_CharacterSystem::m_cs.m_ClassVersion = current;
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    bool const loaded = in.Load(source);
    // After a failed load the loop does not run and the result is null. Otherwise the first
    // character among the stream's objects is returned.
    for (int i = 0; loaded && i < in.GetSerializeableCnt(); ++i) {
      if (auto* character = DynamicCast<cl_CharacterSystem>(in.GetSerializeable(i)))
        return character;
    }
    return nullptr;
  }
};

TEST_F(CharacterSaveTest, TheRecordRoundTripsThroughAFreshWorld) {
  cl_Sim* sim = NewSim(-1, 1, 0, 2);
  cl_Sim* friendOf = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  ASSERT_TRUE(character->BuyAbility("Tough", false));
  ASSERT_TRUE(character->BuyAbility("StarGazer", false));
  // The favour is stored under another sim, so that sim is part of the same world and is saved
  // with it.
  character->SetFavor(*friendOf, 70);
  character->SetSpouseFavor(90);
  character->SetZodiac(7);
  character->SetAlignment(40);
  character->SetFaith(33);
  character->SetXPPerWorkingHour(12.0f);
  character->SetDoctorTitle();

  // Saved, read into a fresh world and saved again: the same bytes.
  cl_SmartPointer<playcore::cl_SimWorld> fresh = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(fresh, nullptr);

  // The fresh world holds objects of its own, so the copy is looked up by the ID it shares with
  // the original.
  auto* copy = DynamicCast<cl_Sim>(static_cast<cl_Root*>(fresh->GetObjectByID(sim->GetID())));
  ASSERT_NE(copy, nullptr);
  cl_CharacterSystem* read = copy->GetCharacterSystem();
  ASSERT_NE(read, nullptr);
  // The link back to the sim must lead to the copy, not to the sim of the first world.
  EXPECT_EQ(read->GetSim(), copy);
  EXPECT_EQ(read->GetAbilities(), character->GetAbilities());
  EXPECT_EQ(read->GetFavors(), character->GetFavors());
  EXPECT_EQ(read->GetSpouseFavor(), 90);
  EXPECT_EQ(read->GetZodiac(), 7);
  EXPECT_EQ(read->GetAlignment(), 40);
  EXPECT_EQ(read->GetFaith(), 33);
  EXPECT_FLOAT_EQ(read->GetXPPerWorkingHour(), 12.0f);
  EXPECT_TRUE(read->IsDoctor());
  EXPECT_EQ(read->GetDayOfDeath(), character->GetDayOfDeath());
  EXPECT_EQ(read->GetBirthdayYear(), character->GetBirthdayYear());
  for (int skill = 0; skill <= 10; ++skill)
    EXPECT_EQ(read->GetSkillValue(skill), character->GetSkillValue(skill));
  ASSERT_NE(read->GetMemory(), nullptr);
  EXPECT_EQ(read->GetMemory()->GetOwnerID(), copy->GetID()) << "the memory's owner comes back";
  // Entries with source 42 are those of the zodiac sign. SetZodiac laid one and the holder is
  // saved with it, so a loader that applied the sign again would give two.
  int zodiacEntries = 0;
  for (cl_GImpact const& entry : copy->GetImpactHolder().GetImpactVector())
    zodiacEntries += entry.GetSource() == 42;
  EXPECT_EQ(zodiacEntries, 1) << "loading does not lay the sign a second time";
  fresh->Exit();
}

TEST_F(CharacterSaveTest, OlderRecordsLoadAsTheirVersionsWrote) {
  // Each row names what its version lacks: 6 has no float and falls back to 31.0, while 5 and 4
  // also have no ability list. Version 4 differs from 5 just by the extra int.
  struct {
    unsigned version;
    float perWorkingHour;
    std::vector<int32_t> abilities;
  } const cases[] = {{7, 12.5f, {4, 6}}, {6, 31.0f, {4, 6}}, {5, 31.0f, {}}, {4, 31.0f, {}}};
  for (auto const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    cl_SmartPointer<cl_CharacterSystem> character = LoadOld(c.version, cl_OldCharacter::EN_NONE);
    ASSERT_NE(character, nullptr);
    EXPECT_FLOAT_EQ(character->GetXPPerWorkingHour(), c.perWorkingHour);
    EXPECT_EQ(character->GetAbilities(), c.abilities);
    // The fields after the dropped int of version 4 and before it.
    EXPECT_EQ(character->GetRank(), 2);
    EXPECT_EQ(character->GetClass(), 2);
    EXPECT_EQ(character->GetBirthdayYear(), 1380);
    EXPECT_EQ(character->GetDayOfDeath().GetTotal(), 5000);
    EXPECT_EQ(character->GetZodiac(), 4);
    EXPECT_EQ(character->GetUnmodifiedSkillValue(3), 4);
    EXPECT_EQ(character->GetSkillModifier(kCharacterSaveCraftsmanship), 1);
    EXPECT_TRUE(character->IsDoctor());
    EXPECT_EQ(character->GetAbilityPoints(10), 10);
    EXPECT_EQ(character->GetFavors(), (std::map<int32_t, int32_t>{{101, 60}, {102, 40}}));
  }
}

TEST_F(CharacterSaveTest, ADamagedRecordFailsWhole) {
  for (auto damage :
       {cl_OldCharacter::EN_SKILL_BLOCK_87, cl_OldCharacter::EN_SKILL_BLOCK_89,
        cl_OldCharacter::EN_NEGATIVE_MAP_COUNT, cl_OldCharacter::EN_MAP_PAST_THE_END}) {
    SCOPED_TRACE(damage);
    EXPECT_EQ(LoadOld(7, damage), nullptr);
  }
  // The favour map on its own: a negative count stores nothing.
  cl_SmartPointer<cl_CharacterSystem> character = new cl_CharacterSystem();
  // A whole pair, 5 with 60, follows the count of -1, so a loader that stored an entry before it
  // checked the count would leave something in the map.
  recordtest::t_Bytes const negative = recordtest::Written([](kernel::cl_SerializeStream& s) {
    cl_OldCharacter::Raw(s, -1);
    cl_OldCharacter::Raw(s, 5);
    cl_OldCharacter::Raw(s, 60);
  });
  EXPECT_FALSE(recordtest::ReadFrom(
      negative, [&](kernel::cl_SerializeStream& s) { return character->LoadFavors(s); }));
  EXPECT_TRUE(character->GetFavors().empty());
}

TEST_F(CharacterSaveTest, TheMemoryStreamCarriesTheCharacterIntoThePresent) {
  cl_Sim* player = NewSim(-1, 1, 0, 2);
  cl_CharacterSystem* created = player->GetCharacterSystem();
  created->SetYearOfBirth(1380);
  ASSERT_TRUE(created->BuyAbility("Tough", false));
  services::cl_MemStream memory;
  ASSERT_TRUE(created->SaveMem(&memory));

  // One year per round and round 10 give the year 1410. LoadMem with true then moves the birth
  // year from 1380 to 1390, and with false it keeps 1380 as written.
  m_spWorld->SetYearsPerRound(1);
  m_spWorld->SetClock(cl_OrvelTime(10, 8, 0));
  ASSERT_EQ(m_spWorld->Year(), 1410);
  cl_CharacterSystem* placed = NewSim()->GetCharacterSystem();
  services::cl_MemStream in(memory.GetData(), memory.GetSize());
  ASSERT_TRUE(placed->LoadMem(&in, true));
  EXPECT_EQ(placed->GetBirthdayYear(), 1390);
  EXPECT_EQ(placed->GetAbilities(), (std::vector<int32_t>{1}));
  // Each load gets a stream of its own over the same bytes, because the first one has been read to
  // its end.
  services::cl_MemStream again(memory.GetData(), memory.GetSize());
  ASSERT_TRUE(placed->LoadMem(&again, false));
  EXPECT_EQ(placed->GetBirthdayYear(), 1380);

  // Just the last three bytes are missing, so the earlier fields can still be read. A loader that
  // applied fields while reading would overwrite the alignment of 77 set below.
  services::cl_MemStream cut(memory.GetData(), memory.GetSize() - 3);
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  int const level = placed->GetLevel();
  placed->SetAlignment(77);
  EXPECT_FALSE(placed->LoadMem(&cut, false));
  EXPECT_FALSE(placed->LoadMem(nullptr, false));
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(moduletest::Logged(log, "error loading cl_CharacterSystem from mem"));
  EXPECT_EQ(placed->GetAlignment(), 77) << "nothing of a cut record is applied";
  EXPECT_EQ(placed->GetLevel(), level);
}

}  // namespace
}  // namespace simfixture
