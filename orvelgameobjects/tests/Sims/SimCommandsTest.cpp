// What players and scripts ask of a sim: the two sim commands in their network and savegame
// forms, the sim's execution of commands, the idle measures it may run, who may steer it, its
// cutscene roles, its fight controller and what it wears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandBytes.h"
#include "SimsFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/SimSchedule.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/Measure.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommands.h"

namespace simfixture {
namespace {

using commandbytes::LoadRoot;
using commandbytes::NetBytes;
using commandbytes::NetRead;
using commandbytes::PutLE32;
using commandbytes::SaveRoot;
using commandbytes::t_Bytes;
using playcore::cl_SimCommand;

// Puts the three fields together exactly as given, with no check on the code, so a test can build
// a command the network form refuses, such as code 200. Callers often dereference the returned
// temporary directly; it lives until the end of that statement.
cl_SmartPointer<cl_SimGameCommand> GameCommand(int target, int code, int parameter) {
  cl_SmartPointer<cl_SimGameCommand> command = new cl_SimGameCommand();
  command->SetTarget(target);
  command->m_Code = code;
  command->m_Parameter = parameter;
  return command;
}

// Takes a name of any length; the bound is tested when the command is sent, not when it is built.
cl_SmartPointer<cl_SimChangeNameCommand> Rename(int target, kernel::cl_UnicodeString const& name) {
  cl_SmartPointer<cl_SimChangeNameCommand> command = new cl_SimChangeNameCommand();
  command->SetTarget(target);
  command->SetNewName(name);
  return command;
}

// The head every network form starts with: the class's index byte and the target.
t_Bytes Head(st_ObjectCreateStruct const& cs, int target) {
  // The index is asked of the dispatcher instead of being written as a number, so the expected
  // bytes hold whatever index the class was given. It takes one byte, and the target follows as
  // four.
  t_Bytes bytes{static_cast<unsigned char>(playcore::cl_CommandDispatcher::GetNetClassIdx(cs))};
  PutLE32(bytes, static_cast<uint32_t>(target));
  return bytes;
}

// A rename's network bytes with a name of `units` units of 'a' (the count as sent).
t_Bytes RenameBytes(int count, int units, char16_t unit = u'a') {
  // The count and the number of units are given apart so that the two can disagree. RenameBytes(5,
  // 4) has a count that promises ten bytes of name while eight follow. The target is fixed at 7.
  t_Bytes bytes = Head(cl_SimChangeNameCommand::m_cs, 7);
  PutLE32(bytes, static_cast<uint32_t>(count));
  for (int i = 0; i < units; ++i) {
    // Low byte first: 'a' goes out as 61 00.
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}

// The record tests need the two libraries started but no world, because they write and read
// commands without running them.
class SimCommandRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base library is started before the one built on it. A failed ASSERT here makes gtest
    // skip the test body, so no test runs on half-started libraries.
    ASSERT_TRUE(playcore::InitLib(*kernel::cl_Core::GetInstance()));
    ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  }
  void TearDown() override { ExitLib(); }
};

// Spells the form out byte by byte: head, four bytes of parameter, one byte of code, ten in all.
// Comparing against hand-made bytes catches a swap of the two fields, which a plain round trip
// would not notice.
TEST_F(SimCommandRecords, AGameCommandTravelsItsParameterThenItsCodeInOneSignedByte) {
  // 0x0203 has two different low bytes, so a target written in the wrong byte order would show: 03
  // 02 00 00 is expected.
  t_Bytes expected = Head(cl_SimGameCommand::m_cs, 0x0203);
  PutLE32(expected, 12);  // parameter
  expected.push_back(4);  // code: buy an ability
  EXPECT_EQ(NetBytes(*GameCommand(0x0203, cl_SimGameCommand::EN_CODE_BUY_ABILITY, 12)), expected);
  // NetRead's result is a temporary and the cast gives a plain pointer into it. Taking that
  // pointer into a smart pointer within the same statement keeps the command alive for the checks
  // below.
  yarvo::cl_SmartPointer<cl_SimGameCommand> read =
      yarvo::DynamicCast<cl_SimGameCommand>(NetRead(expected).Get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetTarget(), 0x0203);
  EXPECT_EQ(read->m_Parameter, 12);
  EXPECT_EQ(read->m_Code, 4);

  // A code byte above 127 comes back negative; a code one byte cannot carry is never sent.
  t_Bytes negative = Head(cl_SimGameCommand::m_cs, 1);
  // All bits set is -1 once read as a signed parameter. The code byte 0xFC is 252, which as a
  // signed byte is 252 - 256 = -4.
  PutLE32(negative, 0xFFFFFFFFu);
  negative.push_back(0xFC);
  yarvo::cl_SmartPointer<cl_SimGameCommand> back =
      yarvo::DynamicCast<cl_SimGameCommand>(NetRead(negative).Get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_Code, -4);
  EXPECT_EQ(back->m_Parameter, -1);
  services::cl_MemStream out;
  // A signed byte holds -128 to 127, so 200 makes NetSave fail instead of arriving as -56.
  EXPECT_FALSE(GameCommand(1, 200, 0)->NetSave(out));
  // Cut short: no command.
  negative.pop_back();
  // Nine of the ten bytes are left and the code is missing. The reader gives back null, not a
  // command with a default code.
  EXPECT_EQ(NetRead(negative), nullptr);
}

// Sender and receiver keep the same bound. The receiver is tested with hand-made bytes, because
// NetSave would refuse to produce the overlong name.
TEST_F(SimCommandRecords, ARenameCarriesANameOfAtMostItsBoundAndRefusesALongerOne) {
  kernel::cl_UnicodeString const name(u"Gunhild");
  t_Bytes const sent = NetBytes(*Rename(7, name));
  yarvo::cl_SmartPointer<cl_SimChangeNameCommand> read =
      yarvo::DynamicCast<cl_SimChangeNameCommand>(NetRead(sent).Get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetNewName() == name);

  // Taken from the class, so the cases on both sides of the limit move along if the bound is
  // changed.
  int const bound = cl_SimChangeNameCommand::kMaxNameUnits;
  EXPECT_NE(NetRead(RenameBytes(bound, bound)), nullptr) << "the bound itself travels";
  // Each entry breaks one rule. The overlong name really has all its units, so its length alone is
  // wrong; the count of 5 has just 4 units behind it; -1 travels as 0xFFFFFFFF and would be huge
  // if read as unsigned; the zero units would end a zero-terminated name early.
  struct st_Case {
    char const* what;
    t_Bytes bytes;
  } const refused[] = {
      {"one unit above the bound", RenameBytes(bound + 1, bound + 1)},
      {"a count above the bytes left", RenameBytes(5, 4)},
      {"a negative count", RenameBytes(-1, 0)},
      {"a zero unit inside", RenameBytes(3, 3, u'\0')},
  };
  for (st_Case const& c : refused) EXPECT_EQ(NetRead(c.bytes), nullptr) << c.what;

  // The sender never sends what the receiver would refuse.
  std::u16string const longName(static_cast<size_t>(bound + 1), u'x');
  services::cl_MemStream out;
  // NetSave answers false for bound + 1 units; the name is not cut down to fit.
  EXPECT_FALSE(Rename(7, kernel::cl_UnicodeString(longName.c_str()))->NetSave(out));
}

// Saves, loads and saves again. Equal bytes show that nothing written was lost or altered,
// including fields the test does not read one by one.
TEST_F(SimCommandRecords, BothSavegameRecordsRoundTripByteForByte) {
  // The edges are a negative parameter, a command of zeros and an empty name, beside one ordinary
  // rename.
  cl_SmartPointer<cl_SimCommand> const commands[] = {
      GameCommand(17, cl_SimGameCommand::EN_CODE_REMOVE_MEMORY_EVENT, -5), Rename(18, u"Wendelin"),
      GameCommand(19, 0, 0), Rename(20, u"")};
  for (auto const& command : commands) {
    t_Bytes const first = SaveRoot(*command);
    auto loaded = LoadRoot<cl_SimCommand>(first);
    ASSERT_NE(loaded, nullptr) << command->NameOfClass();
    EXPECT_EQ(loaded->GetTarget(), command->GetTarget());
    EXPECT_EQ(SaveRoot(*loaded), first) << command->NameOfClass();
  }
  // The parameter is kept unsigned and read back as the same bits.
  auto game = LoadRoot<cl_SimGameCommand>(SaveRoot(*commands[0]));
  // The -5 is stored as 0xFFFFFFFB and has to come back as -5, not as 4294967291.
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->m_Code, 3);
  EXPECT_EQ(game->m_Parameter, -5);
  auto rename = LoadRoot<cl_SimChangeNameCommand>(SaveRoot(*commands[1]));
  ASSERT_NE(rename, nullptr);
  EXPECT_TRUE(rename->GetNewName() == kernel::cl_UnicodeString(u"Wendelin"));
}

