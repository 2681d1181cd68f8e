// The season blend: the bell and the blend at their minutes of the night, the black hold until
// midnight, the season's label, the frame steps it counts, the start's fade-in, a cancel, and
// the game speed it sets and gives back (left alone in a multiplayer game).
#include <cmath>
#include <vector>

#include "InputFixture.h"
#include "SoundSystemDouble.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelii/SeasonBlendController.h"
#include "playcore/TextSystem.h"
#include "playcore/WinLabel.h"

namespace inputtest {
namespace {

using orvelgameobjects::cl_OrvelTime;
using orvelii::cl_SeasonBlendController;
using C2 = cl_SeasonBlendController;
using sounddouble::cl_SoundSystemDouble;

class SeasonBlend : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    m_spSound = new cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSound, "\\SoundSystem"));
    SetClock(12 * 60);
    playcore::cl_TextSystem::GetInstance()->SetParser(new orvelgameobjects::cl_OrvelTextParser());
  }
  void TearDown() override {
    if (m_spBlend) m_spGame->DetachModule(C2::kModuleName);
    m_spBlend = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_spSound);
    m_spSound = nullptr;
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    InputFixture::TearDown();
  }
  // The blend attached as the state "Game" attaches it; its start fade-in run out unless asked.
  cl_SeasonBlendController& Blend(bool finishStart = true) {
    if (!m_spBlend) {
      m_spBlend = new cl_SeasonBlendController();
      m_spGame->AttachModule(C2::kModuleName, *m_spBlend);
      m_spGame->EnableModule(C2::kModuleName, 0);
      if (finishStart) Run(2.2f);
    }
    return *m_spBlend;
  }
  void SetClock(int minuteOfDay, int round = 6) {
    m_spWorld->SetClock(cl_OrvelTime(round, minuteOfDay / 60, minuteOfDay % 60));
  }
  void Frame(float step) {
    Blend().RenderFrame(0.0f, step);
    m_spGame->Deliver();
  }
  // Frames of 0.1 s for about `seconds`.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 10.0f)); ++i) Frame(0.1f);
  }
  int Bells() const {
    int count = 0;
    for (auto const& played : m_spSound->m_Played)
      count += played.find(C2::kBellSample) != std::string::npos ? 1 : 0;
    return count;
  }
  float Speed() const { return m_spGame->GetSimulationSpeed(); }
  // The options' speed two steps up: 4.
  void FastOptions() {
    Press("SPEED_UP");
    Press("SPEED_UP");
    ASSERT_EQ(Speed(), 4.0f);
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSound;
  cl_SmartPointer<cl_SeasonBlendController> m_spBlend;
};

TEST_F(SeasonBlend, TheBellRingsOnceAbove1425AndTheBlendStartsAbove1436) {
  FastOptions();
  Blend();
  struct st_Minute {
    int minute;
    int bells;
    int state;
  } const night[] = {
      {1400, 0, C2::EN_IDLE}, {1425, 0, C2::EN_IDLE}, {1426, 1, C2::EN_IDLE},
      {1430, 1, C2::EN_IDLE}, {1436, 1, C2::EN_IDLE}, {1437, 1, C2::EN_FADING_OUT},
  };
  for (st_Minute const& at : night) {
    SetClock(at.minute);
    Frame(0.1f);
    EXPECT_EQ(Bells(), at.bells) << at.minute;
    EXPECT_EQ(Blend().GetState(), at.state) << at.minute;
  }
  EXPECT_NE(m_spSound->m_Played.back().find(" 1 1 c2"), std::string::npos)
      << m_spSound->m_Played.back();
  // Normal speed while the blend runs.
  EXPECT_EQ(Speed(), 1.0f);
}

TEST_F(SeasonBlend, ADayTurnedBackwardsByMoreThan1380MinutesStartsTheBlendAtOnce) {
  struct st_Jump {
    int from, to;
    bool blends;
  } const jumps[] = {{1390, 10, false}, {1391, 10, true}, {700, 0, false}};
  for (st_Jump const& jump : jumps) {
    m_spBlend = nullptr;
    m_spGame->DetachModule(C2::kModuleName);
    SetClock(jump.from);
    Blend();
    SetClock(jump.to);
    Frame(0.1f);
    EXPECT_EQ(Blend().GetState() == C2::EN_FADING_OUT, jump.blends) << jump.from << "->" << jump.to;
    EXPECT_EQ(Blend().HasBellRung(), jump.blends) << jump.from << "->" << jump.to;
  }
}

