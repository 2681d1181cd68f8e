// The world root's messages to the HUD: who may see them, what each event carries, how long a
// dialog line stays, where a dialog goes when the camera looks elsewhere, overhead symbol
// numbers, and what happens without a world or a HUD.
#include <fstream>
#include <sstream>
#include <string>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "SimDouble.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/QuestObject.h"
#include "playcore/Measure.h"
#include "playcore/SoundGameModule.h"
#include "playcore/TextSystem.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;
using t_Args = cl_OrvelWorld::t_Arguments;
using t_Argument = cl_OrvelWorld::t_Argument;

// A label whose text, with no "Text" row for it, is `length` characters long.
std::string Label(int length) { return "@L" + std::string(static_cast<size_t>(length), 'x'); }

// Puts a world with two dynasties and three objects under the name \World and attaches a HUD
// double that records the events sent to it. The messages are static functions of cl_OrvelWorld,
// so the tests steer them through this registered world, the attached modules and the owners of
// the objects, then read the recorded events back.
class MessagesTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // The static message functions reach the world through this name. Once it is unregistered they
    // refuse to show anything, as the end of WithoutHudOrWorld checks.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
    // These three are static and shared by all tests, so they are set afresh each time. The
    // expected times below follow from them: 40 characters take 40 * 0.05 = 2 s, four times that,
    // 8 s, when an answer is awaited, and a line counted by its characters stays at least 1.5 s.
    cl_OrvelWorld::m_TimePerChar = 0.05f;
    cl_OrvelWorld::m_TimePerCharInteractive = 4.0f;
    cl_OrvelWorld::m_MinDialogTime = 1.5f;
    m_Player = Enter<cl_Dynasty>(new cl_Dynasty(), 4);  // 1 and 2 are the world's own children
    m_Other = Enter<cl_Dynasty>(new cl_Dynasty(), 3);
    // The number is the id under which m_Player was entered above. It decides which objects count
    // as the player's, so the two must be changed together.
    m_spWorld->SetLocalPlayerDynastyId(4);
    m_Mine = Owned(new cl_OrvelObject(), 10, m_Player);
    m_Foreign = Owned(new cl_OrvelObject(), 11, m_Other);
    // Nobody's own, serving the player's dynasty.
    m_Servant = Owned(new cl_OrvelObject(), 12, nullptr);
    m_Servant->SetServantDynasty(m_Player);
    m_Hud = cl_HudDouble::Attach(*m_spGame);
  }
  // The text system and the core are singletons that outlive the fixture, so the parser and the
  // name must be taken back here or they would carry over into the next test. This happens before
  // the base class takes down its own part.
  void TearDown() override {
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_Hud = nullptr;
    OrvelWorldFixture::TearDown();
  }

  // Enters the object into the world under a fixed id and then gives it its dynasty; null leaves
  // it without an owner. The ids must differ within a test, and SetUp already uses 3, 4 and 10 to
  // 12.
  template <class T>
  T* Owned(T* object, int id, cl_Dynasty* dynasty) {
    Enter<T>(object, id);
    object->SetDynasty(dynasty);
    return object;
  }
  // The sample data of the data pack: the sample lengths.
  void UseSampleData() {
    // Only the fadeout test calls this, because only its lines name a sound sample. It needs the
    // real lengths from the data pack: the expected 5 s for a 3 s sample rest on the rows in this
    // file.
    std::ifstream file(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/Sound.sql");
    std::stringstream sql;
    sql << file.rdbuf();
    MakeDatabase(sql.str());
    m_Sound = new playcore::cl_SoundGameModule();
    m_spGame->AttachModule("SoundCtrl", *m_Sound);
  }
  // Sets the localized text directly instead of going through a label and the parser, so the
  // character count is exactly the length given. A null sample means the line is not spoken.
  cl_SmartPointer<cl_OrvelTextObject> Text(int length, char const* sample = nullptr) {
    cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
    text->SetLocalizedText(
        kernel::cl_UnicodeString(std::string(static_cast<size_t>(length), 'x').c_str()));
    text->SetSoundSample(sample);
    return text;
  }
  // A missing text becomes "(none)", so a failed comparison prints something readable instead of
  // following a null pointer.
  static std::string TextOf(playcore::i_TextObject const* text) {
    return text ? std::string(text->GetLocalizedText().ToUtf8().GetBuffer())
                : std::string("(none)");
  }

  cl_Dynasty* m_Player = nullptr;
  cl_Dynasty* m_Other = nullptr;
  cl_OrvelObject* m_Mine = nullptr;
  cl_OrvelObject* m_Foreign = nullptr;
  cl_OrvelObject* m_Servant = nullptr;
  // Held by a smart pointer so that the double and its recorded events survive being detached from
  // the game. WithoutHudOrWorld checks it while detached and then attaches the same one again.
  cl_SmartPointer<cl_HudDouble> m_Hud;
  cl_SmartPointer<playcore::cl_SoundGameModule> m_Sound;
};