// ---- the sim's side

class SimCommands : public SimFixture {
 public:
  // Joins the character tables and the files named below into one script, which is opened once,
  // before anything that reads the tables.
  void SetUp() override {
    SimFixture::SetUp();
    std::string sql = CharacterTablesSql();
    for (char const* table :
         {"Measures", "Items", "Weapons", "Models", "Buildings", "BuildingTypes",
          "BuildingUpgrades", "MemoryEvent", "MemoryInfoQuality"}) {
      sql += objtest::ReadData((std::string("db/") + table + ".sql").c_str());
      sql += "\n";
    }
    Open(sql);
    // Has to follow Open, since it works on the world and the data set up there.
    cl_OrvelWorld::FillProductInfo(m_spWorld);
  }
  void TearDown() override {
    // The flag is static and outlives the test. Left set, it would give the local player control
    // of every sim in the tests that follow.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    // The memory lookups are static too and are dropped before the base fixture takes the world
    // down.
    cl_SimMemory::CleanUpLookUps();
    SimFixture::TearDown();
  }

  // Uses EXPECT because gtest's ASSERT can stand only in functions that return void. A failed
  // creation is reported, and null still reaches the caller.
  cl_Dynasty* NewDynasty(bool player = false) {
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, -1, player, false);
    EXPECT_NE(dynasty, nullptr);
    return dynasty;
  }
  // Adds the sim to the family through AddMember. A sim given just SetDynasty is treated as an
  // employee in the control test below, so the two ways are not interchangeable.
  cl_Sim* Member(cl_Dynasty& dynasty) {
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty.AddMember(*sim));
    return sim;
  }
};