TEST_F(SeasonBlend, APromptNightFadesOutHoldsShowsTheSeasonAndFadesInInAboutFiveAndAHalfSeconds) {
  FastOptions();
  SetClock(1437, 6);
  Blend();
  float elapsed = 0.0f;
  std::vector<int> seen;
  bool labelShown = false;
  kernel::cl_UnicodeString season;
  while (elapsed < 10.0f) {
    // The clock passes midnight promptly, early in the black hold.
    if (elapsed >= 2.1f) SetClock(1, 7);
    int const before = Blend().GetState();
    float const timer = Blend().GetTimer();
    Frame(0.1f);
    elapsed += 0.1f;
    if (seen.empty() || seen.back() != Blend().GetState()) seen.push_back(Blend().GetState());
    if (before == C2::EN_FADING_OUT) {
      EXPECT_NEAR(Blend().GetOverlayAlpha(), 1.0f - timer / 3.0f, 1e-5f);
    } else if (before == C2::EN_BLACK) {
      EXPECT_EQ(Blend().GetOverlayAlpha(), 1.0f);
    } else if (before == C2::EN_FADING_IN && Blend().GetState() == C2::EN_FADING_IN) {
      EXPECT_NEAR(Blend().GetOverlayAlpha(), timer / 1.0f, 1e-5f);
    }
    if (Blend().GetState() == C2::EN_TEXT && Blend().GetSeasonLabel()->IsOwnVisible()) {
      labelShown = true;
      season = Blend().GetSeasonLabel()->GetText();
    }
    if (Blend().GetState() == C2::EN_IDLE) break;
  }
  std::vector<int> const passes = {C2::EN_FADING_OUT, C2::EN_BLACK, C2::EN_TEXT, C2::EN_FADING_IN,
                                   C2::EN_IDLE};
  EXPECT_EQ(seen, passes);
  EXPECT_NEAR(elapsed, 2.0f + 0.5f + 2.0f + 1.0f, 0.35f);
  EXPECT_TRUE(labelShown);
  // The new round's season and year through the date text.
  std::string const shown =
      kernel::cl_String(season).GetBuffer() ? kernel::cl_String(season).GetBuffer() : "";
  cl_OrvelTime const newDay(7, 0, 1);
  EXPECT_NE(shown.find(std::to_string(m_spWorld->Year(newDay))), std::string::npos) << shown;
  EXPECT_EQ(shown.find("%1j"), std::string::npos) << shown;
  EXPECT_FALSE(Blend().GetSeasonLabel()->IsOwnVisible());
  EXPECT_EQ(Blend().GetOverlayAlpha(), 0.0f);
  EXPECT_TRUE(Blend().IsOverlayHidden());
  EXPECT_FALSE(Blend().HasBellRung());
  // The options' speed is back.
  EXPECT_EQ(Speed(), 4.0f);
}

// The round's season and year, whichever minute of the round the clock shows when the label is
// made: after the clock passed midnight, or in a paused game still before it.
TEST_F(SeasonBlend, TheLabelNamesTheSeasonAndYearOfTheWorldsRound) {
  struct st_Night {
    orvelgameobjects::en_Season start;
    cl_OrvelTime shownAt;  // the clock when the label is made
    bool paused;           // else the clock passed midnight from the round before
    char const* label;
  } const nights[] = {
      {orvelgameobjects::EN_SEASON_SPRING, {0, 23, 58}, true, "Spring 1400"},
      {orvelgameobjects::EN_SEASON_SPRING, {1, 0, 1}, false, "Summer 1404"},
      {orvelgameobjects::EN_SEASON_SPRING, {3, 0, 3}, false, "Winter 1412"},
      {orvelgameobjects::EN_SEASON_SPRING, {4, 0, 1}, false, "Spring 1416"},
      {orvelgameobjects::EN_SEASON_SPRING, {6, 23, 59}, true, "Autumn 1424"},
      {orvelgameobjects::EN_SEASON_AUTUMN, {2, 0, 2}, false, "Spring 1408"},
  };
  for (st_Night const& night : nights) {
    m_spBlend = nullptr;
    m_spGame->DetachModule(C2::kModuleName);
    m_spWorld->SetTime(night.start, 1400, 12, 0);
    m_spWorld->SetYearsPerRound(4);
    m_spWorld->SetClock(night.paused ? night.shownAt
                                     : cl_OrvelTime(night.shownAt.Round() - 1, 23, 57));
    // The start's fade-in, then the night's fade-out into the black hold.
    Blend();
    Run(2.6f);
    ASSERT_EQ(Blend().GetState(), C2::EN_BLACK) << night.label;
    if (!night.paused) m_spWorld->SetClock(night.shownAt);
    for (int i = 0; i < 40 && Blend().GetState() == C2::EN_BLACK; ++i)
      Frame(night.paused ? 0.0f : 0.1f);
    ASSERT_EQ(Blend().GetState(), C2::EN_TEXT) << night.label;
    // Without a text table here the date text is its label's own words.
    EXPECT_EQ(kernel::cl_String(Blend().GetSeasonLabel()->GetText()).GetBuffer(),
              "Date: " + std::string(night.label));
  }
}

