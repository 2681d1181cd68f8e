// A sim's voice and face: the comments of the local player's sims, the level-up notice, the
// emotes of spoken texts and scripts, the basic expression and the idle face movements. The
// presentation generator is seeded, and the expected draws are replayed from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "PokingReceiver.h"
#include "SimClockFixture.h"
#include "SoundSystemDouble.h"
#include "SyncLogSwitch.h"
#include "WorldSavegame.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "playcore/SimEvent.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace simclocktest {
namespace {

using objtest::cl_Poker;
using services::cl_LocalRand;

// The sound system, noting the one-shot samples it is asked to play.
class cl_ShotSounds : public sounddouble::cl_SoundSystemDouble {
 public:
  bool DoSingleShotSample(char const* file, float volume, unsigned int loops,
                          char const* channel) override {
    m_Played.push_back(std::string(file) + " " + std::to_string(volume) + " " +
                       std::to_string(loops) + " " + (channel ? channel : ""));
    return true;
  }
  std::vector<std::string> m_Played;
};

class SimSpeechTest : public SimClockFixture {
 protected:
  std::string MoreSql() const override {
    return SimClockFixture::MoreSql() + objtest::ReadData("db/CharModels.sql") + "\n" +
           objtest::ReadData("db/FacialExpressions.sql") + "\n";
  }
  void SetUp() override {
    SimClockFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    std::filesystem::path const data = m_Root / "data";
    std::filesystem::create_directories(data / "scripts" / "Library");
    std::filesystem::copy_file(
        std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts" / "Library" / "Emotes.lua",
        data / "scripts" / "Library" / "Emotes.lua");
    std::filesystem::create_directories(data / "characters");
    for (char const* model : {"sim.model.json", "CharacterAnimation.model.json"}) {
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters" / model,
          data / "characters" / model);
    }
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                                 "\\ScriptMgr");
    m_spSounds = new cl_ShotSounds();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
    kernel::cl_PropertyHolder description;
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);

    m_pPlayer = NewDynasty(true);
    m_spWorld->SetLocalPlayerDynastyId(m_pPlayer->GetID());
    m_pHead = Person(40, 1);
    ASSERT_TRUE(m_pPlayer->AddMember(*m_pHead));
  }
  void TearDown() override {
    // Shown models leave the scene before it goes.
    for (auto& model : m_Shown) model->SetVisible(false);
    m_Shown.clear();
    m_spScene = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld3D) core->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    core->UnregisterNode("\\SoundSystem");
    m_spSounds = nullptr;
    cl_LocalRand::SetSeedForTests(1);
    SimClockFixture::TearDown();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
  }

  // A worker of the player's dynasty: age, gender (1 male), class and voice.
  cl_Sim* Worker(int age, int gender, int cls, int voice, cl_Dynasty* dynasty = nullptr) {
    cl_Sim* sim = Person(age, gender);
    sim->SetCharacterClass(cls);
    sim->SetDynasty(dynasty ? dynasty : m_pPlayer);
    sim->GetCharModel()->GetDesc().m_VoiceID = voice;
    return sim;
  }
  // What the sim says with the generator seeded; "" when it says nothing.
  std::string Says(cl_Sim& sim, bool click, int kind, uint32_t seed) {
    m_spGame->m_Commands.clear();
    cl_LocalRand::SetSeedForTests(seed);
    sim.PlayReceiveCommand(click, kind);
    if (m_spGame->m_Commands.empty()) return "";
    playcore::cl_Command& command = *m_spGame->m_Commands.back();
    EXPECT_EQ(command.GetValueInt("Channel"), 2);
    char const* file = command.GetValueString("Filename");
    return file ? file : "";
  }
  // The first seed whose draws pass `accept`, given a generator seeded with it.
  template <class Accept>
  static uint32_t SeedWhere(Accept accept) {
    for (uint32_t seed = 1; seed < 10000; ++seed) {
      cl_LocalRand::SetSeedForTests(seed);
      if (accept()) return seed;
    }
    ADD_FAILURE() << "no seed";
    return 1;
  }
  // The model shown in the fixture's scene, the main camera 500 units off.
  cl_CharacterModel* Shown(cl_Sim& sim) {
    cl_CharacterModel* model = sim.GetCharModel();
    model->SetScene(m_spScene);
    model->SetVisible(true);
    EXPECT_NE(model->GetRenderModel(), nullptr);
    sim.SetPosition({0.0f, 0.0f, 500.0f});
    m_Shown.push_back(model);
    return model;
  }

  cl_SmartPointer<cl_ShotSounds> m_spSounds;
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_Dynasty* m_pPlayer = nullptr;
  cl_Sim* m_pHead = nullptr;
  std::vector<cl_SmartPointer<cl_CharacterModel>> m_Shown;
};