// Runs each code on one sim and reads the result from its character or memory. What ProcessCommand
// answers is compared with the base class's answer, not with a fixed value.
TEST_F(SimCommands, AGameCommandChangesTheCharacterByItsCodeAndCode5OnlyAsksTheGameObject) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  constexpr int kSkill = 2;
  // Starting at 3 leaves room both to raise and to lower the skill, and the large stock of
  // experience lets the raise be paid for.
  character->SetSkillValue(kSkill, 3);
  character->SetXPPoints(10000.0f);

  // Every code answers as the game object does with the command.
  auto const raise = GameCommand(sim->GetID(), cl_SimGameCommand::EN_CODE_INCREMENT_SKILL, kSkill);
  // The qualified name bypasses the override and asks the base class alone. The skill is 4 after
  // both calls, not 5, so the base call itself raises nothing.
  bool const objectsAnswer = sim->cl_MovingSimObject::ProcessCommand(*raise);
  EXPECT_EQ(sim->ProcessCommand(*raise), objectsAnswer);
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kSkill), 4);
  // Raising a skill costs experience; the exact price is left open here.
  EXPECT_LT(character->GetXPPoints(), 10000.0f);
  sim->ProcessCommand(
      *GameCommand(sim->GetID(), cl_SimGameCommand::EN_CODE_DECREMENT_SKILL, kSkill));
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kSkill), 3);
  // A skill that does not exist is the character's refusal: the command still completes.
  EXPECT_EQ(sim->ProcessCommand(
                *GameCommand(sim->GetID(), cl_SimGameCommand::EN_CODE_INCREMENT_SKILL, 999)),
            objectsAnswer);

  // Code 3 forgets the event with that ID.
  cl_SimMemory* memory = sim->GetMemory();
  // The event is found by its ID before the command runs, so the null afterwards can come only
  // from the removal and not from an event that was never stored.
  ASSERT_NE(memory, nullptr);
  cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
  ASSERT_TRUE(event->Init(1, 4711, sim->GetID(), -1, 0));
  ASSERT_TRUE(memory->AddMemoryEvent(event, 7, 0));
  ASSERT_NE(memory->GetEventById(event->m_ID, 0), nullptr);
  sim->ProcessCommand(
      *GameCommand(sim->GetID(), cl_SimGameCommand::EN_CODE_REMOVE_MEMORY_EVENT, event->m_ID));
  EXPECT_EQ(memory->GetEventById(event->m_ID, 0), nullptr);

  // Code 5 changes nothing and answers as the game object does.
  float const xp = character->GetXPPoints();
  // Skill and experience are compared with their values just before the call, because the raise
  // above has already spent some.
  EXPECT_EQ(sim->ProcessCommand(*GameCommand(sim->GetID(), 5, kSkill)), objectsAnswer);
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kSkill), 3);
  EXPECT_EQ(character->GetXPPoints(), xp);
}