TEST_F(MessagesTest, NewsCarriesItsTextsAndTurnsGameHoursIntoSeconds) {
  struct st_Case {
    float m_Given;
    float m_Sent;
  };
  // The display time is given in game hours and one hour is sent as 60 seconds, so 2 becomes 120.
  // The negative value is no duration and must go through as -1, not as -60.
  for (st_Case const c : {st_Case{-1.0f, -1.0f}, st_Case{0.0f, 0.0f}, st_Case{2.0f, 120.0f}}) {
    SCOPED_TRACE(c.m_Given);
    t_Args args;
    cl_SmartPointer<kernel::cl_CoreNode> subject = new kernel::cl_CoreNode();
    ASSERT_TRUE(cl_OrvelWorld::ShowHudNewsMessage(m_Mine, subject, "panel", "production", c.m_Given,
                                                  "@LHEAD", "@LBODY", args));
    cl_HUDNewsEvent* news = m_Hud->LastNews();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->m_Type, cl_HUDGameEvent::EN_TYPE_NEWS);
    EXPECT_EQ(news->m_fDisplayTime, c.m_Sent);
    EXPECT_EQ(TextOf(news->m_spHeaderText), "HEAD");
    EXPECT_EQ(TextOf(news->m_spBodyText), "BODY");
    // The two strings are stored in the opposite order to the call: "production", given second, is
    // in m_String1, and "panel", given first, is in m_String2.
    EXPECT_STREQ(news->m_String1.GetBuffer(), "production");
    EXPECT_STREQ(news->m_String2.GetBuffer(), "panel");
    EXPECT_EQ(news->m_spSubject.Get(), subject.Get());
    EXPECT_EQ(news->m_pEventReceiver, m_Mine);
    EXPECT_FALSE(news->m_bWaitForAnswer);
    EXPECT_EQ(news->m_AnswerID, cl_HUDNewsEvent::kNoAnswer);
    // Without this, LastNews could still return the event of the round before if a later call sent
    // nothing.
    m_Hud->m_Events.clear();
  }
}