// An order to a worker names voice, class and favour band, then one of the class's variants.
TEST_F(SimSpeechTest, AnOrderedWorkerSpeaksByVoiceClassAndFavourBand) {
  cl_Sim* worker = Worker(30, 1, 2, 2);
  // No easter egg (25 of 50), then variant 3 of 8.
  uint32_t const seed =
      SeedWhere([] { return cl_LocalRand::Rand() % 50 != 25 && cl_LocalRand::Rand() % 8 == 3; });
  std::size_t const favours = worker->GetCharacterSystem()->GetFavors().size();
  EXPECT_EQ(Says(*worker, false, 0, seed),
            "speech/M2/_SIM_COMMENTS_WORKER_ORDER_ARTISAN_NORMAL_FAVOR_+3.ogg");
  EXPECT_EQ(worker->GetCharacterSystem()->GetFavors().size(), favours)
      << "the query stores nothing";

  struct {
    int favor;
    char const* band;
  } const bands[] = {
      {32, "_BAD_FAVOR"}, {33, "_NORMAL_FAVOR"}, {65, "_NORMAL_FAVOR"}, {66, "_GOOD_FAVOR"}};
  for (auto const& b : bands) {
    SCOPED_TRACE(b.favor);
    worker->GetCharacterSystem()->SetFavor(*m_pHead, b.favor);
    ASSERT_EQ(worker->GetCharacterSystem()->GetFavor(*m_pHead), b.favor);
    EXPECT_EQ(Says(*worker, false, 0, seed),
              std::string("speech/M2/_SIM_COMMENTS_WORKER_ORDER_ARTISAN") + b.band + "_+3.ogg");
  }
}

// Who speaks from which folder with which part: children, women, carts, ships and the dynasty's
// own; no favour part on a click, for a cart or ship, or for a dynasty sim.
TEST_F(SimSpeechTest, CommentsFollowAgeGenderKindAndSimType) {
  cl_Sim* boy = Worker(10, 1, 2, 3);
  cl_Sim* girl = Worker(12, 0, 2, 1);
  cl_Sim* woman = Worker(30, 0, 4, 1);
  // The first draw alone decides a child's variant; a cart's too.
  uint32_t const first7 = SeedWhere([] { return cl_LocalRand::Rand() % 10 == 7; });
  EXPECT_EQ(Says(*boy, false, 0, first7),
            "speech/B1/_SIM_COMMENTS_WORKER_ORDER_CHILD_NORMAL_FAVOR_+7.ogg");
  EXPECT_EQ(Says(*girl, true, 0, first7), "speech/G1/_SIM_COMMENTS_WORKER_CLICK_CHILD_+7.ogg");
  uint32_t const cart5 = SeedWhere([] { return cl_LocalRand::Rand() % 8 == 5; });
  EXPECT_EQ(Says(*woman, false, 1, cart5), "speech/F1/_SIM_COMMENTS_WORKER_ORDER_CART_+5.ogg");
  // A ship: the i-th of the lists, nothing beyond them.
  uint32_t const ship1 = SeedWhere([] { return cl_LocalRand::Rand() % 8 == 1; });
  EXPECT_EQ(Says(*woman, true, 2, ship1), "speech/F1/_SIM_COMMENTS_WORKER_CLICK_ARTISAN_+7.ogg");
  uint32_t const ship7 = SeedWhere([] { return cl_LocalRand::Rand() % 8 == 7; });
  EXPECT_EQ(Says(*woman, true, 2, ship7), "");
  uint32_t const shipOrder8 = SeedWhere([] { return cl_LocalRand::Rand() % 9 == 8; });
  EXPECT_EQ(Says(*woman, false, 2, shipOrder8), "");
  // The dynasty's own sim: five variants, no favour part.
  m_pHead->SetCharacterClass(1);
  m_pHead->GetCharModel()->GetDesc().m_VoiceID = 3;
  uint32_t const own =
      SeedWhere([] { return cl_LocalRand::Rand() % 50 != 25 && cl_LocalRand::Rand() % 5 == 4; });
  EXPECT_EQ(Says(*m_pHead, false, 0, own),
            "speech/M3/_SIM_COMMENTS_OWN_DYNASTY_ORDER_PATRON_+4.ogg");
}

// Only the local player's sims speak, and only while the player's dynasty has a head.
TEST_F(SimSpeechTest, OnlyTheLocalPlayersSimsSpeak) {
  cl_Dynasty* rival = NewDynasty(false);
  cl_Sim* stranger = Worker(30, 1, 2, 2, rival);
  cl_Sim* nobody = Person(30, 1);
  cl_Sim* mine = Worker(30, 1, 2, 2);
  EXPECT_EQ(Says(*stranger, true, 0, 5), "");
  EXPECT_EQ(Says(*nobody, true, 0, 5), "");
  EXPECT_NE(Says(*mine, true, 0, 5), "");
  m_pPlayer->RemoveMember(*m_pHead);
  ASSERT_EQ(m_pPlayer->GetMember(0), nullptr);
  EXPECT_EQ(Says(*mine, true, 0, 5), "") << "no head";
}

