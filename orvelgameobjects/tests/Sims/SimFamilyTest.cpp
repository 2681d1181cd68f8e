// A sim's family: marriage into a dynasty and divorce out of it, parents and children, newborns,
// homes and citizenship, dynasty membership, party, title and wealth, and the family's fields in
// the sim's savegame record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimClockFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/SimCourting.h"

namespace simclocktest {
namespace {

// Class ids for the newborn test: the father gets one and the mother the other, so a child's class
// tells which parent it came from.
constexpr int kCraftsman = 2;
constexpr int kScholar = 3;

// The tests build sims, dynasties and buildings through these helpers, make one family call such
// as Marry or GetDivorced, and then read the outcome from both sides: the sim's own fields, and
// the lists that the dynasty, the town and the parents keep. A change that updates one side and
// forgets the other fails here.
class SimFamilyTest : public SimClockFixture {
 protected:
  // Adds the level table behind the base fixture's SQL instead of replacing it. The XP rate test
  // reads GetLevelXP and needs it filled.
  std::string MoreSql() const override {
    return SimClockFixture::MoreSql() + objtest::ReadData("db/CharLevels.sql") + "\n";
  }

  // A sim of the age and gender with a family name.
  cl_Sim* Named(char const* lastName, int gender, int age = 30) {
    cl_Sim* sim = Person(age, gender);
    sim->SetLastName(kernel::cl_UnicodeString(lastName));
    return sim;
  }
  // A building of the prototype standing in the town (none: nowhere), owned by the dynasty.
  cl_Building* House(int proto, cl_Settlement* town, cl_Dynasty* owner = nullptr) {
    // The link between building and town is made in both directions: the town's node gets the
    // building as a child, and the building is told its settlement. Citizenship tests need both,
    // since a sim's town follows from its home. With a null town the building has an owner but
    // belongs to no settlement.
    cl_Building* building = NewBuilding(proto, owner);
    if (town && building) {
      // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
      // function that returns a pointer.
      EXPECT_NE(town->GetBuildings(), nullptr);
      town->GetBuildings()->AddChild(*building);
      building->SetSettlement(town);
    }
    return building;
  }
  // Asks the town's list, not the sim, so a link left behind after a move shows up.
  static bool IsCitizen(cl_Settlement& town, cl_Sim& sim) {
    return town.GetCitizenNode()->IsLink(sim);
  }
  // Returning std::string copies the characters, so the result stays valid after the converted
  // text is gone.
  static std::string Utf8(kernel::cl_UnicodeString const& text) {
    return text.ToUtf8().GetBuffer();
  }
  // Compares pointers, so another sim of the same name doesn't count. The family list is asked
  // apart from GetMemberCount, as a sim can be put into the family through AddToFamily without
  // AddMember.
  static bool InFamily(cl_Dynasty& dynasty, cl_Sim& sim) {
    auto const& family = dynasty.GetFamilyNode();
    return std::find(family.begin(), family.end(), &sim) != family.end();
  }
};

// Gives each partner something the marriage has to change: the groom has a home, parents, children
// and a lover, the bride has another dynasty, her own name and a beau. One call to Marry follows,
// and each group of checks covers one of these.
TEST_F(SimFamilyTest, MarryingTakesThePartnerIntoTheDynastyNameHomeAndFamily) {
  cl_Settlement* town = Town();
  cl_Dynasty* burghers = NewDynasty();
  cl_Dynasty* nobles = NewDynasty(true);
  m_spWorld->SetLocalPlayerDynastyId(nobles->GetID());
  // Both starting titles are made certain, so the burghers' higher title after the wedding can
  // come only from the marriage.
  ASSERT_TRUE(nobles->SetNobilityTitle(NOBILITY_PATRIZIER, true, 0));
  ASSERT_EQ(burghers->GetNobilityTitle(), NOBILITY_GEMEINER);

  cl_Sim* groom = Named("Weber", 1);
  ASSERT_TRUE(burghers->AddMember(*groom));
  cl_Sim* flame = Person(25, 0);
  ASSERT_TRUE(groom->SetCourtLover(flame));
  cl_Building* residence = House(dynastytest::kResidence, town, burghers);
  // The home must be set before the wedding, as the bride takes over the groom's home and becomes
  // a citizen of its town through it.
  ASSERT_TRUE(groom->SetHome(residence));
  cl_Sim* father = Person(60, 1);
  cl_Sim* mother = Person(58, 0);
  groom->SetParents(father, mother);
  cl_Sim* son = Person(5, 1);
  cl_Sim* gone = Person(3, 0);
  groom->FamilyAddChild(*son);
  groom->FamilyAddChild(*gone);
  // Detaching and then RemoveObjects take the second child out of the world before the wedding. Of
  // the two children added to the groom, only the son is left to pass to the bride.
  m_spWorld->DetachObject(*gone);
  m_spWorld->RemoveObjects();

  cl_Sim* bride = Named("Falk", 0);
  // The bride is put into the family without AddMember, while the groom was added as a member. Her
  // party membership after the wedding is therefore something the marriage gave her.
  nobles->AddToFamily(bride);
  cl_Sim* beau = Person(30, 1);
  ASSERT_TRUE(bride->SetCourtLover(beau));

  ASSERT_TRUE(groom->Marry(bride));
  EXPECT_TRUE(groom->IsMarried());
  EXPECT_EQ(groom->GetSpouse(), bride);
  EXPECT_EQ(bride->GetSpouse(), groom);
  EXPECT_EQ(groom->GetCharacterSystem()->GetSpouseFavor(), 100);
  EXPECT_EQ(bride->GetCharacterSystem()->GetSpouseFavor(), 100);

  // The groom's name replaces the bride's, and her old one moves to the maiden name. A divorce
  // needs it there to give it back.
  EXPECT_EQ(Utf8(bride->GetLastName()), "Weber");
  EXPECT_EQ(Utf8(bride->GetMaidenName()), "Falk");
  EXPECT_EQ(Utf8(groom->GetMaidenName()), "Weber") << "an empty maiden name keeps the own name";

  EXPECT_EQ(burghers->GetNobilityTitle(), NOBILITY_BUERGER) << "marrying a patrician's daughter";
  EXPECT_FALSE(InFamily(*nobles, *bride));
  // The dynasty she left is remembered as her last one; GetDivorced goes by it when it decides
  // where she returns to.
  EXPECT_EQ(bride->GetLastDynasty(), nobles);
  EXPECT_TRUE(InFamily(*burghers, *bride));
  EXPECT_EQ(bride->GetDynasty(), burghers);
  // The groom was the only member before, so 1 + 1 = 2 shows that she joined as a member and not
  // just as family.
  EXPECT_EQ(burghers->GetMemberCount(), 2);
  EXPECT_TRUE(bride->IsPartyMember());
  EXPECT_TRUE(bride->IsDynastySim());

  EXPECT_EQ(bride->GetHome(), residence);
  EXPECT_TRUE(IsCitizen(*town, *bride));
  ASSERT_EQ(bride->FamilyGetChildCount(), 1) << "a child that is gone is passed over";
  EXPECT_EQ(bride->FamilyGetChild(0), son);
  // No parents were set for the bride. After the wedding she carries the groom's, which is why a
  // divorce has to clear them again.
  EXPECT_EQ(bride->FamilyGetFatherId(), father->GetID());
  EXPECT_EQ(bride->FamilyGetMotherId(), mother->GetID());
  // Both stop courting; the bride's beau hears of it.
  EXPECT_EQ(groom->GetCourtLoverID(), -1);
  EXPECT_EQ(bride->GetCourtLoverID(), -1);
  EXPECT_EQ(NewsCount("COURT_LOVER_FINISHED_BYME"), 1);
}

// Each case breaks one condition and keeps the other partner eligible where it can: "single" is a
// fit groom for the unfit brides, "free" a fit bride for the unfit grooms. That the same two marry
// at the end proves that the refusals came from the named condition and not from the set-up.
TEST_F(SimFamilyTest, MarriageIsRefusedWithoutPartnerOrDynastyAndToTheMarried) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* single = Named("Roth", 1);
  ASSERT_TRUE(dynasty->AddMember(*single));
  cl_Sim* homeless = Named("Berg", 1);  // no dynasty
  cl_Sim* wife = Named("Hahn", 0);
  cl_Sim* husband = Named("Hahn", 1);
  // The couple is joined by setting the spouse on each side by hand. Neither has a dynasty, so
  // Marry itself would refuse them.
  husband->SetSpouse(wife);
  wife->SetSpouse(husband);
  cl_Sim* free = Named("Kurz", 0);
  // A body the world keeps while memories tell of it, and a sim on its way there.
  cl_Sim* dead = Named("Grau", 0);
  // The sim is made mortal before the state is set, and the state is then asserted. If it had not
  // taken hold, the case would test an ordinary living bride.
  dead->GetCharacterSystem()->IsMortal(true);
  dead->SetState(STATE_DEAD, true);
  ASSERT_TRUE(dead->GetState(STATE_DEAD));
  cl_Sim* dying = Named("Blass", 0);
  dying->GetCharacterSystem()->IsMortal(true);
  dying->SetState(STATE_DYING, true);
  ASSERT_TRUE(dying->GetState(STATE_DYING));