// Three separate behaviours on one sim: cancelling a measure, renaming, and the answer to direct
// commands.
TEST_F(SimCommands, CancelLeavesTheProductionRenamingAnswersTrueAndADoneScheduleCommandIsRefused) {
  cl_Sim* sim = NewSim();
  cl_Building* shop = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
  ASSERT_NE(shop, nullptr);
  // Gives the sim a workplace, an item and a target, so that each of the three has something to
  // lose when the measure is cancelled.
  sim->SetProduceItemID(shop->GetID(), 3, 77);
  cl_SmartPointer<playcore::cl_SimCancelMeasureCommand> cancel =
      new playcore::cl_SimCancelMeasureCommand();
  cancel->SetTarget(sim->GetID());
  sim->ProcessCommand(*cancel);
  // The empty values differ: no workplace is 0, while no item and no target are -1. Code that
  // tests for one of them must use the right one.
  EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), 0);
  EXPECT_EQ(sim->GetProduceItemID(), -1);
  EXPECT_EQ(sim->GetProduceTargetID(), -1);

  // With a last name set, the full name shows that a rename replaces the first name and leaves the
  // family name: "Irmgard Brandt".
  sim->SetLastName(kernel::cl_UnicodeString(u"Brandt"));
  EXPECT_TRUE(sim->ProcessCommand(*Rename(sim->GetID(), u"Irmgard")));
  EXPECT_TRUE(sim->GetFirstName() == kernel::cl_UnicodeString(u"Irmgard"));
  EXPECT_STREQ(sim->GetName(), "Irmgard Brandt");

  t_ScheduleEvent event;
  // The command is built on the address of the event, which is declared first and so outlives it.
  cl_ScheduleCommand done(&event);
  done.m_Done = 1;
  // The done mark alone makes the sim refuse it; a plain command is accepted below.
  EXPECT_FALSE(sim->ProcessDirectCommand(done));
  playcore::cl_Command plain;
  EXPECT_TRUE(sim->ProcessDirectCommand(plain));
}

// The measure's own database row decides, so one ordinary sim is enough for all cases.
TEST_F(SimCommands, AnIdleMeasureIsOneOfStatusIdleForProfession2WhateverTheSim) {
  cl_Sim* sim = NewSim();
  // Measure 7 meets both conditions. Measure 8 has the right status but another profession, and
  // measure 2 has no status, so each refusal comes from a different condition. Measure 0 is
  // accepted as the idle behaviour.
  struct st_Case {
    int measure;
    bool valid;
    char const* why;
  } const cases[] = {
      {7, true, "Rest: IDLE, profession 2"},
      {0, true, "the idle behaviour itself"},
      {8, false, "Watch: IDLE, but for watchmen"},
      {2, false, "Talk: no status"},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
    // Loads the row from the Measures table opened in SetUp; an ID without a row stops the test
    // here and is not taken for an invalid measure.
    ASSERT_TRUE(measure->InitByDatabaseID(c.measure)) << c.why;
    EXPECT_EQ(sim->IsValidMeasure(*measure), c.valid) << c.why;
  }
}