// A level-up: new maximum hit points on every peer; the news of a dynasty sim or a party
// member; the sound for the local player's dynasty sims only.
TEST_F(SimSpeechTest, ALevelUpSetsHitPointsTellsTheNewsAndPlaysForTheOwner) {
  m_pHead->SetMaxHP(1.0f);
  m_pHead->NotifyLevelUp(2);
  EXPECT_NE(m_pHead->GetMaxHP(), 1.0f);
  cl_HUDNewsEvent* news = m_Hud->LastNews();
  ASSERT_NE(news, nullptr);
  EXPECT_TRUE(Shows(news->m_spHeaderText, "WORKER_LEVEL_UP_DYNSIM_HEAD"));
  EXPECT_STREQ(news->m_String1.GetBuffer(), "production");
  EXPECT_EQ(m_spSounds->m_Played, (std::vector<std::string>{"levelup/levelup.ogg 1.000000 1 c2"}));

  cl_Sim* worker = Worker(30, 1, 2, 2);
  worker->SetPartyMember(true);
  m_spSounds->m_Played.clear();
  auto newsCount = [&] {
    int count = 0;
    for (auto const& event : m_Hud->m_Events)
      count += DynamicCast<cl_HUDNewsEvent>(event.Get()) ? 1 : 0;
    return count;
  };
  int const before = newsCount();
  worker->NotifyLevelUp(3);
  ASSERT_EQ(newsCount(), before + 1);
  news = m_Hud->LastNews();
  ASSERT_NE(news, nullptr);
  EXPECT_TRUE(Shows(news->m_spHeaderText, "WORKER_LEVEL_UP_HEAD"));
  EXPECT_TRUE(m_spSounds->m_Played.empty()) << "a worker's level-up is silent";

  cl_Sim* hand = Worker(30, 1, 2, 2);  // no party member
  hand->NotifyLevelUp(2);
  EXPECT_EQ(newsCount(), before + 1);

  cl_SmartPointer<cl_Sim> loose = new cl_Sim();
  loose->SetMaxHP(1.0f);
  loose->NotifyLevelUp(2);
  EXPECT_EQ(loose->GetMaxHP(), 1.0f) << "no world, nothing";
}

// A text without emotes talks until it ends; a text's emotes start at their times.
TEST_F(SimSpeechTest, TextsPlayTheirEmotesOrTalkUntilTheyEnd) {
  cl_Sim* sim = Worker(30, 1, 2, 2);
  cl_SmartPointer<cl_OrvelTextObject> plain = new cl_OrvelTextObject();
  sim->PlayTextEmotes(plain);
  ASSERT_NE(sim->GetEmoteScript(), nullptr) << "TALK";
  EXPECT_EQ(sim->GetEmoteTimeLeft(), -1.0f);
  for (int i = 0; i < 20; ++i) sim->ProcessEmotes(0.5f);
  EXPECT_NE(sim->GetEmoteScript(), nullptr) << "no time limit";
  plain = nullptr;  // the text ends
  sim->ProcessEmotes(0.1f);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr);
  EXPECT_EQ(sim->GetTextEmoteIndex(), -1);

  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  text->AddEmotion(0.5f, kernel::cl_UnicodeString("NOD"));
  text->AddEmotion(1.0f, kernel::cl_UnicodeString("LAUGH"));
  sim->PlayTextEmotes(text);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr) << "the first waits for its time";
  EXPECT_EQ(sim->GetNextTextEmoteTime(), 0.5f);
  struct {
    float step;
    int index;
    float next;
  } const steps[] = {
      {0.25f, -1, 0.5f}, {0.25f, 0, 1.0f}, {0.25f, 0, 1.0f}, {0.25f, 1, -1.0f}, {1.0f, 1, -1.0f}};
  for (auto const& s : steps) {
    sim->ProcessEmotes(s.step);
    EXPECT_EQ(sim->GetTextEmoteIndex(), s.index);
    EXPECT_EQ(sim->GetNextTextEmoteTime(), s.next);
  }
  EXPECT_NE(sim->GetEmoteScript(), nullptr) << "the last lasts until the text ends";
}

// A script's emote ends with its time, not with a text it never had: 0.1 s left and a step of
// 0.2 stops it; 0.2 left reaches 0.0 and stops at the next step.
TEST_F(SimSpeechTest, AnEmotesTimeLimitStopsIt) {
  cl_Sim* sim = Worker(30, 1, 2, 2);
  sim->StartEmote("NOD", 0.1f);
  ASSERT_NE(sim->GetEmoteScript(), nullptr);
  sim->ProcessEmotes(0.2f);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr);
  EXPECT_EQ(sim->GetEmoteTimeLeft(), -1.0f);

  sim->StartEmote("NOD", 0.2f);
  sim->ProcessEmotes(0.2f);
  EXPECT_NE(sim->GetEmoteScript(), nullptr);
  EXPECT_EQ(sim->GetEmoteTimeLeft(), 0.0f);
  sim->ProcessEmotes(0.2f);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr);

  sim->StartEmote("NO_SUCH_EMOTE", -1.0f);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr) << "a missing function starts nothing";
}

// The sim's frame steps the emotes only while one runs: a timed emote, a text's emotes and a
// text that has ended are each done in the frame in which the emotes' own step does them.
TEST_F(SimSpeechTest, TheFrameStepsTheEmotesInTheFramesTheirStepDoes) {
  auto state = [](cl_Sim& sim) {
    return std::tuple(sim.GetEmoteScript() != nullptr, sim.GetEmoteTimeLeft(),
                      sim.GetTextEmoteIndex(), sim.GetNextTextEmoteTime());
  };
  cl_Sim* stepped = Worker(30, 1, 2, 2);
  cl_Sim* framed = Worker(30, 1, 2, 2);
  float time = 0.0f;
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      time += 0.25f;
      stepped->ProcessEmotes(0.25f);
      framed->ProcessPhysicsEvent(time, 0.25f);
      ASSERT_EQ(state(*stepped), state(*framed)) << "frame at " << time;
    }
  };
  for (cl_Sim* sim : {stepped, framed}) sim->StartEmote("NOD", 0.3f);
  frames(2);
  EXPECT_EQ(framed->GetEmoteScript(), nullptr) << "the timed emote has ended";

  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  text->AddEmotion(0.5f, kernel::cl_UnicodeString("NOD"));
  text->AddEmotion(1.0f, kernel::cl_UnicodeString("LAUGH"));
  for (cl_Sim* sim : {stepped, framed}) sim->PlayTextEmotes(text);
  frames(5);
  EXPECT_EQ(framed->GetTextEmoteIndex(), 1) << "both of the text's emotes have started";

  cl_SmartPointer<cl_OrvelTextObject> plain = new cl_OrvelTextObject();
  for (cl_Sim* sim : {stepped, framed}) sim->PlayTextEmotes(plain);
  frames(1);
  text = nullptr;
  plain = nullptr;  // the text ends: its emote stops in the next frame
  frames(1);
  EXPECT_EQ(framed->GetEmoteScript(), nullptr);
}