  struct {
    char const* what;
    cl_Sim* groom;
    cl_Sim* bride;
  } const cases[] = {
      {"nobody to marry", single, nullptr},
      {"itself", single, single},
      {"a married bride", single, wife},
      {"a married groom", husband, free},
      {"a groom without dynasty", homeless, free},
      {"a dead bride", single, dead},
      {"a dying bride", single, dying},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // The spouse id is noted before the call, so one check serves all brides: the wife must keep
    // her husband's id, the unmarried ones must keep theirs. The null bride has nothing to
    // compare.
    int const spouse = c.bride ? c.bride->GetSpouseId() : -1;
    EXPECT_FALSE(c.groom->Marry(c.bride));
    if (c.bride) {
      EXPECT_EQ(c.bride->GetSpouseId(), spouse);
    }
  }
  EXPECT_EQ(dynasty->GetMemberCount(), 1) << "nobody joined";
  // She was the bride in two refused cases; an unchanged name shows that Marry checks its
  // conditions before it alters anything on her.
  EXPECT_EQ(Utf8(free->GetLastName()), "Kurz");

  // A widower may marry again; marrying a commoner leaves the title.
  wife->GetCharacterSystem()->IsMortal(true);
  // Only the wife's state is changed here, and the husband's spouse isn't touched by the test. Her
  // death alone makes him count as unmarried.
  wife->SetState(STATE_DEAD, true);
  EXPECT_FALSE(husband->IsMarried());
  ASSERT_TRUE(single->Marry(free));
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_GEMEINER);
}