TEST_F(MessagesTest, WhoIsShownWhichMessage) {
  simdouble::cl_Sim* mySim = Owned(new simdouble::cl_Sim(), 20, m_Player);
  simdouble::cl_Sim* otherSim = Owned(new simdouble::cl_Sim(), 21, m_Other);
  // The quests get no dynasty of their own. Whether their messages are shown depends on the actor,
  // whose dynasty stands in for the missing owner.
  cl_QuestObject* myQuest = Owned(new cl_QuestObject(), 30, nullptr);
  myQuest->SetActor(mySim);
  cl_QuestObject* otherQuest = Owned(new cl_QuestObject(), 31, nullptr);
  otherQuest->SetActor(otherSim);

  struct st_Case {
    char const* m_Name;
    cl_OrvelObject* m_Object;
    bool m_News;    // news also refuses what serves a dynasty
    bool m_Others;  // quest, message box, quick and system messages
  };
  // The servant is the one case where the two columns differ: news is refused for it, the other
  // four kinds are shown. An object of nobody's that serves nobody is not among the cases; "about
  // nobody" means that there is no object at all.
  std::vector<st_Case> const cases = {
      {"the player's", m_Mine, true, true},
      {"another dynasty's", m_Foreign, false, false},
      {"serving the player", m_Servant, false, true},
      {"about nobody", nullptr, true, true},
      {"the player's dynasty itself", m_Player, true, true},
      {"quest of the player's sim", myQuest, true, true},
      {"quest of another's sim", otherQuest, false, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    t_Args args;
    m_Hud->m_Events.clear();
    EXPECT_EQ(cl_OrvelWorld::ShowHudNewsMessage(c.m_Object, nullptr, nullptr, nullptr, -1.0f, "@LH",
                                                "@LB", args),
              c.m_News);
    EXPECT_EQ(cl_OrvelWorld::ShowHudQuestMessageScript(nullptr, c.m_Object, nullptr, nullptr, false,
                                                       nullptr, 1.0f, 5, "@LH", "@LB", args),
              c.m_Others);
    EXPECT_EQ(cl_OrvelWorld::ShowHudMessageBox(c.m_Object, nullptr, nullptr, "@LH", "@LB", args),
              c.m_Others);
    EXPECT_EQ(cl_OrvelWorld::ShowHudQuickMessage(c.m_Object, "@LQ", args), c.m_Others);
    EXPECT_EQ(cl_OrvelWorld::ShowHudSystemMessage(c.m_Object, "@LS", args), c.m_Others);
    // One event for the news and one for each of the four other kinds: 5 for the player's object,
    // 4 for the servant, 0 for another dynasty's. A refused message must therefore return false
    // and also send nothing.
    EXPECT_EQ(m_Hud->m_Events.size(),
              static_cast<size_t>(c.m_News) + 4 * static_cast<size_t>(c.m_Others));
  }

  // What reached the HUD for the player's own object, in order.
  m_Hud->m_Events.clear();
  t_Args args;
  std::string const body = Label(40);
  cl_OrvelWorld::ShowHudQuestMessageScript(m_Mine, m_Mine, nullptr, "p", true, "military", 99.0f, 5,
                                           "@LH", body.c_str(), args);
  cl_OrvelWorld::ShowHudMessageBoxScript(m_Mine, m_Mine, nullptr, "p", true, 6, "@LH", "@LB", args);
  cl_OrvelWorld::ShowHudQuickMessage(m_Mine, "@LQUICK", args);
  ASSERT_EQ(m_Hud->m_Events.size(), 3u);
  cl_HUDNewsEvent* quest = DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events[0].Get());
  ASSERT_TRUE(quest);
  EXPECT_EQ(quest->m_Type, cl_HUDGameEvent::EN_TYPE_QUEST);
  // Not the time given: as long as the body takes to read, 40 characters at 0.05 s.
  EXPECT_FLOAT_EQ(quest->m_fDisplayTime, 2.0f);
  EXPECT_STREQ(quest->m_String1.GetBuffer(), "military");
  EXPECT_EQ(quest->m_AnswerID, 5u);
  cl_HUDNewsEvent* box = DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events[1].Get());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->m_Type, cl_HUDGameEvent::EN_TYPE_MESSAGEBOX);
  // The script form of the message box takes neither a display time nor a string for m_String1, so
  // the event carries -1 and an empty string, while the panel "p" is still passed.
  EXPECT_EQ(box->m_fDisplayTime, -1.0f);
  EXPECT_TRUE(box->m_String1.IsEmpty());
  EXPECT_TRUE(box->m_bWaitForAnswer);
  EXPECT_EQ(box->m_AnswerID, 6u);
  // A quick message is a plain game event without header, body or answer. Its text travels in
  // m_spObject, which is why it is cast to a text object below.
  EXPECT_FALSE(DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events[2].Get()));
  EXPECT_EQ(m_Hud->m_Events[2]->m_Type, cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE);
  EXPECT_EQ(TextOf(DynamicCast<playcore::i_TextObject>(m_Hud->m_Events[2]->m_spObject.Get())),
            "QUICK");
}