// The physics step notes at each visit where a character's next frame reads beyond its first
// line, to ask those lines into the cache ahead of that frame: its model and the state of the
// script it holds. A script held since the last visit is noted at the next, or at the wake of a
// sleeper.
TEST_F(SimSpeechTest, ThePhysicsStepNotesWhereACharactersNextFrameReads) {
  cl_Sim* sim = Worker(30, 1, 2, 2);
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_NE(model, nullptr);
  playcore::cl_SimEventManager* steps = m_spWorld->GetEventManager();
  int slot = 0;
  while (slot < steps->GetPhysicsSlotCount() && steps->GetPhysicsReceiver(slot) != sim) ++slot;
  ASSERT_LT(slot, steps->GetPhysicsSlotCount()) << "the sim is a physics receiver";
  auto noted = [&](void const* at) {
    playcore::st_FrameReads const& reads = steps->GetPhysicsReads(slot);
    auto const line = [](void const* p) { return reinterpret_cast<uintptr_t>(p) >> 6; };
    return std::any_of(reads.m_At, reads.m_At + reads.m_Count,
                       [&](void const* read) { return line(read) == line(at); });
  };
  // Its scripts tell another of their end: the sim cannot sleep on them and is visited in every
  // step.
  cl_SmartPointer<cl_RootRef> const keptAwake = new kernel::cl_CoreNode("keptAwake");
  auto sleeping = [&keptAwake] {
    cl_SmartPointer<shellkit::cl_LuaScript> script = new shellkit::cl_LuaScript();
    script->SetState(shellkit::i_Script::EN_SCRIPT_SLEEPING);
    script->SetStopHook([](cl_RootRef&) {}, keptAwake);
    return script;
  };
  float time = 0.0f;
  auto step = [&] {
    time += 0.1f;
    steps->ProcessUpdate(time, 0.1f);
  };
  cl_SmartPointer<shellkit::cl_LuaScript> first = sleeping();
  sim->SetCurrentScript(first);
  step();
  EXPECT_TRUE(noted(model));
  EXPECT_TRUE(noted(first->GetStateAddress()));
  cl_SmartPointer<shellkit::cl_LuaScript> second = sleeping();
  sim->SetCurrentScript(second);
  // Each slot is noted anew once in so many steps.
  for (size_t s = 0; s < playcore::cl_SimEventManager::ms_NoteEverySteps; ++s) step();
  EXPECT_TRUE(noted(second->GetStateAddress()));
  EXPECT_FALSE(noted(first->GetStateAddress())) << "the script let go of is no longer noted";
  sim->SetCurrentScript(nullptr);

  // Asleep, it is handed a script it sleeps on with: no visit notes it. Its stop wakes the sim,
  // and the wake notes it anew for the frame that finds the script stopped.
  cl_SmartPointer<shellkit::cl_LuaScript> own = new shellkit::cl_LuaScript();
  own->SetState(shellkit::i_Script::EN_SCRIPT_SLEEPING);
  sim->SetCurrentScript(own);
  for (int s = 0; s < 3 && !sim->IsPhysicsAsleep(); ++s) step();
  ASSERT_TRUE(sim->IsPhysicsAsleep());
  cl_SmartPointer<shellkit::cl_LuaScript> handed = new shellkit::cl_LuaScript();
  handed->SetState(shellkit::i_Script::EN_SCRIPT_SLEEPING);
  sim->SetCurrentScript(handed);
  ASSERT_TRUE(sim->IsPhysicsAsleep()) << "it sleeps on with the script handed over";
  EXPECT_FALSE(noted(handed->GetStateAddress()));
  own = nullptr;
  handed->Stop();
  EXPECT_FALSE(sim->IsPhysicsAsleep());
  EXPECT_TRUE(noted(handed->GetStateAddress())) << "the script held at the wake is noted";
  EXPECT_TRUE(noted(model));
  step();
  sim->SetCurrentScript(nullptr);
}