// Runs the same marriage and divorce three times, differing only in where the bride came from. A
// living former dynasty takes her back and gives her its name; with none, or a dead one, she falls
// back on her maiden name and ends without a dynasty.
TEST_F(SimFamilyTest, DivorceRestoresTheLastDynastysNameOrTheMaidenName) {
  enum { kNone, kLiving, kDead };
  for (int const origin : {kLiving, kNone, kDead}) {
    SCOPED_TRACE(origin == kLiving ? "from a dynasty"
                 : origin == kNone ? "from no dynasty"
                                   : "from a dead dynasty");
    bool const hadDynasty = origin != kNone;
    // Each round makes its own dynasties, sims and buildings in the same world, so no round builds
    // on what an earlier one left.
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* groom = Named("Weber", 1);
    ASSERT_TRUE(dynasty->AddMember(*groom));
    cl_Sim* grandfather = Person(70, 1);
    groom->SetParents(grandfather, nullptr);
    cl_Dynasty* former = hadDynasty ? NewDynasty() : nullptr;
    cl_Sim* bride = Named("Falk", 0);
    if (former) {
      ASSERT_TRUE(former->AddMember(*bride));
      // The dynasty's name differs from the bride's own "Falk", so the name after the divorce
      // tells which of the two sources was used.
      former->SetObjectName(kernel::cl_UnicodeString("Falkenstein"));
    }
    cl_Building* residence = House(dynastytest::kResidence, nullptr, dynasty);
    groom->SetHome(residence);
    ASSERT_TRUE(groom->Marry(bride));
    // This child is added to the bride after the wedding, so she has one to lose; the count of 0
    // below is the work of the divorce.
    cl_Sim* child = Person(2, 0);
    bride->FamilyAddChild(*child);
    // The bride is the family's root: the groom takes her place.
    dynasty->SetFamilyRoot(bride);

    // The former dynasty dies only after the wedding. The bride thus has a last dynasty on record,
    // but one that can't take her back.
    if (origin == kDead) former->SetDead();
    // Despite its name this is an action, not a query: it carries out the divorce and answers
    // whether there was a marriage to end. The second call at the end of the round therefore
    // answers false.
    ASSERT_TRUE(groom->GetDivorced());
    EXPECT_FALSE(groom->IsMarried());
    EXPECT_EQ(groom->GetSpouseId(), -1);
    EXPECT_EQ(bride->GetSpouseId(), -1);
    EXPECT_EQ(groom->GetCharacterSystem()->GetSpouseFavor(), 0);
    EXPECT_EQ(bride->GetCharacterSystem()->GetSpouseFavor(), 0);
    EXPECT_FALSE(InFamily(*dynasty, *bride));
    EXPECT_EQ(dynasty->GetFamilyRootID(), groom->GetID());
    if (origin == kLiving) {
      EXPECT_EQ(Utf8(bride->GetLastName()), "Falkenstein");
      EXPECT_EQ(bride->GetDynasty(), former);
      // She returns as a member, not merely as family, and takes the first place in the dynasty
      // that she had left empty.
      EXPECT_EQ(former->GetMember(0), bride);
    } else {
      EXPECT_EQ(Utf8(bride->GetLastName()), "Falk");
      EXPECT_EQ(bride->GetDynasty(), nullptr);
    }
    EXPECT_EQ(bride->GetHomeId(), -1);
    EXPECT_EQ(bride->FamilyGetChildCount(), 0);
    // The groom's father: the bride is no child of his; the groom stays one.
    EXPECT_EQ(bride->FamilyGetFatherId(), -1);
    // Exactly one child, the groom. The bride was counted as the grandfather's child through the
    // marriage, and the divorce must take out her entry without touching his.
    EXPECT_EQ(grandfather->FamilyGetChildCount(), 1);
    EXPECT_TRUE(grandfather->FamilyHasChild(*groom));
    EXPECT_FALSE(groom->GetDivorced()) << "no longer married";
  }
}