// Repeat timers are found by name, "_MRT_" followed by the measure's ID. Both the sim and its
// workplace may hold one for the same measure.
TEST_F(SimCommands, TheLongestWaitOfTheSimOrItsWorkplaceWinsWithItsTotal) {
  cl_Sim* sim = NewSim();
  auto* shop = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
  ASSERT_NE(shop, nullptr);
  sim->SetWorkingPlace(shop);
  // The sim waits 30 and the shop 120 for measure 7, so 120 wins. No time passes before the
  // question, so the out value is 120 as well.
  ASSERT_TRUE(sim->SetRepeatTimer("_MRT_7", 30));
  ASSERT_TRUE(shop->SetRepeatTimer("_MRT_7", 120));
  int rest = 0;
  EXPECT_EQ(sim->GetMeasureRepeat(7, rest, nullptr, false), 120);
  EXPECT_EQ(rest, 120);
  // Only the sim has a timer for measure 8. The out value must be overwritten with 60 and not keep
  // the 120 of the call before.
  ASSERT_TRUE(sim->SetRepeatTimer("_MRT_8", 60));
  EXPECT_EQ(sim->GetMeasureRepeat(8, rest, nullptr, false), 60);
  EXPECT_EQ(rest, 60);
}

// Control depends on the sim's dynasty, its part in the party or its work, and its states. The
// cases change one of these at a time.
TEST_F(SimCommands, OnlyTheSimsDynastySteersItAsPartyMemberOrWorkerUnlessThePlayerHasTotalControl) {
  cl_Dynasty* mine = NewDynasty(true);
  cl_Dynasty* theirs = NewDynasty();
  // Matters for the last part of the test: total control is granted to the local player's dynasty
  // and to no other.
  m_spWorld->SetLocalPlayerDynastyId(mine->GetID());
  cl_Sim* member = Member(*mine);
  member->SetPartyMember(false);
  cl_Sim* party = Member(*mine);
  party->SetPartyMember(true);
  cl_Sim* blocked = Member(*mine);
  blocked->SetPartyMember(true);
  // A state the sim is in declares "no_control".
  ASSERT_TRUE(blocked->SetStateImpact(uint64_t{1} << 40, "no_control"));
  cl_Sim* worker = NewSim();
  // SetDynasty without AddMember makes an employee. The worker and the working sim differ only in
  // STATE_WORKING.
  worker->SetDynasty(mine);
  cl_Sim* working = NewSim();
  working->SetDynasty(mine);
  working->SetState(STATE_WORKING, true);
  struct st_Case {
    char const* what;
    cl_Sim* sim;
    cl_Dynasty* dynasty;
    bool controlled;
  } const cases[] = {
      {"a member outside the party", member, mine, false},
      {"a party member", party, mine, true},
      {"another dynasty's party member", party, theirs, false},
      {"no dynasty", party, nullptr, false},
      {"a party member with no_control", blocked, mine, false},
      {"an employee off work", worker, mine, false},
      {"an employee at work", working, mine, true},
  };
  for (st_Case const& c : cases)
    EXPECT_EQ(c.sim->CanBeControlled(c.dynasty), c.controlled) << c.what;
  // In a cutscene a "no_control" sim goes on; a worker still needs its working hours.
  blocked->SetState(STATE_CUTSCENE, true);
  // The cutscene lifts "no_control" but not the other rules: the dynasty must still be the sim's
  // own.
  EXPECT_TRUE(blocked->CanBeControlledInCutscene(mine));
  EXPECT_FALSE(worker->CanBeControlledInCutscene(mine));
  EXPECT_FALSE(party->CanBeControlledInCutscene(theirs));

  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // This member was refused above for being outside the party; the flag sets that rule aside.
  EXPECT_TRUE(member->CanBeControlled(mine));
  cl_Sim* stranger = Member(*theirs);
  EXPECT_TRUE(stranger->CanBeControlled(mine)) << "the local player controls everything";
  EXPECT_FALSE(party->CanBeControlled(theirs)) << "but no other dynasty does";
}