TEST_F(MessagesTest, DialogFadeoutTimes) {
  UseSampleData();
  // By its characters this line would show for 100 * 0.05 = 5 s. The 30 s expected with a world
  // can thus only come from its own time, half a game hour.
  cl_SmartPointer<cl_OrvelTextObject> own = Text(100);
  own->SetDirectTextFadeoutTime(0.5f);
  cl_SmartPointer<cl_OrvelTextObject> ownNegative = Text(40);
  ownNegative->SetDirectTextFadeoutTime(-3.0f);
  struct st_Case {
    char const* m_Name;
    cl_SmartPointer<cl_OrvelTextObject> m_Text;
    bool m_Multiplayer;
    bool m_World;
    // With true a known sample alone sets the time, 5 s in both columns. With false it is only a
    // lower bound: it lifts the plain 2 s to 5 s but leaves the 8 s of the interactive line alone.
    bool m_UseSample;
    float m_Plain;
    float m_Interactive;
  };
  char const* const kThreeSeconds = "speech/male1/Dialog_Greeting_M1.wav";
  // In the row with 10 characters the count gives 0.5 s, raised to 1.5 s, but the interactive time
  // is 0.5 * 4 = 2 s. The minimum is thus applied after the factor; the other way round it would
  // be 1.5 * 4 = 6 s. A line's own time is not multiplied at all, and a missing text gives -1 in
  // both columns.
  std::vector<st_Case> const cases = {
      {"multiplayer without sample", Text(40), true, true, false, 5.0f, 10.0f},
      {"multiplayer, a 3 s sample", Text(40, kThreeSeconds), true, true, false, 5.0f, 15.0f},
      {"40 characters", Text(40), false, true, false, 2.0f, 8.0f},
      {"10 characters, raised to the minimum", Text(10), false, true, false, 1.5f, 2.0f},
      {"own time with a world, in game hours", own, false, true, false, 30.0f, 30.0f},
      {"own time without a world", own, false, false, false, 0.5f, 0.5f},
      {"a negative own time counts the characters", ownNegative, false, true, false, 2.0f, 8.0f},
      {"single player, the sample used", Text(40, kThreeSeconds), false, true, true, 5.0f, 5.0f},
      {"single player, the sample as the least", Text(40, kThreeSeconds), false, true, false, 5.0f,
       8.0f},
      // A sample the data does not know is no sample, not one of -1 ms.
      {"unknown sample", Text(40, "speech/Nobody_Says_This.wav"), false, true, true, 2.0f, 8.0f},
      // A name that leaves the sample folder is refused as a sample.
      {"sample outside the folder", Text(40, "../speech/Dialog_Greeting_M1.wav"), true, true, false,
       5.0f, 10.0f},
      {"no text", nullptr, false, true, false, -1.0f, -1.0f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // The mode is a property of the world, so it has to be set again for each case before the time
    // is asked for. In multiplayer the plain time is 5 s for 40 characters, with or without a
    // sample, not the 2 s of single player.
    m_spWorld->SetSinglePlayer(!c.m_Multiplayer);
    cl_OrvelWorld* world = c.m_World ? m_spWorld.Get() : nullptr;
    EXPECT_FLOAT_EQ(
        cl_OrvelWorld::CalcDialogFadeoutTime(c.m_Text, false, world, m_spGame, c.m_UseSample),
        c.m_Plain);
    EXPECT_FLOAT_EQ(
        cl_OrvelWorld::CalcDialogFadeoutTime(c.m_Text, true, world, m_spGame, c.m_UseSample),
        c.m_Interactive);
  }
  m_spWorld->SetSinglePlayer(true);
  // Without the game or its sound module, no sample is asked for.
  cl_SmartPointer<cl_OrvelTextObject> spoken = Text(40, kThreeSeconds);
  EXPECT_FLOAT_EQ(cl_OrvelWorld::CalcDialogFadeoutTime(spoken, false, m_spWorld, nullptr, true),
                  2.0f);
}

// A dialog line, the player's sim spoken to and asked to answer, wherever the camera looks.
TEST_F(MessagesTest, ADialogTheCameraDoesNotSeeBecomesNews) {
  // The sim belongs to the player, so the message is allowed in every case below. What varies is
  // only whether the camera sees the sim, which decides between a dialog and news.
  simdouble::cl_Sim* sim = Owned(new simdouble::cl_Sim(), 20, m_Player);
  cl_OrvelObject* speaker = Owned(new cl_OrvelObject(), 21, m_Other);
  cl_OrvelObject* tavern = Owned(new cl_OrvelObject(), 40, nullptr);
  cl_OrvelObject* church = Owned(new cl_OrvelObject(), 41, nullptr);
  cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(*m_spGame);
  std::string const line = Label(40);
  // 40 characters at 0.05 s, four times as long while the player is to answer.
  float const seconds = 8.0f;

  struct st_Case {
    char const* m_Name;
    cl_OrvelObject* m_SimIn;     // null: outdoors
    cl_OrvelObject* m_CameraIn;  // null: outdoors
    bool m_Camera;
    bool m_News;
  };
  // The camera sees the sim when both are in the same building or both outdoors. With no camera
  // controller there is nothing to compare, and the line stays a dialog even though the sim is
  // indoors.
  std::vector<st_Case> const cases = {
      {"inside while the camera is outdoors", tavern, nullptr, true, true},
      {"in another building than the camera", tavern, church, true, true},
      {"in the room the camera shows", tavern, tavern, true, false},
      {"outdoors with the camera", nullptr, nullptr, true, false},
      {"no camera controller", tavern, nullptr, false, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // Sim and camera keep their places from one case to the next, so both are placed anew each
    // time; null takes the sim outdoors.
    sim->SetMoveArea(c.m_SimIn, false);
    if (c.m_CameraIn)
      huddouble::ArriveIn(*camera, c.m_CameraIn->GetID(), c.m_CameraIn->GetID());
    else
      camera->EnterTerrain();
    if (!c.m_Camera) m_spGame->DetachModule("CameraCtrl");
    m_Hud->m_Events.clear();
    t_Args args;
    // Both start with values the call would not produce, so the checks below show that it wrote
    // them: the fade time must drop from 99 to 0, and for a dialog the text index must go from -1
    // to 0.
    int textIndex = -1;
    float fadeTime = 99.0f;
    cl_SmartPointer<kernel::cl_CoreNode> subject = new kernel::cl_CoreNode();
    ASSERT_TRUE(cl_OrvelWorld::ShowHudDialogMessageScript(speaker, sim, speaker, nullptr, subject,
                                                          "panel", true, 9, textIndex, fadeTime,
                                                          line.c_str(), args));
    EXPECT_EQ(fadeTime, 0.0f);  // the caller waits for the answer
    cl_HUDNewsEvent* news = m_Hud->LastNews();
    ASSERT_TRUE(news);
    EXPECT_EQ(m_Hud->m_Events.size(), 1u);
    EXPECT_EQ(news->m_AnswerID, 9u);
    EXPECT_TRUE(news->m_bWaitForAnswer);
    EXPECT_EQ(news->m_pEventReceiver, speaker);
    EXPECT_EQ(news->m_spSubject.Get(), subject.Get());
    // The parser drops the "@L" in front of a label that has no row in the text table, so the
    // expected text is the line without its first two characters.
    EXPECT_EQ(TextOf(news->m_spBodyText), line.substr(2));
    if (c.m_News) {
      EXPECT_EQ(news->m_Type, cl_HUDGameEvent::EN_TYPE_NEWS);
      // Neither this string nor the header below is among the arguments of the call; both are
      // filled in when the dialog is turned into news. The header appears as its bare label
      // because the test has no text row for it.
      EXPECT_STREQ(news->m_String1.GetBuffer(), "politics");
      EXPECT_EQ(TextOf(news->m_spHeaderText), "_INTERFACE_DIALOG_TO_NEWS_HEADER");
      EXPECT_NEAR(news->m_fDisplayTime, seconds, 1e-4);
      EXPECT_FALSE(news->m_bDialog);
    } else {
      EXPECT_EQ(news->m_Type, cl_HUDGameEvent::EN_TYPE_DIALOG);
      // Dialog events use Mode to tell showing from removing: 0 shows a line, 1 removes by speaker
      // and 2 by event receiver, as WithoutHudOrWorld checks for the removals.
      EXPECT_EQ(news->GetValueInt("Mode"), 0);
      EXPECT_TRUE(news->m_bDialog);
      EXPECT_EQ(news->m_pSpeaker, speaker);
      EXPECT_EQ(news->m_fDisplayTime, seconds);
      EXPECT_EQ(textIndex, 0);
    }
    // The case without a camera detached the module, so a new one is attached for whatever case
    // follows. The variable must follow too, since the placing above works through it.
    if (!c.m_Camera) camera = huddouble::AttachCamera(*m_spGame);
  }
}

// A sim that plays in a cutscene is seen exactly while the camera shows that cutscene, wherever
// the sim or the camera stands.
TEST_F(MessagesTest, ADialogToASimInACutsceneIsSeenOnlyThroughThatCutscene) {
  simdouble::cl_Sim* sim = Owned(new simdouble::cl_Sim(), 20, m_Player);
  cl_OrvelObject* speaker = Owned(new cl_OrvelObject(), 21, m_Other);
  cl_OrvelObject* tavern = Owned(new cl_OrvelObject(), 40, nullptr);
  cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(*m_spGame);
  ASSERT_TRUE(camera);
  camera->EnterTerrain();
  auto cutscene = [&] {
    cl_SmartPointer<cl_Cutscene> made = new cl_Cutscene();
    m_spWorld->GetCutsceneMgr()->AddChild(*made);
    cl_SmartPointer<cl_CutsceneCamera> view = new cl_CutsceneCamera();
    // The view is placed in the area the camera is in at that moment, so the camera has to be on
    // the terrain before a cutscene is made.
    view->Set(camera->GetCurrentAreaID(), {0, 100, 0}, {30, 0, 0}, {0, 0, 100});
    made->SetCamera(view);
    return made;
  };
  cl_SmartPointer<cl_Cutscene> const wedding = cutscene();
  cl_SmartPointer<cl_Cutscene> const trial = cutscene();
  std::string const line = Label(40);

  struct st_Case {
    char const* m_Name;
    cl_OrvelObject* m_SimIn;  // null: outdoors with the camera
    cl_Cutscene* m_Shown;     // the cutscene the camera shows, null for none
    bool m_News;
  };
  // The first two cases turn the rule of places around. A sim in the tavern with the camera
  // outdoors would otherwise become news, and a sim outdoors with the camera a dialog; being in
  // the cutscene reverses both. The third shows that some cutscene is not enough, it must be the
  // sim's own.
  std::vector<st_Case> const cases = {
      {"inside while the camera shows its cutscene outdoors", tavern, wedding, false},
      {"outdoors with the camera, which shows no cutscene", nullptr, nullptr, true},
      {"outdoors while the camera shows another cutscene", nullptr, trial, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    sim->SetMoveArea(c.m_SimIn, false);
    // The sim plays in the wedding in every case; only the cutscene the camera shows changes. The
    // camera first leaves the one from the case before, so that a null entry really means none.
    sim->SetCutscene(wedding);
    camera->LeaveCutscene();
    if (c.m_Shown) {
      ASSERT_TRUE(camera->EnterCutscene(c.m_Shown));
    }
    ASSERT_EQ(camera->GetCutscene(), c.m_Shown);
    m_Hud->m_Events.clear();
    t_Args args;
    int textIndex = -1;
    float fadeTime = 99.0f;
    ASSERT_TRUE(cl_OrvelWorld::ShowHudDialogMessageScript(speaker, sim, speaker, nullptr, nullptr,
                                                          "panel", true, 9, textIndex, fadeTime,
                                                          line.c_str(), args));
    cl_HUDNewsEvent* news = m_Hud->LastNews();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->m_Type,
              c.m_News ? cl_HUDGameEvent::EN_TYPE_NEWS : cl_HUDGameEvent::EN_TYPE_DIALOG);
  }
  // The camera and the sim let go of the cutscenes before the test's own pointers to them go out
  // of scope.
  camera->LeaveCutscene();
  sim->SetCutscene(nullptr);
}

TEST_F(MessagesTest, DialogLinesAndTheirRefusals) {
  t_Args args;
  std::string const line = Label(40);
  int textIndex = -1;
  float fadeTime = -1.0f;
  // Told, not asked: the caller waits as long as the line shows.
  ASSERT_TRUE(cl_OrvelWorld::ShowHudDialogMessageScript(m_Mine, m_Mine, m_Foreign, nullptr, nullptr,
                                                        nullptr, false, 3, textIndex, fadeTime,
                                                        line.c_str(), args));
  // Nobody is asked to answer, so the factor of four does not apply: 40 * 0.05 = 2 s, the same for
  // the caller and for the event.
  EXPECT_FLOAT_EQ(fadeTime, 2.0f);
  ASSERT_TRUE(m_Hud->LastNews());
  EXPECT_FLOAT_EQ(m_Hud->LastNews()->m_fDisplayTime, 2.0f);
  EXPECT_EQ(m_Hud->m_Events.size(), 1u);

  // Spoken to another player's object: the times are reported, nothing is shown.
  fadeTime = -1.0f;
  // True does not mean that an event was sent. The caller still gets its 2 s, so a script runs at
  // the same pace whether or not this player sees the line, and the event count stays at 1.
  EXPECT_TRUE(cl_OrvelWorld::ShowHudDialogMessageScript(m_Foreign, m_Foreign, m_Mine, nullptr,
                                                        nullptr, nullptr, false, 3, textIndex,
                                                        fadeTime, line.c_str(), args));
  EXPECT_FLOAT_EQ(fadeTime, 2.0f);
  EXPECT_EQ(m_Hud->m_Events.size(), 1u);

  // Nobody speaks.
  EXPECT_FALSE(cl_OrvelWorld::ShowHudDialogMessageScript(m_Mine, m_Mine, nullptr, nullptr, nullptr,
                                                         nullptr, false, 3, textIndex, fadeTime,
                                                         line.c_str(), args));
  // A refused line resets the fade time to 0, here from the 2 s left by the call before, so a
  // caller that goes by it does not wait for a line that was never shown.
  EXPECT_EQ(fadeTime, 0.0f);
  EXPECT_EQ(m_Hud->m_Events.size(), 1u);

  // The short form: the speaker receives, nobody waits.
  EXPECT_TRUE(cl_OrvelWorld::ShowHudDialogMessage(m_Mine, m_Foreign, nullptr, "p", textIndex,
                                                  line.c_str(), t_Argument(), t_Argument(),
                                                  t_Argument(), t_Argument(), t_Argument()));
  ASSERT_EQ(m_Hud->m_Events.size(), 2u);
  // The line is spoken to the player's object, which is why it is shown, but the receiver is the
  // speaker, who belongs to the other dynasty.
  EXPECT_EQ(m_Hud->LastNews()->m_pEventReceiver, m_Foreign);
  EXPECT_EQ(m_Hud->LastNews()->m_AnswerID, cl_HUDNewsEvent::kNoAnswer);
  EXPECT_STREQ(m_Hud->LastNews()->m_String2.GetBuffer(), "p");
}

TEST_F(MessagesTest, OverheadSymbolsAreNumberedAndRemoved) {
  t_Args args;
  int const first =
      cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Mine, 4, "@LSYMBOL", true, false, false, args);
  // Refused for another dynasty's object: no number is used up.
  EXPECT_EQ(cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Foreign, 4, "@LSYMBOL", false, false,
                                              false, args),
            -1);
  // The last flag before the arguments lifts the limit to the player's own objects. It does not
  // help without an object or, in the next call, without a label: both still give -1.
  EXPECT_EQ(
      cl_OrvelWorld::ShowOverheadSymbol(nullptr, nullptr, 4, "@LSYMBOL", false, false, true, args),
      -1);
  EXPECT_EQ(
      cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Mine, 4, nullptr, false, false, true, args), -1);
  // The same foreign object that was refused above is accepted once that flag is true.
  int const second =
      cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Foreign, 5, "@LSYMBOL", false, true, true, args);
  EXPECT_GE(first, 0);
  // The three refusals in between must not use up a number. Only the distance is compared, since
  // the first number need not be 0.
  EXPECT_EQ(second, first + 1);

  ASSERT_EQ(m_Hud->m_Events.size(), 2u);
  cl_HUDGameEvent const& shown = *m_Hud->m_Events[0];
  EXPECT_EQ(shown.m_Type, cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
  // Two ids travel in one event: the member m_ObjectID is the number of the symbol, while the
  // value "ObjectID" is the id of the object it floats over.
  EXPECT_EQ(shown.m_ObjectID, first);
  EXPECT_EQ(TextOf(DynamicCast<playcore::i_TextObject>(shown.m_spObject.Get())), "SYMBOL");
  EXPECT_EQ(shown.GetValueInt("Mode"), 0);
  EXPECT_EQ(shown.GetValueInt("Type"), 4);
  EXPECT_EQ(shown.GetValueInt("ObjectID"), m_Mine->GetID());
  EXPECT_EQ(shown.GetValueInt("FixedTime"), 1);
  EXPECT_EQ(shown.GetValueInt("FixedPos"), 0);
  EXPECT_EQ(m_Hud->m_Events[1]->GetValueInt("ObjectID"), m_Foreign->GetID());
  EXPECT_EQ(m_Hud->m_Events[1]->GetValueInt("FixedPos"), 1);

  // Removing one symbol names the symbol's number, not an object.
  EXPECT_TRUE(cl_OrvelWorld::RemoveOverheadSymbol(second));
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
  // Mode tells the HUD what to do with symbols: 0 shows one, 1 removes the one with this number, 2
  // removes those over the object named by "ObjectID".
  EXPECT_EQ(m_Hud->Last()->GetValueInt("Mode"), 1);
  EXPECT_EQ(m_Hud->Last()->m_ObjectID, second);
  EXPECT_TRUE(cl_OrvelWorld::RemoveOverheadSymbolsByObject(m_Mine));
  EXPECT_EQ(m_Hud->Last()->GetValueInt("Mode"), 2);
  EXPECT_EQ(m_Hud->Last()->GetValueInt("ObjectID"), m_Mine->GetID());
  EXPECT_FALSE(cl_OrvelWorld::RemoveOverheadSymbol(-1));
  EXPECT_FALSE(cl_OrvelWorld::RemoveOverheadSymbolsByObject(nullptr));
  // Two symbols shown and two removals sent; the removals with -1 and with no object are refused
  // without an event.
  EXPECT_EQ(m_Hud->m_Events.size(), 4u);
}