TEST_F(SimFamilyTest, ParentsAndChildrenKeepTheirListsAndTheDynastyTakesTheChild) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* father = Person(40, 1);
  ASSERT_TRUE(dynasty->AddMember(*father));
  cl_Sim* mother = Person(38, 0);
  cl_Sim* child = Person(1, 1);

  // One call fills both directions: the child's two parent ids and the child list of each parent.
  // The mother has no dynasty and stays out of the father's, as having a child together is no
  // marriage.
  child->SetParents(father, mother);
  EXPECT_EQ(child->FamilyGetFather(), father);
  EXPECT_EQ(child->FamilyGetMother(), mother);
  EXPECT_TRUE(father->FamilyHasChild(*child));
  EXPECT_TRUE(mother->FamilyHasChild(*child));
  EXPECT_TRUE(InFamily(*dynasty, *child)) << "the child joins the father's dynasty";
  EXPECT_TRUE(child->IsDynastySim());
  EXPECT_FALSE(InFamily(*dynasty, *mother));

  // The same child twice: one removal takes the first.
  mother->FamilyAddChild(*child);
  // SetParents entered the child once and FamilyAddChild does not look for duplicates, so 1 + 1 =
  // 2. Each FamilyRemoveChild then takes out a single entry.
  ASSERT_EQ(mother->FamilyGetChildCount(), 2);
  mother->FamilyRemoveChild(*child);
  EXPECT_EQ(mother->FamilyGetChildCount(), 1);
  EXPECT_TRUE(mother->FamilyHasChild(*child));
  // Index 1 lies just past the one child left and gives null; index -1 gives the id 0. An unset
  // parent has the id -1, so a test for "none" must not mix the two.
  EXPECT_EQ(mother->FamilyGetChild(1), nullptr);
  EXPECT_EQ(mother->FamilyGetChildId(-1), 0);
  mother->FamilyRemoveChildren();
  EXPECT_FALSE(mother->FamilyHasChild(*child));

  // Setting a parent alone leaves the parent's list as it is.
  child->FamilySetFather(nullptr);
  EXPECT_EQ(child->FamilyGetFatherId(), -1);
  EXPECT_TRUE(father->FamilyHasChild(*child));
  cl_Sim* orphan = Person(1, 0);
  orphan->SetParents(nullptr, nullptr);
  EXPECT_EQ(orphan->FamilyGetFather(), nullptr);
  EXPECT_EQ(orphan->FamilyGetMotherId(), -1);
}