// A role and taking part are separate things. The alias alone gives the role before the sim joins,
// while AddSim sets the state and the participant list.
TEST_F(SimCommands, ASimPlaysARoleWhereARunningCutsceneOfTheNameNamesItByTheAlias) {
  cl_Sim* widow = NewSim();
  cl_Sim* other = NewSim();
  cl_CutsceneMgr* manager = m_spWorld->GetCutsceneMgr();
  ASSERT_NE(manager, nullptr);
  cl_Cutscene* funeral = manager->CreateCutscene("Funeral");
  ASSERT_NE(funeral, nullptr);
  // The script path is made from the name as it was given, inside the Cutscenes folder.
  EXPECT_STREQ(funeral->GetScriptFile().GetBuffer(), "Cutscenes\\Funeral.lua");
  // A new cutscene already has the alias "owner", which names the cutscene itself.
  EXPECT_EQ(funeral->GetAlias("owner"), funeral);
  funeral->AddAlias("Widow", widow);

  EXPECT_TRUE(widow->HasCutsceneRole("FUNERAL", "Widow")) << "the name is compared without case";
  EXPECT_FALSE(other->HasCutsceneRole("Funeral", "Widow"));
  EXPECT_FALSE(widow->HasCutsceneRole("Wedding", "Widow"));
  // A null alias is answered with false.
  EXPECT_FALSE(widow->HasCutsceneRole("Funeral", nullptr));

  // Taking part sets the state; joining another cutscene leaves the first.
  EXPECT_TRUE(funeral->AddSim(widow));
  // A second AddSim of the same sim is refused, so it cannot stand in the list twice.
  EXPECT_FALSE(funeral->AddSim(widow));
  EXPECT_EQ(widow->GetCutscene(), funeral);
  EXPECT_TRUE(widow->GetState(STATE_CUTSCENE));
  cl_Cutscene* wedding = manager->CreateCutscene("Wedding");
  // Joining the wedding takes the sim off the funeral's list, so that it belongs to one cutscene
  // at a time. The list holds IDs, not pointers.
  ASSERT_TRUE(wedding->AddSim(widow));
  EXPECT_TRUE(funeral->GetParticipants().empty());
  EXPECT_EQ(wedding->GetParticipants(), std::vector<int32_t>{widow->GetID()});
  EXPECT_TRUE(wedding->RemoveSim(widow));
  EXPECT_EQ(widow->GetCutscene(), nullptr);
  EXPECT_FALSE(widow->GetState(STATE_CUTSCENE));
}

// Fleeing is decided when the controller is created, so dynasty, class and the "Berserker" value
// must be in place before CreateFightCtrl.
TEST_F(SimCommands, ASimsFightControllerFleesForASimOfNoDynastyUnlessFighterOrBerserker) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* peasant = NewSim();
  // The 4 is what makes this sim a fighter; the plain sims leave it at the default.
  cl_Sim* fighter = NewSim(-1, -1, 0, 4);
  cl_Sim* berserker = NewSim();
  berserker->SetValueInt("Berserker", 1);
  cl_Sim* member = Member(*dynasty);
  struct st_Case {
    char const* what;
    cl_Sim* sim;
    bool flees;
  } const cases[] = {
      {"a peasant", peasant, true},
      {"a fighter", fighter, false},
      {"a berserker", berserker, false},
      {"a dynasty's member", member, false},
  };
  for (st_Case const& c : cases) {
    // The sim keeps the controller it creates: GetFightCtrl returns the same pointer.
    cl_FightCtrl* fight = c.sim->CreateFightCtrl();
    ASSERT_NE(fight, nullptr) << c.what;
    EXPECT_EQ(c.sim->GetFightCtrl(), fight) << c.what;
    EXPECT_EQ(fight->GetFightingObject(), c.sim) << c.what;
    EXPECT_STREQ(fight->GetFightingBehavior()->NameOfClass(), "cl_SimFightBehavior") << c.what;
    EXPECT_EQ(fight->GetFleeFromFights(), c.flees) << c.what;
  }
}