TEST_F(MessagesTest, ACausingMeasureOfThePlayerShowsSymbolsOverOthers) {
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  // Starting makes the player's object the owner; the missing script ends the start there.
  measure->Start(*m_Mine, nullptr, playcore::EN_MEASURE_DRIVER_AI, "NoSuchFunction");
  ASSERT_EQ(measure->GetOwner(), m_Mine);
  t_Args args;
  // The object is another dynasty's and the flag that would lift the limit is false, so the symbol
  // is allowed only because the owner of the measure belongs to the player.
  EXPECT_GE(
      cl_OrvelWorld::ShowOverheadSymbol(measure, m_Foreign, 1, "@LS", false, false, false, args),
      0);
  EXPECT_TRUE(cl_OrvelWorld::IsPlayerMessage(m_Foreign, measure));
  EXPECT_FALSE(cl_OrvelWorld::IsPlayerMessage(m_Foreign, nullptr));

  // The measure's message: the text goes onto the measure, the HUD is told.
  EXPECT_TRUE(cl_OrvelWorld::ShowHudMeasureMessage(m_Mine, measure, "@LWORKING", args));
  EXPECT_TRUE(measure->GetMessage() == "WORKING");
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_MEASUREMESSAGE);
  // The event carries no body, so the HUD has to take the words from the measure itself.
  EXPECT_FALSE(m_Hud->LastNews()->m_spBodyText);
  EXPECT_FALSE(cl_OrvelWorld::ShowHudMeasureMessage(m_Mine, nullptr, "@LWORKING", args));
  // Here the player's measure does not open the way as it does for overhead symbols: the object
  // must be the player's own, and a measure must be given.
  EXPECT_FALSE(cl_OrvelWorld::ShowHudMeasureMessage(m_Foreign, measure, "@LWORKING", args));
}