// Parents are set first and DoNewBornStuff is called afterwards, as the skills, class and faith
// are taken from the parents that the child already has.
TEST_F(SimFamilyTest, ANewbornTakesItsParentsMeanSkillsAndTheClassAndFaithOfItsGender) {
  // A player's family: its children keep the experience they are given to spend.
  cl_Dynasty* dynasty = NewDynasty(true);
  cl_Sim* father = Person(40, 1);
  ASSERT_TRUE(dynasty->AddMember(*father));
  cl_Sim* mother = Person(38, 0);
  for (int row = 0; row < cl_CharacterSystem::GetNumSkills(); ++row) {
    // With 4 and 5 the sum is 11 x 0.25 + 0.5 = 3.25, cut to 3. A plain mean would be 4.5, so a
    // formula that drops a term or a factor gives another number.
    father->GetCharacterSystem()->SetSkillValue(cl_CharacterSystem::GetSkillID(row), 4);
    mother->GetCharacterSystem()->SetSkillValue(cl_CharacterSystem::GetSkillID(row), 5);
  }
  father->GetCharacterSystem()->SetClass(kCraftsman);
  father->GetCharacterSystem()->SetReligion(cl_CharacterSystem::kReligionEvangelic);
  mother->GetCharacterSystem()->SetClass(kScholar);
  mother->GetCharacterSystem()->SetReligion(cl_CharacterSystem::kReligionCatholic);

  struct {
    int gender;
    int cls;
    int religion;
  } const cases[] = {
      {1, kCraftsman, cl_CharacterSystem::kReligionEvangelic},
      {0, kScholar, cl_CharacterSystem::kReligionCatholic},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.gender == 1 ? "a son" : "a daughter");
    // The child starts as a twenty-year-old, so an age of 0 afterwards must come from
    // DoNewBornStuff.
    cl_Sim* baby = Person(20, c.gender);
    baby->SetParents(father, mother);
    ASSERT_TRUE(baby->IsDynastySim());
    // Read after SetParents and just before the call, so the difference of 500 belongs to
    // DoNewBornStuff alone.
    float const xp = baby->GetCharacterSystem()->GetXP();
    ASSERT_TRUE(baby->DoNewBornStuff());
    cl_CharacterSystem* character = baby->GetCharacterSystem();
    EXPECT_EQ(character->GetAge(), 0);
    for (int row = 0; row < cl_CharacterSystem::GetNumSkills(); ++row) {
      // trunc((4 + 5 + 2) x 0.25 + 0.5)
      EXPECT_EQ(character->GetSkillValue(cl_CharacterSystem::GetSkillID(row)), 3) << "row " << row;
    }
    EXPECT_EQ(character->GetClass(), c.cls);
    EXPECT_EQ(character->GetReligion(), c.religion);
    EXPECT_FLOAT_EQ(character->GetXP(), xp + 500.0f);
  }

  // Without its mother a foundling is only made a baby.
  cl_Sim* foundling = Person(20, 1);
  foundling->SetParents(father, nullptr);
  // A skill value of 7 must survive: with one parent unknown, the inheritance and the 500
  // experience points are both skipped, though the call still answers true.
  foundling->GetCharacterSystem()->SetSkillValue(1, 7);
  float const xp = foundling->GetCharacterSystem()->GetXP();
  ASSERT_TRUE(foundling->DoNewBornStuff());
  EXPECT_EQ(foundling->GetCharacterSystem()->GetAge(), 0);
  EXPECT_EQ(foundling->GetCharacterSystem()->GetSkillValue(1), 7);
  EXPECT_FLOAT_EQ(foundling->GetCharacterSystem()->GetXP(), xp);
}

// Walks one sim through each kind of move: from nowhere into a town, within the town, to another
// town, and out of any home. Citizenship is read from the town's side after each step.
TEST_F(SimFamilyTest, AHomeInAnotherTownMovesCitizenshipAndAFaithlessNewcomerDrawsAFaith) {
  cl_Settlement* first = Town();
  cl_Settlement* second = Town();
  cl_Building* hut = House(dynastytest::kWorkerHousing, first);
  cl_Building* neighbour = House(dynastytest::kWorkerHousing, first);
  cl_Building* far = House(dynastytest::kWorkerHousing, second);

  cl_Sim* sim = Person(30, 1);
  ASSERT_EQ(sim->GetCharacterSystem()->GetReligion(), cl_CharacterSystem::kReligionNone);
  EXPECT_TRUE(sim->SetHome(hut));
  EXPECT_TRUE(IsCitizen(*first, *sim));
  // The faith is drawn, so either one is accepted here. It is noted because the later move must
  // keep it rather than draw again.
  int const faith = sim->GetCharacterSystem()->GetReligion();
  EXPECT_TRUE(faith == cl_CharacterSystem::kReligionCatholic ||
              faith == cl_CharacterSystem::kReligionEvangelic);

  EXPECT_TRUE(sim->SetHome(neighbour));
  EXPECT_TRUE(IsCitizen(*first, *sim)) << "the same town";
  EXPECT_TRUE(sim->SetHome(far));
  EXPECT_FALSE(IsCitizen(*first, *sim));
  EXPECT_TRUE(IsCitizen(*second, *sim));
  EXPECT_EQ(sim->GetCharacterSystem()->GetReligion(), faith) << "a faith is kept";
  // Giving up the home is a valid move and answers true, but it also ends citizenship.
  EXPECT_TRUE(sim->SetHome(nullptr));
  EXPECT_FALSE(IsCitizen(*second, *sim));

  // Only a dynasty sim changes its residence.
  EXPECT_FALSE(sim->ChangeResidence(hut));
  EXPECT_EQ(sim->GetHomeId(), -1);
  // The same sim and the same building were refused just before; joining a dynasty is the only
  // thing that changes between the two calls.
  ASSERT_TRUE(NewDynasty()->AddMember(*sim));
  EXPECT_TRUE(sim->ChangeResidence(hut));
  EXPECT_EQ(sim->GetHome(), hut);
}