// A character whose frame would only count its hidden model's steps and note the time leaves the
// physics step. Beside it a twin kept in the step (its every frame is the full one) is given the
// same work, between frames or by a receiver visited before or after
// both in a step: the two stay alike frame by frame, and their models' animations have played
// alike when read at the end.
TEST_F(SimSpeechTest, ASleepingCharacterStaysAlikeWithOneVisitedInEveryFrame) {
  playcore::cl_SimEventManager* events = m_spWorld->GetEventManager();
  float time = 0.0f;
  float length = 0.1f;
  auto step = [&] {
    time += length;
    events->ProcessUpdate(time, length);
  };
  auto enter = [&](cl_Poker* poker) {
    poker->Init(m_spWorld, nullptr);
    m_spWorld->AttachObject(*poker);
    return poker;
  };
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  text->AddEmotion(0.2f, kernel::cl_UnicodeString("NOD"));
  cl_SmartPointer<cl_RootRef> const keptAwake = new kernel::cl_CoreNode("keptAwake");
  cl_Sim* walked = nullptr;  // the twin kept in the step
  // A script handed over anew: sleeping, or stopped already; the twin's tells another of its
  // stop (keeping the twin awake), and so does everyone's where `toAnother`.
  auto handed = [&](cl_Sim& sim, shellkit::i_Script::en_ScriptState state, bool toAnother) {
    cl_SmartPointer<shellkit::cl_LuaScript> script = new shellkit::cl_LuaScript();
    script->SetState(state);
    if (&sim == walked || toAnother) script->SetStopHook([](cl_RootRef&) {}, keptAwake);
    return script;
  };
  auto const sleepingState = shellkit::i_Script::EN_SCRIPT_SLEEPING;
  auto const stoppedState = shellkit::i_Script::EN_SCRIPT_STOPPED;
  // A sleeping script handed over in the current or the init place, and stopped then.
  auto handedThenStopped = [&](bool init, bool toAnother) {
    return [&handed, sleepingState, init, toAnother](cl_Sim& sim) {
      cl_SmartPointer<shellkit::cl_LuaScript> script = handed(sim, sleepingState, toAnother);
      if (init)
        sim.SetInitScript(script);
      else
        sim.SetCurrentScript(script);
      script->Stop();
    };
  };
  struct st_Work {
    char const* what;
    std::function<void(cl_Sim&)> give;
  } const works[] = {
      {"nothing (the animation is read at the end)", [](cl_Sim&) {}},
      {"its script stopped", [](cl_Sim& sim) { sim.GetCurrentScript()->Stop(); }},
      {"its script run to its end",
       [](cl_Sim& sim) {
         sim.GetCurrentScript()->SetState(shellkit::i_Script::EN_SCRIPT_STOPPED);
       }},
      {"its init script stopped", [](cl_Sim& sim) { sim.GetInitScript()->Stop(); }},
      {"a timed emote", [](cl_Sim& sim) { sim.StartEmote("NOD", 0.3f); }},
      {"a text's emotes", [&text](cl_Sim& sim) { sim.PlayTextEmotes(text); }},
      {"an expression",
       [](cl_Sim& sim) {
         sim.GetCharModel()->SetFacialExpression("smile", 0.5f, EN_EXPRESSION_FADE_TO, 0.6f, 0);
       }},
      {"its model shown", [this](cl_Sim& sim) { Shown(sim); }},
      {"its model into the terrain or out of it",
       [](cl_Sim& sim) {
         cl_CharacterModel* model = sim.GetCharModel();
         model->SetInTerrain(!model->GetInTerrain());
       }},
      {"its animation played anew",
       [](cl_Sim& sim) {
         drawcore::i_AnimatedObject3D* animated = sim.GetCharModel()->GetAnimatedObject3D();
         animated->PlayAnimation(animated->GetAnimationID("run"), 0, 1, 0.0f);
       }},
      {"a step of another length", [&length](cl_Sim&) { length = 0.05f; }},
      {"a new script",
       [&](cl_Sim& sim) { sim.SetCurrentScript(handed(sim, sleepingState, false)); }},
      {"a new script, stopped then", handedThenStopped(false, false)},
      {"a new init script, stopped then", handedThenStopped(true, false)},
      {"a script stopped already",
       [&](cl_Sim& sim) { sim.SetCurrentScript(handed(sim, stoppedState, false)); }},
      {"a script telling another of its stop, stopped then", handedThenStopped(false, true)},
      {"its script stopped as a timed emote starts",
       [](cl_Sim& sim) {
         sim.GetCurrentScript()->Stop();
         sim.StartEmote("NOD", 0.3f);
       }},
  };
  auto state = [](cl_Sim& sim) {
    cl_CharacterModel const* model = sim.GetCharacterModel();
    float weights = 0.0f;
    for (auto const& pose : model->GetExpressionPoses()) weights += pose ? pose->m_Weight : 0.0f;
    return std::tuple(weights, sim.GetCurrentScript() != nullptr, sim.GetInitScript() != nullptr,
                      sim.GetEmoteScript() != nullptr, sim.GetEmoteTimeLeft(),
                      sim.GetTextEmoteIndex(), model->GetExpressionCnt(), model->IsVisible(),
                      model->GetRenderModel() != nullptr, sim.GetLastPhysicsTime());
  };
  auto sleeping = [] {
    cl_SmartPointer<shellkit::cl_LuaScript> script = new shellkit::cl_LuaScript();
    script->SetState(shellkit::i_Script::EN_SCRIPT_SLEEPING);
    return script;
  };
  enum en_When { EN_BETWEEN, EN_BY_ONE_BEFORE, EN_BY_ONE_AFTER };
  for (en_When when : {EN_BETWEEN, EN_BY_ONE_BEFORE, EN_BY_ONE_AFTER}) {
    for (st_Work const& work : works) {
      SCOPED_TRACE(std::string(work.what) + (when == EN_BETWEEN         ? ", between frames"
                                             : when == EN_BY_ONE_BEFORE ? ", by one before"
                                                                        : ", by one after"));
      length = 0.1f;
      cl_Poker* before = enter(new cl_Poker());
      cl_Sim* asleep = Worker(30, 1, 2, 2);
      walked = Worker(30, 1, 2, 2);
      cl_Poker* after = enter(new cl_Poker());
      for (cl_Sim* sim : {asleep, walked}) {
        sim->SetCurrentScript(sleeping());
        sim->SetInitScript(sleeping());
        drawcore::i_AnimatedObject3D* animated = sim->GetCharModel()->GetAnimatedObject3D();
        ASSERT_TRUE(animated->PlayAnimation(animated->GetAnimationID("walk"), 0, 1, 0.0f));
      }
      // Scripts that tell another of their end keep the twin from sleeping on them.
      for (shellkit::cl_LuaScript* script : {walked->GetCurrentScript(), walked->GetInitScript()})
        ASSERT_TRUE(script->SetStopHook([](cl_RootRef&) {}, keptAwake));
      for (int i = 0; i < 5; ++i) step();
      ASSERT_TRUE(asleep->IsPhysicsAsleep());
      ASSERT_FALSE(walked->IsPhysicsAsleep());
      auto give = [&] {
        for (cl_Sim* sim : {asleep, walked}) work.give(*sim);
      };
      if (when == EN_BETWEEN) give();
      if (when == EN_BY_ONE_BEFORE) before->m_Poke = give;
      if (when == EN_BY_ONE_AFTER) after->m_Poke = give;
      for (int i = 0; i < 12; ++i) {
        step();
        ASSERT_EQ(state(*asleep), state(*walked)) << "frame " << i;
      }
      EXPECT_EQ(asleep->GetCharModel()->GetAnimatedObject3D()->GetPlaybackTime(),
                walked->GetCharModel()->GetAnimatedObject3D()->GetPlaybackTime());
      EXPECT_GT(asleep->GetCharModel()->GetAnimatedObject3D()->GetPlaybackTime(), 0.0f);
      for (cl_Sim* sim : {asleep, walked}) {
        sim->StopEmote(0.0f);
        sim->SetCurrentScript(nullptr);
        sim->SetInitScript(nullptr);
      }
    }
  }
}