TEST_F(MessagesTest, WithoutHudOrWorld) {
  m_spGame->DetachModule("Hud");
  t_Args args;
  int textIndex = 0;
  float fadeTime = 0.0f;
  // No HUD: built and dropped, reported as shown; only the removals of dialogs and the map
  // highlight need the HUD to say yes.
  EXPECT_TRUE(cl_OrvelWorld::ShowHudNewsMessage(m_Mine, nullptr, nullptr, "default", 1.0f, "@LH",
                                                "@LB", args));
  EXPECT_TRUE(cl_OrvelWorld::ShowHudQuickMessage(m_Mine, "@LQ", args));
  EXPECT_TRUE(cl_OrvelWorld::ShowHudDialogMessageScript(m_Mine, m_Mine, m_Foreign, nullptr, nullptr,
                                                        nullptr, false, 1, textIndex, fadeTime,
                                                        "@LLINE", args));
  EXPECT_GE(cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Mine, 1, "@LS", false, false, false, args),
            0);
  // Removing a symbol succeeds without a HUD, just like showing one, as long as the number is not
  // negative.
  EXPECT_TRUE(cl_OrvelWorld::RemoveOverheadSymbol(3));
  EXPECT_FALSE(cl_OrvelWorld::RemoveDialogBoxBySpeaker(m_Mine));
  EXPECT_FALSE(cl_OrvelWorld::RemoveDialogBoxByEventReceiver(m_Mine));
  EXPECT_FALSE(cl_OrvelWorld::ShowMapHighlight(m_Mine, true, false));
  // The double still exists but is detached, so none of the calls above may have reached it.
  EXPECT_TRUE(m_Hud->m_Events.empty());

  // With the HUD back: the removals and the highlight go out.
  m_spGame->AttachModule("Hud", *m_Hud);
  EXPECT_TRUE(cl_OrvelWorld::RemoveDialogBoxBySpeaker(m_Mine));
  EXPECT_EQ(m_Hud->LastNews()->m_pSpeaker, m_Mine);
  EXPECT_EQ(m_Hud->LastNews()->GetValueInt("Mode"), 1);
  EXPECT_TRUE(cl_OrvelWorld::RemoveDialogBoxByEventReceiver(m_Foreign));
  EXPECT_EQ(m_Hud->LastNews()->m_pEventReceiver, m_Foreign);
  EXPECT_EQ(m_Hud->LastNews()->GetValueInt("Mode"), 2);
  EXPECT_TRUE(cl_OrvelWorld::ShowMapHighlight(m_Mine, true, false));
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_MAPHIGHLIGHT);
  EXPECT_EQ(m_Hud->Last()->GetValueInt("ObjectID"), m_Mine->GetID());
  // The two flags are passed on separately, the first for the minimap and the second for the map;
  // giving them different values would reveal a mix-up.
  EXPECT_EQ(m_Hud->Last()->GetValueInt("ShowInMinimap"), 1);
  EXPECT_EQ(m_Hud->Last()->GetValueInt("ShowInMap"), 0);
  // With the HUD attached again, a refusal can only come from the missing object.
  EXPECT_FALSE(cl_OrvelWorld::ShowMapHighlight(nullptr, true, true));
  EXPECT_FALSE(cl_OrvelWorld::RemoveDialogBoxBySpeaker(nullptr));

  // No world root: nothing is shown, and a symbol gets 0.
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  // The earlier events are kept, so the check at the end compares against this count instead of an
  // empty list.
  size_t const before = m_Hud->m_Events.size();
  EXPECT_FALSE(cl_OrvelWorld::ShowHudNewsMessage(m_Mine, nullptr, nullptr, "default", 1.0f, "@LH",
                                                 "@LB", args));
  EXPECT_FALSE(cl_OrvelWorld::ShowHudQuestMessageScript(nullptr, m_Mine, nullptr, nullptr, false,
                                                        nullptr, 1.0f, 0, "@LH", "@LB", args));
  EXPECT_FALSE(cl_OrvelWorld::ShowHudMessageBox(m_Mine, nullptr, nullptr, "@LH", "@LB", args));
  EXPECT_FALSE(cl_OrvelWorld::ShowHudSystemMessage(m_Mine, "@LS", args));
  EXPECT_FALSE(cl_OrvelWorld::ShowHudDialogMessageScript(m_Mine, m_Mine, m_Foreign, nullptr,
                                                         nullptr, nullptr, false, 1, textIndex,
                                                         fadeTime, "@LLINE", args));
  EXPECT_EQ(cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_Mine, 1, "@LS", false, false, true, args),
            0);
  EXPECT_EQ(m_Hud->m_Events.size(), before);
  // TearDown unregisters the name in every test, so it is put back here to leave the world as
  // SetUp made it.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
}

}  // namespace
}  // namespace worldtest