TEST_F(SeasonBlend, TheScreenStaysBlackUntilMidnightOrAStillFrame) {
  SetClock(1437);
  Blend();
  Run(5.0f);
  EXPECT_EQ(Blend().GetState(), C2::EN_BLACK);
  EXPECT_FALSE(Blend().IsOverlayHidden());
  // A paused game's frame goes on without the clock.
  Frame(0.0f);
  EXPECT_EQ(Blend().GetState(), C2::EN_TEXT);
}

TEST_F(SeasonBlend, FrameStepsAreHeldBetween001And02AndAStillFrameCounts005) {
  struct st_Step {
    float step, counted;
  } const steps[] = {{0.5f, 0.2f},   {0.2f, 0.2f},    {0.1f, 0.1f},
                     {0.01f, 0.01f}, {0.009f, 0.05f}, {0.0f, 0.05f}};
  Blend();
  for (st_Step const& step : steps) {
    Blend().StartBlend(10.0f);
    Frame(step.step);
    EXPECT_NEAR(Blend().GetTimer(), 10.0f - step.counted, 1e-5f) << step.step;
  }
}

TEST_F(SeasonBlend, WithoutShowSeasonsNoBellOrBlendButTheStartStillFadesIn) {
  m_spGame->SetSettingInt("GFX", "ShowSeasons", 0);
  Blend(false);
  EXPECT_EQ(Blend().GetState(), C2::EN_FADING_IN_ONLY);
  EXPECT_FLOAT_EQ(Blend().GetTimer(), 2.0f);
  Frame(0.1f);
  EXPECT_NEAR(Blend().GetOverlayAlpha(), 1.0f, 1e-5f);
  Run(2.0f);
  EXPECT_EQ(Blend().GetState(), C2::EN_IDLE);
  EXPECT_TRUE(Blend().IsOverlayHidden());
  for (int minute : {1430, 1437, 1439, 0}) {
    SetClock(minute);
    Frame(0.1f);
    EXPECT_EQ(Blend().GetState(), C2::EN_IDLE) << minute;
  }
  EXPECT_EQ(Bells(), 0);
}

TEST_F(SeasonBlend, StartBlendZeroEndsTheBlendAtTheNextFrameWithTheSpeedLeftNormal) {
  FastOptions();
  SetClock(1437);
  Blend();
  Run(3.0f);
  ASSERT_EQ(Blend().GetState(), C2::EN_BLACK);
  bool const labelShown = Blend().GetSeasonLabel()->IsOwnVisible();
  Blend().StartBlend(0.0f);
  Frame(0.1f);
  EXPECT_EQ(Blend().GetState(), C2::EN_IDLE);
  EXPECT_EQ(Blend().GetOverlayAlpha(), 0.0f);
  EXPECT_TRUE(Blend().IsOverlayHidden());
  EXPECT_EQ(Blend().GetSeasonLabel()->IsOwnVisible(), labelShown);
  EXPECT_EQ(Speed(), 1.0f);
}

TEST_F(SeasonBlend, InAMultiplayerGameTheBlendLeavesTheGameSpeedAlone) {
  FastOptions();
  m_spGame->SetValueInt("_Multiplayer", 1);
  SetClock(1437);
  Blend();
  Run(2.4f);
  EXPECT_EQ(Blend().GetState(), C2::EN_BLACK);
  EXPECT_EQ(Speed(), 4.0f);
  SetClock(1);
  Run(4.0f);
  EXPECT_EQ(Blend().GetState(), C2::EN_IDLE);
  EXPECT_EQ(Speed(), 4.0f);
}

}  // namespace
}  // namespace inputtest