// Stopping with a negative fade leaves the face; with 0.0 the emote channel goes at once.
TEST_F(SimSpeechTest, StopEmoteKeepsOrDropsTheEmoteChannel) {
  cl_Sim* sim = Worker(30, 1, 2, 2);
  cl_CharacterModel* model = Shown(*sim);
  model->SetFacialExpression("eyes_left", 0.75f, EN_EXPRESSION_FADE_SET, 0.0f, 1);
  model->SetFacialExpression("smile", 0.3f, EN_EXPRESSION_FADE_SET, 0.0f, 0);
  sim->StartEmote("NOD", -1.0f);
  sim->StopEmote(-1.0f);
  EXPECT_EQ(sim->GetEmoteScript(), nullptr);
  model->SetupRenderData(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(model->GetExpressionFinalWeight("eyes_left"), 0.75f);
  EXPECT_EQ(model->GetExpressionCnt(), 2);

  sim->StartEmote("NOD", -1.0f);
  sim->StopEmote(0.0f);
  model->SetupRenderData(0.1f, 0.1f);
  EXPECT_EQ(model->GetExpressionFinalWeight("eyes_left"), 0.0f) << "gone";
  EXPECT_FLOAT_EQ(model->GetExpressionFinalWeight("smile"), 0.3f) << "the mood stays";
}

// When a text ends, the basic expression returns: the mood fades out, and a named expression
// (not "none" in any case) fades in on the mood channel.
TEST_F(SimSpeechTest, TheBasicExpressionReturnsWhenTheTextEnds) {
  struct {
    char const* basic;
    char const* expect;  // the mood expression set anew, or null
  } const cases[] = {{"NONE", nullptr}, {"sad", "sad"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.basic);
    cl_Sim* sim = Worker(30, 1, 2, 2);
    cl_CharacterModel* model = Shown(*sim);
    model->SetFacialExpression("smile", 0.3f, EN_EXPRESSION_FADE_SET, 0.0f, 0);
    sim->SetValueString("BasicFE_Name", c.basic);
    sim->SetValueFloat("BasicFE_Weight", 0.7f);
    cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
    sim->PlayTextEmotes(text);
    text = nullptr;
    sim->ProcessEmotes(0.1f);
    st_FacialExpressionPose const* smile = nullptr;
    st_FacialExpressionPose const* fresh = nullptr;
    for (auto const& pose : model->GetExpressionPoses()) {
      if (!pose) continue;
      if (pose->m_pExpression->m_Name == "smile") smile = pose.get();
      if (c.expect && pose->m_pExpression->m_Name == c.expect) fresh = pose.get();
    }
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->m_Fade, EN_EXPRESSION_FADE_OUT);
    EXPECT_FLOAT_EQ(smile->m_FadeTime, 0.3f) << "the default fade length";
    if (c.expect) {
      ASSERT_NE(fresh, nullptr);
      EXPECT_FLOAT_EQ(fresh->m_TargetWeight, 0.7f);
      EXPECT_EQ(fresh->m_Fade, EN_EXPRESSION_FADE_TO);
      EXPECT_EQ(fresh->m_Channel, 0);
    } else {
      EXPECT_EQ(model->GetExpressionCnt(), 1) << "only the fading smile";
    }
  }
}