TEST_F(SimFamilyTest, ANewHomeIsTheDynastysResidenceOrAWorkerHouseOfTheTown) {
  cl_Settlement* town = Town();
  // A residence that no dynasty owns. It stands in the worker's town but must not be offered to
  // the worker.
  House(dynastytest::kResidence, town);
  cl_Building* hut = House(dynastytest::kWorkerHousing, town);

  cl_Sim* worker = Person(30, 1);
  // Living here is what ties the worker to this town, whose worker houses FindNewHome then looks
  // through.
  worker->SetHome(hut);
  EXPECT_EQ(worker->FindNewHome(), hut) << "the only worker house of its town";

  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* member = Person(30, 1);
  ASSERT_TRUE(dynasty->AddMember(*member));
  EXPECT_EQ(member->FindNewHome(), nullptr) << "a dynasty without buildings";
  cl_Building* bakery = House(dynastytest::kBakery, town, dynasty);
  bakery->SetReady();
  EXPECT_EQ(member->FindNewHome(), bakery) << "any building of the dynasty";
  // The residence is added after the bakery, so finding it shows a preference for the kind of
  // building and not for the first one owned.
  cl_Building* residence = House(dynastytest::kResidence, town, dynasty);
  residence->SetReady();
  EXPECT_EQ(member->FindNewHome(), residence) << "a residence first";
}

TEST_F(SimFamilyTest, ADynastySimUsesTheDynastysMeasuresKeepsItsBodyLongerAndWearsItsColour) {
  cl_Sim* sim = Person(30, 1);
  EXPECT_EQ(sim->GetMeasureObjectDBID(), 1);
  int const ordinaryTimeOut = sim->GetDeadTimeOut();
  float const ordinaryHP = sim->GetMaxHP();

  sim->MakeDynastySim(true);
  EXPECT_EQ(sim->GetSimType(), 1);
  EXPECT_EQ(sim->GetMeasureObjectDBID(), 6);
  // 96 is a floor, not a fixed value: an ordinary time-out of 48 would become 96, while one of 120
  // would stay.
  EXPECT_EQ(sim->GetDeadTimeOut(), std::max(ordinaryTimeOut, 96));
  EXPECT_TRUE(sim->GetCharacterSystem()->IsDynastySim());
  // The expected rate spreads the experience of level 6 evenly over the hours of 50 years, at 24
  // hours a round. The check for more than 0 matters, as an empty level table would make both
  // sides 0 and equal.
  float const hours = m_spWorld->Years2Rounds(50.0f) * 24.0f;
  EXPECT_FLOAT_EQ(sim->GetCharacterSystem()->GetXPPerWorkingHour(),
                  static_cast<float>(sim->GetCharacterSystem()->GetLevelXP(6)) / hours);
  EXPECT_GT(sim->GetCharacterSystem()->GetXPPerWorkingHour(), 0.0f);
  EXPECT_GT(sim->GetMaxHP(), ordinaryHP);

  sim->MakeDynastySim(false);
  EXPECT_EQ(sim->GetSimType(), 0);
  EXPECT_EQ(sim->GetMeasureObjectDBID(), 1);
  EXPECT_FALSE(sim->GetCharacterSystem()->IsDynastySim());
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), ordinaryHP);

  // Joining a dynasty dresses the sim in its colour; leaving it, in one drawn for it.
  cl_Dynasty* dynasty = NewDynasty(false, 5);
  dynasty->AddToFamily(sim);
  ASSERT_NE(sim->GetCharModel(), nullptr);
  // A reference into the model, so it shows what the later dynasty calls write without being
  // fetched again.
  cl_CharacterDesc& look = sim->GetCharModel()->GetDesc();
  EXPECT_FLOAT_EQ(look.m_ClothColor.r, dynasty->GetColor()[0]);
  EXPECT_FLOAT_EQ(look.m_ClothColor.g, dynasty->GetColor()[1]);
  EXPECT_FLOAT_EQ(look.m_ClothColor.b, dynasty->GetColor()[2]);
  EXPECT_TRUE(look.m_Changed);
  // Cleared by hand so that leaving the dynasty has to set it anew. The colour drawn then isn't
  // known beforehand, which leaves the flag as the thing to check.
  look.m_Changed = false;
  dynasty->RemoveFromFamily(sim);
  EXPECT_TRUE(look.m_Changed);
  EXPECT_EQ(sim->GetMeasureObjectDBID(), 1);
}