// GetWeapon's first argument picks the kind, true for ranged and false for melee. Both the weapon
// and the armour are read from the equipment inventory.
TEST_F(SimCommands, ArmourSumsTheWornArmoursValueAndTheWeaponIsFoundByItsKind) {
  cl_Sim* sim = NewSim();
  cl_Inventory* equipment = sim->GetInventory(INVENTORY_EQUIPMENT);
  ASSERT_NE(equipment, nullptr);
  // Starts at -1, so the 0 below proves that the call wrote "no weapon" and did not leave the
  // variable alone.
  int weapon = -1;
  sim->GetWeapon(false, weapon);
  EXPECT_EQ(weapon, 0) << "nothing worn";
  EXPECT_FLOAT_EQ(sim->GetArmorValue(), 0.0f);

  constexpr int kHalberd = 61, kLongbow = 1000, kGambeson = 1001, kHelmet = 1002;
  // AddItems answers how many pieces went in, so a full or refusing inventory stops the test here.
  ASSERT_EQ(equipment->AddItems(kLongbow, 1, 0.0f), 1);
  ASSERT_EQ(equipment->AddItems(kGambeson, 1, 0.0f), 1);
  ASSERT_EQ(equipment->AddItems(kHelmet, 1, 0.0f), 1);
  EXPECT_FLOAT_EQ(sim->GetArmorValue(), 4.0f + 2.0f) << "armour only, the bow adds nothing";
  sim->GetWeapon(true, weapon);
  EXPECT_EQ(weapon, kLongbow);
  sim->GetWeapon(false, weapon);
  EXPECT_EQ(weapon, 0) << "a bow is no melee weapon";

  float quality = 0.0f;
  // The bow is taken off before the halberd goes on, so the last check also shows that a removed
  // weapon is no longer found.
  ASSERT_EQ(equipment->RemoveItems(kLongbow, 1, quality), 1);
  ASSERT_EQ(equipment->AddItems(kHalberd, 1, 0.0f), 1);
  sim->GetWeapon(false, weapon);
  EXPECT_EQ(weapon, kHalberd);
  sim->GetWeapon(true, weapon);
  EXPECT_EQ(weapon, 0);
}

// A hand object is stored through the character's model. Without one the call leaves the hand as
// it was, "empty".
TEST_F(SimCommands, HandObjectsNeedAModelAndMarkItForRebuilding) {
  cl_Sim* sim = NewSim();
  sim->SetCharacterModel(nullptr);
  sim->SetHandObject(true, "Handheld_Device/ANIM_torch.nif");
  EXPECT_STREQ(sim->GetHandObject(true).GetBuffer(), "empty");

  // GetCharModel provides a model again although it was set to null above.
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_NE(model, nullptr);
  // Cleared first, so that the mark found at the end can come only from the two calls below.
  model->GetDesc().m_Changed = false;
  sim->SetHandObject(true, "Handheld_Device/ANIM_torch.nif");
  // A null file empties the hand to "", which is not the same as the starting text "empty".
  sim->SetHandObject(false, nullptr);
  EXPECT_STREQ(sim->GetHandObject(true).GetBuffer(), "Handheld_Device/ANIM_torch.nif");
  EXPECT_STREQ(sim->GetHandObject(false).GetBuffer(), "");
  EXPECT_STREQ(model->GetDesc().m_HandModel[1].GetBuffer(), "Handheld_Device/ANIM_torch.nif")
      << "1 is the right";
  EXPECT_TRUE(model->GetDesc().m_Changed);
}

// The server is only asked for permission here and no command is run. A player is known by the ID
// of its dynasty.
TEST_F(SimCommands, OnlyThePlayerWhoseDynastyTheSimBelongsToMayTrainOrRenameIt) {
  cl_Dynasty* mine = NewDynasty(true);
  // Also a player's dynasty, so the refusal rests on whose sim it is and not on the owner being a
  // computer opponent.
  cl_Dynasty* theirs = NewDynasty(true);
  cl_Sim* own = Member(*mine);
  cl_Sim* foreign = Member(*theirs);
  cl_Sim* nobodys = NewSim();
  int const player = mine->GetID();
  for (cl_Sim* sim : {own, foreign, nobodys}) {
    // The sim without a dynasty is refused as well: belonging to nobody does not make it free for
    // all.
    bool const allowed = sim == own;
    auto const train = GameCommand(sim->GetID(), cl_SimGameCommand::EN_CODE_INCREMENT_SKILL, 1);
    auto const rename = Rename(sim->GetID(), u"Kunz");
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, player, *train), allowed)
        << sim->GetID();
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, player, *rename), allowed)
        << sim->GetID();
  }
}

}  // namespace
}  // namespace simfixture