// The idle face moves only once the blink timer passes 0.4 (0.4 itself is not enough); a
// movement near the camera takes 0.6 off the timer, any other turn 0.4.
TEST_F(SimSpeechTest, IdleFaceMovementsFollowTheBlinkTimer) {
  cl_Sim* sim = Worker(30, 1, 2, 2);
  cl_CharacterModel* model = Shown(*sim);
  uint32_t const moves = SeedWhere([] { return cl_LocalRand::Rand() % 4 == 0; });
  uint32_t const rests = SeedWhere([] { return cl_LocalRand::Rand() % 4 != 0; });
  cl_LocalRand::SetSeedForTests(moves);
  sim->SetupRenderData(0.0f, 0.4f);
  EXPECT_FLOAT_EQ(sim->GetBlinkTimer(), 0.4f);
  EXPECT_EQ(model->GetExpressionCnt(), 0);
  cl_LocalRand::SetSeedForTests(moves);
  sim->SetupRenderData(0.4f, 0.1f);
  EXPECT_NEAR(sim->GetBlinkTimer(), -0.1f, 1e-6f) << "may go below zero";
  bool moved = false;
  for (auto const& pose : model->GetExpressionPoses()) moved = moved || pose;
  EXPECT_TRUE(moved);

  cl_LocalRand::SetSeedForTests(rests);
  sim->SetupRenderData(0.5f, 0.6f);
  EXPECT_NEAR(sim->GetBlinkTimer(), 0.1f, 1e-6f);
}