TEST_F(SimFamilyTest, APartyMemberDoesNothingUntilItLeavesTheParty) {
  cl_Sim* sim = Person(30, 1);
  sim->SetStandardBehavior("Stroll");
  sim->SetPartyMember(true);
  EXPECT_STREQ(sim->GetBehavior(), "DoNothing");
  // A behaviour other than "DoNothing" is set on purpose: if the repeated SetPartyMember(true)
  // acted again, it would overwrite "Work".
  sim->SetBehavior("Work");
  sim->SetPartyMember(true);
  EXPECT_STREQ(sim->GetBehavior(), "Work") << "no change, nothing done";
  sim->SetPartyMember(false);
  EXPECT_STREQ(sim->GetBehavior(), "Stroll");
  EXPECT_FALSE(sim->IsPartyMember());
}

TEST_F(SimFamilyTest, TitleLabelRankAndWealthComeFromTheDynasty) {
  cl_Dynasty* dynasty = NewDynasty();
  ASSERT_TRUE(dynasty->SetNobilityTitle(NOBILITY_PATRIZIER, true, 0));
  cl_Sim* lord = Person(40, 1);
  ASSERT_TRUE(dynasty->AddMember(*lord));
  cl_Sim* maid = Person(20, 0);
  cl_Sim* lost = Person(20, 1);
  lost->MakeDynastySim(true);  // a dynasty sim whose dynasty is gone

  EXPECT_EQ(lord->GetNobilityTitle(), NOBILITY_PATRIZIER);
  EXPECT_EQ(maid->GetNobilityTitle(), NOBILITY_UNFREIER);
  // The number is gender + 2 x title - 2, so a title's female and male names stand side by side.
  // The maid with title 2 gets 0 + 4 - 2 = 2; the sim without a dynasty has title 0 and gets 1 + 0
  // - 2 = -1. A title of -1 in the call asks for the sim's own.
  struct {
    cl_Sim* sim;
    int title;
    char const* label;
  } const labels[] = {
      {lord, -1, "@L_CHARACTERS_3_TITLES_NAME_+7"},  // 1 + 2 x 4 - 2
      {lord, 3, "@L_CHARACTERS_3_TITLES_NAME_+5"},  {maid, -1, "@L_CHARACTERS_3_TITLES_NAME_+0"},
      {maid, 2, "@L_CHARACTERS_3_TITLES_NAME_+2"},  {lost, -1, "@L_CHARACTERS_3_TITLES_NAME_+-1"},
  };
  for (auto const& c : labels) {
    kernel::cl_String label;
    c.sim->GetNobilityTitleLabel(label, c.title);
    EXPECT_STREQ(label.GetBuffer(), c.label);
  }

  // Both answer false; the doctor's title is the character's, any other the dynasty's.
  EXPECT_FALSE(lord->SetNobilityTitle(NOBILITY_DOCTOR, true));
  EXPECT_TRUE(lord->GetCharacterSystem()->IsDoctor());
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_PATRIZIER);
  EXPECT_FALSE(lord->SetNobilityTitle(NOBILITY_EDELMANN, true));
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_EDELMANN);

  maid->SetRank(4);
  EXPECT_EQ(maid->GetRank(), 4);

  // Money counts once, buildings only when this sim owns them.
  ASSERT_TRUE(dynasty->ChangeMoney(1234.75f, "IncomeOther", false));
  cl_Sim* heir = Person(20, 1);
  ASSERT_TRUE(dynasty->AddMember(*heir));
  cl_Building* own = House(dynastytest::kResidence, nullptr, dynasty);
  cl_Building* theirs = House(dynastytest::kResidence, nullptr, dynasty);
  own->SetOwnerSim(lord);
  theirs->SetOwnerSim(heir);
  own->Setup();
  theirs->Setup();
  // A building worth nothing would leave the sum the same whether it was counted or not.
  ASSERT_GT(own->GetBuildingValue(), 0);
  // The money is cut to whole units, 1234.75 to 1234. The heir's building is left out, although
  // the same dynasty owns both.
  EXPECT_EQ(lord->GetSimWealth(), 1234 + own->GetBuildingValue());
  EXPECT_EQ(maid->GetSimWealth(), 0);

  std::vector<cl_Sim*> list;
  // Each call appends the sim it is called on, in the order of the calls. The maid is added too,
  // though she has no tie to the building.
  lord->AddToSimList(own, &list);
  maid->AddToSimList(own, &list);
  EXPECT_EQ(list, (std::vector<cl_Sim*>{lord, maid}));
}

