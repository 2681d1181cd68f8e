// The script functions for sims on the sample campaign's world: names and family, courting,
// creation, dates and death (the king's death passes his office on), and the character, health,
// needs and behaviour functions, called from Lua as scripts call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../SourceCode/OrvelGameObjectsScript/SimScriptSupport.h"
#include "HudDouble.h"
#include "SampleScriptFixture.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/SimSchedule.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/TextSystem.h"

namespace simscriptfunctionstest {
namespace {

using namespace samplescript;
namespace script = yarvo::orvelgameobjects::script;

std::string Utf8(yarvo::kernel::cl_UnicodeString const& text) {
  yarvo::kernel::cl_String const utf8 = text.ToUtf8();
  return utf8.GetBuffer() ? utf8.GetBuffer() : "";
}

// The game's texts and text parser for the test's lifetime, so that messages carry their texts.
struct st_Parser {
  st_Parser() {
    yarvo::playcore::cl_TextSystem* texts = yarvo::playcore::cl_TextSystem::GetInstance();
    m_bLoaded = texts->Init(new cl_OrvelTextParser());
    if (!m_bLoaded) texts->SetParser(new cl_OrvelTextParser());
  }
  ~st_Parser() {
    yarvo::playcore::cl_TextSystem* texts = yarvo::playcore::cl_TextSystem::GetInstance();
    if (m_bLoaded) texts->CleanUp();
    texts->SetParser(nullptr);
  }
  bool m_bLoaded = false;
  st_Parser(st_Parser const&) = delete;
  st_Parser& operator=(st_Parser const&) = delete;
};

class SimScriptFunctions : public SampleScriptTest {
 protected:
};

// Every family's failure values and the Parts' edge cases, as a case table of the data pack.
TEST_F(SimScriptFunctions, CaseTableOfFailureValues) {
  ASSERT_TRUE(StartSample());
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Sims.lua"), "");
  std::string const warnings = TakeWarnings();
  for (char const* line :
       {"SimSetFamily: no parent given", "GetSkillValue: invalid skill found (juggling).",
        "SimGetChurch: too few arguments (1 given, 2 expected)",
        "SimGetGender: the object of the alias Gone has left the world"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- identity and family

TEST_F(SimScriptFunctions, FamilyNamesParentsSpouseAndChildren) {
  ASSERT_TRUE(StartSample());
  cl_Sim* child = NewSim("Child");
  cl_Sim* foundling = NewSim("Foundling");
  ASSERT_TRUE(child && foundling);
  std::string const foundlingName = Utf8(foundling->GetLastName());

  // Without a father the child takes the mother's name and has only a mother.
  EXPECT_EQ(Eval("SimSetFamily('Child', 'Other')"), "true");
  EXPECT_EQ(Utf8(child->GetLastName()), Utf8(m_pOther->GetLastName()));
  EXPECT_EQ(child->FamilyGetMotherId(), m_pOther->GetID());
  EXPECT_EQ(child->FamilyGetFatherId(), -1);
  // Neither parent: refused.
  EXPECT_EQ(Eval("SimSetFamily('Foundling')"), "false");
  // SimSetParents keeps the name.
  EXPECT_EQ(Eval("SimSetParents('Foundling', 'Sim', 'Other')"), "true");
  EXPECT_EQ(Utf8(foundling->GetLastName()), foundlingName);
  EXPECT_EQ(foundling->FamilyGetFatherId(), m_pSim->GetID());

  // The children by index; the two counts differ only for an object that is no sim.
  EXPECT_EQ(Eval("SimGetChildCount('Other')"), "2");
  EXPECT_EQ(Eval("SimGetChildrenCount('Other')"), "2");
  EXPECT_EQ(Eval("SimGetChildCount('Building')"), "-1");
  EXPECT_EQ(Eval("SimGetChildrenCount('Building')"), "0");
  EXPECT_EQ(Eval("SimGetChild('Other', -1, 'Kid')"), "false");
  EXPECT_EQ(Eval("SimGetChild('Other', 1, 'Kid') and GetID('Kid')"),
            std::to_string(foundling->GetID()));
  EXPECT_EQ(Eval("SimGetChildren('Other', 0)"), "false");
  EXPECT_EQ(Eval("SimGetChild('Other', 2, 'Kid')"), "false");

  // A spouse is told of without a name to hand it back under.
  m_pSim->SetSpouse(m_pOther);
  EXPECT_EQ(Eval("SimGetSpouse('Sim')"), "true");
  EXPECT_EQ(Eval("SimGetSpouse('Sim', 'Wife') and GetID('Wife')"),
            std::to_string(m_pOther->GetID()));
  EXPECT_EQ(Eval("SimGetSpouse('Child')"), "false");

  // The doctor's title is granted; the marriage stays.
  EXPECT_EQ(Eval("SimSetDoctorTitle('Sim')"), "true");
  EXPECT_TRUE(m_pSim->GetCharacterSystem()->IsDoctor());
  EXPECT_EQ(m_pSim->GetSpouseId(), m_pOther->GetID());
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(SimScriptFunctions, NamesLabelsAndAppearance) {
  ASSERT_TRUE(StartSample());
  cl_Sim* sim = NewSim("Plain");
  ASSERT_TRUE(sim);
  // Names are labels for the text system, never formats.
  EXPECT_EQ(Eval("SimSetLastname('Plain', 'Miller%s%n')"), "true");
  EXPECT_EQ(Eval("SimGetLastname('Plain')"), "Miller%s%n");
  EXPECT_EQ(Eval("SimSetFirstname('Plain', '')"), "false");
  EXPECT_EQ(Eval("SimGetLastname('Building')"), "");

  yarvo::kernel::cl_String male;
  yarvo::kernel::cl_String female;
  cl_OrvelWorld::en_ProfessionType2Label(3, 1, male);
  cl_OrvelWorld::en_ProfessionType2Label(3, 0, female);
  EXPECT_EQ(Eval("ProfessionGetLabel(3)"), male.GetBuffer());
  EXPECT_EQ(Eval("ProfessionGetLabel(3, 0)"), female.GetBuffer());

  // Only What 1 acts, and nothing is pushed either way.
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_TRUE(model);
  EXPECT_EQ(Eval("#{SetAppearance('Plain', 1, 4)}"), "0");
  EXPECT_EQ(model->GetDesc().m_HatID, 4);
  EXPECT_EQ(Eval("#{SetAppearance('Plain', 2, 7)}"), "0");
  EXPECT_EQ(model->GetDesc().m_HatID, 4);
}

// ---- courting

struct st_Ranking {
  int m_Values[cl_SimCourting::kActionCount];
  std::vector<int> m_Best;
};

TEST(SimCourtingRanking, TheThreeBestActionsAboveZeroLowerActionOnEqualValues) {
  st_Ranking const cases[] = {
      {{5, 9, 9, 0, 0, 0, 0, 3}, {1, 2, 0}}, {{0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {{-4, 0, -1, 0, 0, 0, 0, 2}, {7}},     {{4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 2}},
      {{1, 0, 0, 0, 0, 0, 6, 0}, {6, 0}},
  };
  for (st_Ranking const& c : cases) EXPECT_EQ(script::BestCourtingActions(c.m_Values), c.m_Best);
}

TEST_F(SimScriptFunctions, CourtingActionsProgressAndDifficulty) {
  ASSERT_TRUE(StartSample());
  char const* const measures[] = {"Flirt",         "MakeACompliment", "InviteToDance",
                                  "MakeAPresent",  "HugCharacter",    "BewitchCharacter",
                                  "KissCharacter", "TakeABath"};
  for (int id = 0; id < 8; ++id)
    EXPECT_EQ(Eval("CourtingId2Measure(" + std::to_string(id) + ")"), measures[id]) << id;
  EXPECT_EQ(Eval("CourtingId2Measure(8)"), "");
  EXPECT_EQ(Eval("CourtingId2Measure(-1)"), "");
  EXPECT_EQ(Eval("CourtingGetMaxCourtingId()"), "7");

  // Not courting: no values.
  EXPECT_EQ(Eval("#{SimGetFavourableCourtingAction('Sim')}"), "1");
  EXPECT_EQ(Eval("SimGetFavourableCourtingAction('Sim')"), "0");
  EXPECT_EQ(Eval("SimGetProgress('Sim')"), "-1");

  cl_Sim* lover = NewSim("Lover", m_pSim->GetHome());
  ASSERT_TRUE(lover);
  lover->GetCharacterSystem()->SetGender(m_pSim->GetCharacterSystem()->GetGender() == 1 ? 0 : 1);
  lover->GetCharacterSystem()->SetAge(25);
  ASSERT_EQ(Eval("SimSetCourtLover('', 'Lover')"), "true");
  EXPECT_EQ(Eval("SimIsCourting('Sim')"), "true");
  EXPECT_EQ(Eval("SimIsCourting('Lover')"), "true");
  EXPECT_EQ(Eval("SimGetCourtLover('Sim', 'L') and GetID('L')"), std::to_string(lover->GetID()));
  // N actions, then N + 1 results.
  RunLua("favourable = {SimGetFavourableCourtingAction('Sim')}");
  int const n = std::stoi(LuaText("favourable[1]"));
  EXPECT_GE(n, 0);
  EXPECT_LE(n, 3);
  EXPECT_EQ(LuaText("#favourable"), std::to_string(n + 1));
  // An action gives its result and its change.
  EXPECT_EQ(Eval("#{SimDoCourtingAction('Sim', 0)}"), "2");
  EXPECT_EQ(Eval("SimSetProgress('Sim', 50)"), "1");
  EXPECT_EQ(Eval("SimGetProgress('Sim')"), "50");
  // A refused progress ends the courtship.
  EXPECT_EQ(Eval("SimSetProgress('Sim', 0)"), "0");
  EXPECT_EQ(Eval("SimGetProgress('Sim')"), "-1");
  EXPECT_EQ(Eval("SimIsCourting('Sim')"), "false");
  EXPECT_EQ(Eval("SimSetProgress('Building', 5)"), "-1");

  // Against an object that is no sim the difficulty is the boolean false.
  EXPECT_EQ(Eval("LuaType(CalculateCourtingDifficulty('Sim', 'Building'))"), "boolean");
  EXPECT_EQ(Eval("LuaType(CalculateCourtingDifficulty('Sim', 'Lover'))"), "number");
}

// ---- life

TEST_F(SimScriptFunctions, CreationDatesDatebookAndCompanions) {
  ASSERT_TRUE(StartSample());
  // A new sim stands at its destination at once.
  ASSERT_EQ(Eval("SimCreate(0, nil, 'Building', 'New')"), "true");
  auto* created = yarvo::DynamicCast<cl_Sim>(m_spHolder->GetAlias("New"));
  ASSERT_TRUE(created);
  cl_Sim* beamed = NewSim("Beamed");
  ASSERT_TRUE(beamed && beamed->BeamMeUp(m_pBuilding, true));
  EXPECT_EQ(created->GetAssignedAreaID(), beamed->GetAssignedAreaID());
  EXPECT_EQ(created->GetPosition(), beamed->GetPosition());
  EXPECT_EQ(Eval("SimCreate(0, nil, 'Nowhere', 'New2')"), "false");

  // A date is filed a quarter hour before its time, with "Attend" unless a measure is named.
  int const now = m_pWorld->GetTime().GetTotal();
  int const time = now + 600;
  auto lastDate = [&] { return std::prev(m_pSim->GetDates().end()); };
  EXPECT_EQ(Eval("SimAddDate('Sim', 'Building', 'Meeting', " + std::to_string(time) + ")"), "true");
  int const first = lastDate()->first;
  EXPECT_EQ(lastDate()->second.m_MeasureID, yarvo::playcore::lookup::measure::Name2ID("Attend"));
  EXPECT_EQ(lastDate()->second.m_BuildingID, m_pBuilding->GetID());
  cl_SimSchedule& schedule = *m_pWorld->GetSchedule();
  bool filed = false;
  for (int i = 0; i < schedule.GetEventCount(); ++i) {
    t_ScheduleEvent const* entry = schedule.GetEvent(i);
    if (entry->m_ObjectID == m_pSim->GetID() && entry->m_Param == first)
      filed = entry->m_Time.GetTotal() + lastDate()->second.m_LeadTime == time - 15;
  }
  EXPECT_TRUE(filed);
  EXPECT_EQ(Eval("SimAddDate('Sim', 'Building', 'Rest', " + std::to_string(time) + ", 'Rest')"),
            "true");
  EXPECT_EQ(lastDate()->second.m_MeasureID, yarvo::playcore::lookup::measure::Name2ID("Rest"));

  // A datebook entry, and without a text the entry of that time and title goes.
  size_t const entries = m_pSim->GetDatebook().size();
  RunLua("SimAddDatebookEntry('Sim', " + std::to_string(time) +
         ", 'Building', 'Title', 'Body %d', 3)");
  EXPECT_EQ(m_pSim->GetDatebook().size(), entries + 1);
  TakeWarnings();
  EXPECT_EQ(
      Eval("#{SimAddDatebookEntry('Sim', " + std::to_string(time) + ", 'Building', 'Title')}"),
      "0");
  EXPECT_EQ(m_pSim->GetDatebook().size(), entries);
  EXPECT_NE(TakeWarnings().find("SimAddDatebookEntry: wrong parameter 5"), std::string::npos);

  // Mortal unless told otherwise; an object that is no sim counts as mortal.
  EXPECT_EQ(Eval("SimIsMortal('Building')"), "true");
  EXPECT_EQ(Eval("SimSetMortal('New', false)"), "true");
  EXPECT_EQ(Eval("SimIsMortal('New')"), "false");

  // A companion starts below the sim; removing it gives the script its argument back.
  EXPECT_EQ(Eval("SimCreateCompanion('Sim', 'dog')"), "1");
  cl_Animal* dog = m_pSim->GetCompanion();
  ASSERT_TRUE(dog);
  EXPECT_FLOAT_EQ(dog->GetPosition().z, m_pSim->GetPosition().z - 200.0f);
  EXPECT_EQ(Eval("SimGetCompanion('Sim')"),
            Utf8(yarvo::kernel::cl_UnicodeString(dog->GetAnimalName().GetBuffer())));
  RunLua("destroyed = {SimDestroyCompanion('Sim')}");
  EXPECT_EQ(LuaText("#destroyed .. ':' .. destroyed[1]"), "1:Sim");
  EXPECT_EQ(Eval("SimDestroyCompanion('Sim')"), "-1");
  EXPECT_EQ(Eval("SimGetCompanion('Sim')"), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// The town's highest office passes to the sim that kills its holder, and every player hears of
// the death; a killer of no dynasty stands for its workplace's owner.
TEST_F(SimScriptFunctions, KillingTheKingPassesHisOffice) {
  ASSERT_TRUE(StartSample());
  st_Parser const parser;
  cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_pGame);
  cl_Settlement* town = m_pBuilding->GetSettlement();
  ASSERT_TRUE(town && town->GetOfficeTree());
  cl_OfficeTree& tree = *town->GetOfficeTree();
  // The town's highest office stands for the crown.
  cl_Office* crown = tree.GetOfficeByID(36);
  for (int level = static_cast<int>(tree.GetMaxOfficeLevel()); !crown && level >= 0; --level)
    crown = tree.GetOffice(static_cast<unsigned>(level), 0);
  ASSERT_TRUE(crown);
  crown->SetType(36);
  auto crowned = [&](char const* alias, int gender) {
    cl_Sim* king = NewSim(alias, m_pBuilding);
    king->GetCharacterSystem()->SetGender(gender);
    EXPECT_TRUE(king->SetOffice(crown, true));
    return king;
  };
  auto news = [&]() -> cl_HUDNewsEvent* {
    cl_HUDNewsEvent* last = nullptr;
    for (auto const& event : hud->m_Events)
      if (auto* found = yarvo::DynamicCast<cl_HUDNewsEvent>(event.Get())) last = found;
    return last;
  };

  // A killer of no dynasty and no workplace: the king simply dies.
  cl_Sim* king = crowned("King", 0);
  cl_Sim* stranger = NewSim("Stranger", m_pBuilding);
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(stranger, m_spHolder, nullptr);
  hud->m_Events.clear();
  EXPECT_EQ(Eval("Kill('King')"), "true");
  EXPECT_EQ(news(), nullptr);
  EXPECT_NE(stranger->GetOffice(), crown);
  EXPECT_TRUE(king->GetState(STATE_DEAD) || king->GetState(STATE_DYING) || king->IsDestroyed());

  // A worker of no dynasty stands for its workplace's owner: a dynasty's sim of the town who may
  // rule takes the crown; all players hear of it.
  king = crowned("King2", 0);
  cl_Sim* servant = NewSim("Servant", m_pBuilding);
  ASSERT_TRUE(m_pBuilding->SetOwnerSim(m_pSim));
  servant->SetWorkingPlace(m_pBuilding);
  ASSERT_EQ(servant->GetWorkingPlace(), m_pBuilding);
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(servant, m_spHolder, nullptr);
  m_pSim->SetHome(m_pBuilding);
  m_pSim->GetDynasty()->SetNobilityTitle(en_NobilityTitle(5), true, m_pSim->GetID());
  ASSERT_TRUE(m_pSim->CanApplyForEpicOffice(7));
  ASSERT_EQ(king->GetSettlementId(), m_pSim->GetSettlementId());
  hud->m_Events.clear();
  EXPECT_EQ(Eval("Kill('King2')"), "true");
  EXPECT_EQ(m_pSim->GetOffice(), crown);
  EXPECT_NE(servant->GetOffice(), crown);
  cl_HUDNewsEvent* told = news();
  ASSERT_TRUE(told);
  EXPECT_EQ(std::string(told->m_String1.GetBuffer()), "politics");
  EXPECT_FLOAT_EQ(told->m_fDisplayTime, -1.0f);
  ASSERT_TRUE(told->m_spHeaderText && told->m_spBodyText);
  // The variants: a queen's death, a killer by gender; the victim and the killer as arguments.
  EXPECT_EQ(told->m_spHeaderText->GetTextIdx(), 1);
  EXPECT_EQ(told->m_spBodyText->GetTextIdx(),
            m_pSim->GetCharacterSystem()->GetGender() == 0 ? 1 : 0);
  std::vector<yarvo::services::cl_Variant>& arguments = told->m_spBodyText->GetParams();
  int victim = 0;
  int killer = 0;
  ASSERT_GE(arguments.size(), 2u);
  EXPECT_TRUE(arguments[0].GetInt32(victim) && arguments[1].GetInt32(killer));
  EXPECT_EQ(victim, king->GetID());
  EXPECT_EQ(killer, m_pSim->GetID());
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- character

TEST_F(SimScriptFunctions, AlignmentTitlesLockAndSkills) {
  ASSERT_TRUE(StartSample());
  cl_CharacterSystem& character = *m_pSim->GetCharacterSystem();
  struct st_Case {
    char const* m_Call;
    int m_Stored;
  };
  st_Case const cases[] = {
      {"SimSetAlignment('Sim', 150)", 100},     {"SimSetAlignment('Sim', -5)", 0},
      {"SimAddAlignment('Sim', -500)", -500},   {"SimSetAlignment('Sim', 50)", 50},
      {"SimRemoveAlignment('Sim', -500)", 550},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(Eval(c.m_Call), "1") << c.m_Call;
    EXPECT_EQ(character.GetAlignment(), c.m_Stored) << c.m_Call;
  }
  EXPECT_EQ(Eval("SimSetAlignment('Building', 5)"), "0");

  // The religion's setter hands back its last argument.
  RunLua("religion = {SimSetReligion('Sim', 1)}");
  EXPECT_EQ(LuaText("#religion .. ':' .. religion[1]"), "1:1");
  EXPECT_EQ(character.GetReligion(), 1);

  // -1 locks for half an hour.
  float locked = 0.0f;
  EXPECT_EQ(Eval("SimLock('Sim', -1)"), "true");
  ASSERT_TRUE(m_pSim->GetValueFloat("_DO_NOTHING_TIME", locked));
  EXPECT_FLOAT_EQ(locked, 0.5f);
  EXPECT_EQ(Eval("SimLock('Sim', 2)"), "true");
  ASSERT_TRUE(m_pSim->GetValueFloat("_DO_NOTHING_TIME", locked));
  EXPECT_FLOAT_EQ(locked, 2.0f);

  // Titles: 1 without a dynasty, no grant without a dynasty; the label needs a measure.
  ASSERT_TRUE(NewSim("Nobody"));
  EXPECT_EQ(Eval("GetNobilityTitle('Nobody')"), "1");
  EXPECT_EQ(Eval("GetNobilityTitle('Nobody', true)"), "false");
  EXPECT_EQ(Eval("GetNobilityTitle('Sim')"),
            std::to_string(static_cast<int>(m_pSim->GetDynasty()->GetNobilityTitle())));
  EXPECT_EQ(Eval("GetNobilityTitleLabel(3)"), "error");
  // For the sim of the running measure: gender + 2 x title - 2.
  {
    cl_InStep const step;
    cl_SmartPointer<yarvo::playcore::cl_Measure> rest = new yarvo::playcore::cl_Measure();
    ASSERT_TRUE(rest->Init("Rest"));
    ASSERT_TRUE(m_pSim->StartMeasure(*rest, nullptr, -1, yarvo::playcore::EN_MEASURE_DRIVER_AI,
                                     nullptr, true));
  }
  ASSERT_TRUE(m_pSim->GetCurrentMeasure());
  m_spContext =
      new yarvo::playcore::cl_ScriptRunContext(m_pSim, m_spHolder, m_pSim->GetCurrentMeasure());
  character.SetGender(1);
  EXPECT_EQ(Eval("GetNobilityTitleLabel(3)"), "@L_CHARACTERS_3_TITLES_NAME_+5");
  character.SetGender(0);
  EXPECT_EQ(Eval("GetNobilityTitleLabel(3)"), "@L_CHARACTERS_3_TITLES_NAME_+4");

  // Skills by number or by name; an unknown name is reported and fails.
  EXPECT_EQ(Eval("SetSkillValue('Sim', CHARISMA, 6)"), "true");
  EXPECT_EQ(Eval("GetSkillValue('Sim', 'charisma')"),
            std::to_string(character.GetSkillValue(en_Skills(3))));
  EXPECT_EQ(character.GetUnmodifiedSkillValue(en_Skills(3)), 6);
  TakeWarnings();
  EXPECT_EQ(Eval("GetSkillValue('Sim', 'juggling')"), "-1");
  EXPECT_NE(TakeWarnings().find("invalid skill found (juggling)."), std::string::npos);

  // The church's name is mandatory: a number fails.
  EXPECT_EQ(Eval("LuaType(SimGetChurch('Sim'))"), "number");
  EXPECT_EQ(Eval("SimGetChurch('Sim')"), "-1");
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(SimScriptFunctions, ExperienceShowsItsSymbolOnlyForAChange) {
  ASSERT_TRUE(StartSample());
  st_Parser const parser;
  cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_pGame);
  cl_CharacterSystem& character = *m_pSim->GetCharacterSystem();
  // The texts of the symbols shown since the last look, each with its amount.
  auto symbols = [&] {
    std::string texts;
    for (auto const& event : hud->m_Events) {
      if (event->m_Type != cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL) continue;
      auto* text = yarvo::DynamicCast<yarvo::playcore::i_TextObject>(event->m_spObject.Get());
      int amount = 0;
      if (!text || text->GetParams().empty() || !text->GetParams()[0].GetInt32(amount)) {
        texts += "?;";
        continue;
      }
      texts += Utf8(text->GetLocalizedText()) + "|" + std::to_string(amount) + ";";
    }
    hud->m_Events.clear();
    return texts;
  };
  float const scale = m_pSim->GetImpact(36u) * 0.01f;
  ASSERT_GT(scale, 0.0f);
  float const before = character.GetXPPoints();
  RunLua("xp = CIncrementXP('Sim', 100)");
  EXPECT_FLOAT_EQ(std::stof(LuaText("xp")), before + 100.0f * scale);
  EXPECT_EQ(symbols(), "+%1 XP|" + std::to_string(static_cast<int>(100.0f * scale)) + ";");
  RunLua("xp = CIncrementXP('Sim', -10.5)");
  EXPECT_EQ(symbols(), "%1 XP|" + std::to_string(static_cast<int>(-10.5f * scale)) + ";");
  // Nothing gained: no symbol; the wrapper is true while the counter is above 0.
  RunLua("gained = IncrementXP('Sim', 0)");
  EXPECT_EQ(symbols(), "");
  EXPECT_EQ(LuaText("gained"), character.GetXPPoints() > 0.0f ? "true" : "false");
  EXPECT_EQ(Eval("CIncrementXP('Building', 5)"), "0");
}

TEST_F(SimScriptFunctions, HealthNeedsBehaviourAndCrimes) {
  ASSERT_TRUE(StartSample());
  float const hp = m_pSim->GetHP();
  EXPECT_EQ(Eval("ModifyHP('Sim', -10)"), "true");
  EXPECT_FLOAT_EQ(m_pSim->GetHP(), hp - 10.0f);
  EXPECT_EQ(Eval("GetHP('Sim')"), LuaText(std::to_string(m_pSim->GetHP()).c_str()));

  m_pSim->SetNeedValue(2, 40.0f);
  EXPECT_EQ(Eval("SatisfyNeed('Sim', 2, 15)"), "true");
  EXPECT_EQ(Eval("SimGetNeed('Sim', 2)"), "25");

  EXPECT_EQ(Eval("SimSetBehavior('Sim', 'Idle')"), "true");
  EXPECT_EQ(Eval("SimGetBehavior('Sim')"), "Idle");
  EXPECT_EQ(Eval("SimSetBehaviorDataAlias('Sim', 'Target', 'Building')"), "true");
  ASSERT_FALSE(m_pSim->GetBehaviorData().empty());
  EXPECT_TRUE(m_pSim->GetBehaviorData().back().m_IsObject);

  // No running measure: nothing to stop. Beaming pushes nothing.
  m_pSim->StopAllMeasures();
  EXPECT_EQ(Eval("SimStopMeasure('Sim')"), "false");
  cl_Sim* beamed = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
  ASSERT_TRUE(beamed && beamed->BeamMeUp(m_pBuilding, true));
  EXPECT_EQ(Eval("#{SimBeamMeUp('Sim', 'Building')}"), "0");
  EXPECT_EQ(m_pSim->GetPosition(), beamed->GetPosition());
  EXPECT_EQ(Eval("SimGetAssignedAreaID('Sim')"), std::to_string(beamed->GetAssignedAreaID()));

  // The deeds of the sim that no trial used yet.
  cl_SimMemory* memory = m_pWorld->GetMemory();
  ASSERT_TRUE(memory);
  cl_SmartPointer<cl_SimMemoryEvent> open = new cl_SimMemoryEvent();
  cl_SmartPointer<cl_SimMemoryEvent> used = new cl_SimMemoryEvent();
  for (cl_SimMemoryEvent* event : {open.Get(), used.Get()}) {
    event->m_ActorID = m_pSim->GetID();
    event->m_Type = 1;
    event->m_Lifetime = 10.0f;
  }
  used->m_Used = 1;
  memory->AddMemoryEvent(open, m_pOther->GetID(), 0);
  memory->AddMemoryEvent(used, m_pOther->GetID(), 0);
  std::vector<st_MemoryEntry*> known;
  memory->GetMemoryEventsByActor(m_pSim->GetID(), known, false);
  if (known.size() < 2) GTEST_SKIP() << "the memory keeps no deeds of quality 0";
  EXPECT_EQ(Eval("#{SimGetCrimeList('Sim', 'Crimes')}"), "0");
  auto* list = yarvo::DynamicCast<yarvo::kernel::cl_CoreNode>(m_spHolder->GetAlias("Crimes"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetLinkCnt(), 1);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace simscriptfunctionstest