// The world's frames for `seconds` with the render frames of the scripts between them (the
// emotes run there), and the sync log they wrote.
std::vector<unsigned char> RunFrames(playcore::cl_SimWorld& world, float seconds) {
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  sync->Reset();
  sync->SetActive(true);
  for (float t = 0.0f; t < seconds - 0.001f; t += 0.1f) {
    world.ProcessUpdate(0.0f, 0.1f);
    shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_RENDERFRAME,
                                                    0.1f);
  }
  services::cl_MemStream bytes;
  sync->WriteLog(bytes, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

// The savegame without compression, so that a difference shows where it lies.
std::vector<unsigned char> Uncompressed(playcore::cl_SimWorld& world) {
  return worldsave::SaveWorld(world,
                              kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
}

// Where two savegames part, with the bytes around it.
std::string FirstDifference(std::vector<unsigned char> const& a,
                            std::vector<unsigned char> const& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::string text = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
                     ", first difference at " + std::to_string(at) + ":";
  char hex[8];
  for (size_t i = at >= 16 ? at - 16 : 0; i < at + 16 && i < a.size() && i < b.size(); ++i) {
    std::snprintf(hex, sizeof hex, " %02x/%02x", a[i], b[i]);
    text += hex;
  }
  return text;
}

// The savegame loaded as a new process loads it: with a script manager of its own.
cl_SmartPointer<playcore::cl_SimWorld> LoadInFreshScripts(std::vector<unsigned char> const& bytes) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  core->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> world = worldsave::LoadWorld(bytes, &loaded);
  EXPECT_TRUE(loaded);
  return world;
}

// Saved while one emote has time left, another runs without a limit, one has just ended by
// itself, one ends in the frames to come and faces fade, the world loaded from that save runs on
// as the world never saved: the emotes' state loads as it was, the timed emote stops in the same
// frame, and sync logs and savegames agree. The faces are not saved and change nothing of the
// simulation.
TEST_F(SimSpeechTest, AWorldSavedMidEmoteAndMidFadeRunsOnAsTheWorldNeverSaved) {
  auto* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  cl_Sim* ended = Worker(30, 1, 2, 1);
  ended->StartEmote("NOD", -1.0f);
  scripts->Frame(shellkit::i_Script::EN_SCHEDULE_RENDERFRAME, 1.1f);
  ASSERT_EQ(ended->GetEmoteScript()->GetState(), shellkit::i_Script::EN_SCRIPT_STOPPED)
      << "its function returned";
  cl_Sim* timed = Worker(30, 1, 2, 2);
  cl_Sim* endless = Worker(30, 0, 2, 1);
  cl_Sim* ending = Worker(30, 0, 2, 1);
  cl_CharacterModel* face = Shown(*timed);
  timed->StartEmote("NOD", 1.0f);
  endless->StartEmote("TALK", -1.0f);
  ending->StartEmote("NOD", -1.0f);
  face->SetFacialExpression("smile", 1.0f, EN_EXPRESSION_FADE_RISE_HOLD_FALL, 3.0f, 0);
  face->SetFacialExpression("eyes_down", 0.5f, EN_EXPRESSION_FADE_TO, 2.0f, 1);
  synclogtest::Start();
  (void)RunFrames(*m_spWorld, 0.3f);
  ASSERT_NE(timed->GetEmoteScript(), nullptr);
  ASSERT_GT(timed->GetEmoteTimeLeft(), 0.0f);
  ASSERT_EQ(ending->GetEmoteScript()->GetState(), shellkit::i_Script::EN_SCRIPT_SLEEPING)
      << "mid-emote";
  ASSERT_GT(face->GetExpressionCnt(), 0) << "mid-fade";
  std::vector<unsigned char> const midway = Uncompressed(*m_spWorld);
  float const leftAtSave = timed->GetEmoteTimeLeft();

  std::vector<unsigned char> const straightLog = RunFrames(*m_spWorld, 1.5f);
  std::vector<unsigned char> const straightSave = Uncompressed(*m_spWorld);
  EXPECT_EQ(timed->GetEmoteScript(), nullptr) << "its time ran out";
  EXPECT_NE(endless->GetEmoteScript(), nullptr);
  EXPECT_EQ(ending->GetEmoteScript()->GetState(), shellkit::i_Script::EN_SCRIPT_STOPPED);

  cl_SmartPointer<playcore::cl_SimWorld> again = LoadInFreshScripts(midway);
  ASSERT_NE(again, nullptr);
  auto* timedAgain = DynamicCast<cl_Sim>(again->GetObjectByID(timed->GetID()));
  ASSERT_NE(timedAgain, nullptr);
  EXPECT_NE(timedAgain->GetEmoteScript(), nullptr) << "the emote is saved with the sim";
  EXPECT_FLOAT_EQ(timedAgain->GetEmoteTimeLeft(), leftAtSave);
  std::vector<unsigned char> const resaved = Uncompressed(*again);
  EXPECT_TRUE(resaved == midway) << FirstDifference(midway, resaved);
  std::vector<unsigned char> const reloadedLog = RunFrames(*again, 1.5f);
  synclogtest::Stop();
  EXPECT_EQ(timedAgain->GetEmoteScript(), nullptr);
  EXPECT_GT(straightLog.size(), 4u);
  EXPECT_EQ(reloadedLog, straightLog);
  std::vector<unsigned char> const reloadedSave = Uncompressed(*again);
  EXPECT_TRUE(reloadedSave == straightSave) << FirstDifference(straightSave, reloadedSave);
  auto* endlessAgain = DynamicCast<cl_Sim>(again->GetObjectByID(endless->GetID()));
  ASSERT_NE(endlessAgain, nullptr);
  EXPECT_NE(endlessAgain->GetEmoteScript(), nullptr) << "no limit: it runs on";
  EXPECT_EQ(endlessAgain->GetEmoteTimeLeft(), -1.0f);
  again->Exit();
}

// The savegame does not say whether the running emote is the spoken text's or a script's: a
// load tells it from the emote fields. Saved while four sims speak and their texts end right
// after the save, the reloaded world ends the texts' own emotes ("TALK" of a text without
// emotes, a text's started emote) and keeps the emotes scripts started during a text (one
// without a limit before the text's first emote, one with a limit), as the world never saved
// does.
TEST_F(SimSpeechTest, AReloadedEmoteEndsWithItsTextAndAScriptsEmoteOutlivesIt) {
  struct {
    char const* emote;   // the text's one emote, or null for none
    float at;            // its start in the text
    char const* script;  // an emote a script starts while the text is spoken, or null
    float limit;         // its time limit
    bool outlives;       // the running emote outlives the text
  } const cases[] = {
      {nullptr, 0.0f, nullptr, -1.0f, false},  // "TALK"
      {"NOD", 0.1f, nullptr, -1.0f, false},
      {nullptr, 0.0f, "SHRUG", 2.0f, true},
      {"LAUGH", 5.0f, "ANGRY", -1.0f, true},
  };
  std::vector<cl_Sim*> sims;
  std::vector<cl_SmartPointer<cl_OrvelTextObject>> texts;
  for (auto const& c : cases) {
    cl_Sim* sim = Worker(30, 1, 2, 2);
    cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
    if (c.emote) text->AddEmotion(c.at, kernel::cl_UnicodeString(c.emote));
    sim->PlayTextEmotes(text);
    if (c.script) sim->StartEmote(c.script, c.limit);
    sims.push_back(sim);
    texts.push_back(text);
  }

  synclogtest::Start();
  (void)RunFrames(*m_spWorld, 0.3f);
  ASSERT_EQ(sims[1]->GetTextEmoteIndex(), 0) << "the text's emote started";
  for (cl_Sim* sim : sims) ASSERT_NE(sim->GetEmoteScript(), nullptr);
  std::vector<unsigned char> const midway = Uncompressed(*m_spWorld);
  texts.clear();  // the texts end; a loaded world has no speaker that holds them
  std::vector<unsigned char> const straightLog = RunFrames(*m_spWorld, 0.5f);
  std::vector<unsigned char> const straightSave = Uncompressed(*m_spWorld);
  for (size_t i = 0; i < sims.size(); ++i)
    EXPECT_EQ(sims[i]->GetEmoteScript() != nullptr, cases[i].outlives) << i;

  cl_SmartPointer<playcore::cl_SimWorld> again = LoadInFreshScripts(midway);
  ASSERT_NE(again, nullptr);
  std::vector<unsigned char> const reloadedLog = RunFrames(*again, 0.5f);
  synclogtest::Stop();
  for (size_t i = 0; i < sims.size(); ++i) {
    auto* sim = DynamicCast<cl_Sim>(again->GetObjectByID(sims[i]->GetID()));
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->GetEmoteScript() != nullptr, cases[i].outlives) << i;
  }
  EXPECT_EQ(reloadedLog, straightLog);
  std::vector<unsigned char> const reloadedSave = Uncompressed(*again);
  EXPECT_TRUE(reloadedSave == straightSave) << FirstDifference(straightSave, reloadedSave);
  again->Exit();
}

}  // namespace
}  // namespace simclocktest