TEST_F(SimFamilyTest, TheFamilyComesBackFromASavegameByteForByte) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Dynasty* former = NewDynasty();
  cl_Sim* groom = Named("Weber", 1);
  ASSERT_TRUE(dynasty->AddMember(*groom));
  cl_Sim* bride = Named("Falk", 0);
  ASSERT_TRUE(former->AddMember(*bride));
  cl_Sim* father = Person(60, 1);
  groom->SetParents(father, nullptr);
  cl_Sim* child = Person(4, 1);
  // The same child goes in twice so that the record must keep both the count and the repeated id;
  // reading index 1 from the copy checks the second entry.
  groom->FamilyAddChild(*child);
  groom->FamilyAddChild(*child);
  cl_Sim* widow = Person(50, 0);
  groom->SetDeadSpouse(widow);
  // Marrying last fills the bride's record with everything worth saving: maiden name, last
  // dynasty, party membership and the groom's father.
  ASSERT_TRUE(groom->Marry(bride));

  // Saved, read into a fresh world and saved again: the same bytes.
  cl_SmartPointer<playcore::cl_SimWorld> fresh = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(fresh, nullptr);

  // The loaded sims are new objects, so they can be matched with the old ones only by id, and
  // later comparisons use ids rather than pointers. The cast gives null if the id belongs to
  // something other than a sim.
  auto find = [&fresh](int id) {
    return DynamicCast<cl_Sim>(static_cast<cl_Root*>(fresh->GetObjectByID(id)));
  };
  cl_Sim* groomCopy = find(groom->GetID());
  cl_Sim* brideCopy = find(bride->GetID());
  ASSERT_NE(groomCopy, nullptr);
  ASSERT_NE(brideCopy, nullptr);
  EXPECT_EQ(groomCopy->GetSpouseId(), bride->GetID());
  EXPECT_EQ(brideCopy->GetSpouseId(), groom->GetID());
  EXPECT_EQ(groomCopy->FamilyGetFatherId(), father->GetID());
  EXPECT_EQ(brideCopy->FamilyGetFatherId(), father->GetID());
  ASSERT_EQ(groomCopy->FamilyGetChildCount(), 2);
  EXPECT_EQ(groomCopy->FamilyGetChildId(1), child->GetID());
  ASSERT_EQ(groomCopy->GetDeadSpouseCnt(), 1);
  EXPECT_EQ(groomCopy->GetDeadSpouseID(0), widow->GetID());
  EXPECT_EQ(Utf8(brideCopy->GetMaidenName()), "Falk");
  EXPECT_EQ(Utf8(brideCopy->GetLastName()), "Weber");
  ASSERT_NE(brideCopy->GetLastDynasty(), nullptr);
  EXPECT_EQ(brideCopy->GetLastDynasty()->GetID(), former->GetID());
  EXPECT_TRUE(brideCopy->IsPartyMember());
  EXPECT_TRUE(brideCopy->IsDynastySim());
  EXPECT_EQ(brideCopy->GetMeasureObjectDBID(), 6);
  EXPECT_EQ(brideCopy->GetCharacterSystem()->GetSpouseFavor(), 100);
  // This second world was made by the test and not by the fixture, so the test shuts it down
  // before its pointer goes out of scope.
  fresh->Exit();
}

}  // namespace
}  // namespace simclocktest
