// The script functions of dialogue lines, news, quick, system and measure messages, overhead
// symbols, icons, highlights and building flags, on the sample campaign's world with the HUD
// double recording what this peer shows.
#include <gtest/gtest.h>

#include <string>

#include "HudDouble.h"
#include "SampleScriptFixture.h"
#include "playcore/Measure.h"

namespace messagescriptfunctionstest {
namespace {

using namespace samplescript;
using yarvo::orvelgameobjects::cl_HUDGameEvent;

class MessageScriptFunctions : public SampleScriptTest {
 protected:
  void StartWithHud() {
    ASSERT_TRUE(StartSample());
    m_spHud = huddouble::cl_HudDouble::Attach(*m_pGame);
  }
  void TearDown() override {
    if (m_pGame && m_spHud) m_pGame->DetachModule("Hud");
    m_spHud = nullptr;
    SampleScriptTest::TearDown();
  }
  // The events of the type kept by the HUD; for overhead symbols only those of `mode`.
  int Count(cl_HUDGameEvent::en_Type type, int mode = -1) const {
    int count = 0;
    for (auto const& event : m_spHud->m_Events) {
      if (event->m_Type != type) continue;
      if (mode >= 0 && event->GetValueInt("Mode") != mode) continue;
      ++count;
    }
    return count;
  }
  // Runs Lua for a run context of `object` with the sample's aliases and `measure`.
  void RunFor(yarvo::kernel::cl_Serializeable* object, yarvo::playcore::cl_Measure* measure,
              std::string const& code) {
    m_spContext = new yarvo::playcore::cl_ScriptRunContext(object, m_spHolder, measure);
    RunLua(code);
  }

  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
};

TEST_F(MessageScriptFunctions, MessagesSymbolsAndIconsReachOnlyThisPeersPlayer) {
  StartWithHud();
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Messages.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  std::string const refused = Refusals({"no alias object", "ObjectSetHighlight"});
  EXPECT_NE(refused.find("CMsgSay: too few arguments"), std::string::npos) << refused;
  EXPECT_NE(refused.find("CMsgSay: the object of the alias Gone has left the world"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("MsgQuick: no alias object with the name all found"), std::string::npos)
      << refused;
  EXPECT_NE(refused.find("CMsgNews: too few arguments (4 given, 5 expected)"), std::string::npos)
      << refused;

  // Quick messages to everyone and to the player; the computer's sim is not this peer's news.
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE), 2);
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE), 1);
  // Shown: the player's symbol and the forced one. Only the first was for a fixed time, so the
  // script's list removed one; then every symbol of the sim went.
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL, 0), 2);
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL, 1), 1);
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL, 2), 1);
  EXPECT_EQ(std::string(m_pSim->GetMeasureIcon().GetBuffer()), "42");
  EXPECT_EQ(std::string(m_pBuilding->GetStateIcon().GetBuffer()), "Fire");

  // Icons and highlights are the world's: refused outside the simulation step.
  m_Log.Clear();
  RunLua("ObjectClearMeasureIcon('Sim') lit = ObjectSetHighlight('Building', false)", false);
  EXPECT_EQ(LuaText("lit"), "false");
  EXPECT_EQ(std::string(m_pSim->GetMeasureIcon().GetBuffer()), "42");
  EXPECT_NE(Refusals().find("ObjectClearMeasureIcon: changes the world outside"),
            std::string::npos);
  RunLua("ObjectClearMeasureIcon('Sim') ObjectClearStateIcon('Building')");
  EXPECT_EQ(
      std::string(m_pSim->GetMeasureIcon().GetBuffer() ? m_pSim->GetMeasureIcon().GetBuffer() : ""),
      "");
}

TEST_F(MessageScriptFunctions, WaitingMessagesRegisterTheirWaitOnEveryPeer) {
  StartWithHud();
  // This peer plays the other dynasty: the sample's player is another human player.
  int const local = m_pWorld->GetLocalPlayerDynastyId();
  m_pWorld->SetLocalPlayerDynastyId(m_pOther->GetDynastyId());
  cl_SmartPointer<yarvo::playcore::cl_Measure> news = new yarvo::playcore::cl_Measure();
  RunFor(m_pSim, news, "shown = CMsgNews('Sim', 0, '', true, 'default', -1, '@L_HEAD', '@L_BODY')");
  EXPECT_EQ(LuaText("shown"), "true");
  EXPECT_TRUE(news->IsWaitingForSelection());
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_NEWS), 0);
  m_pWorld->SetLocalPlayerDynastyId(local);

  // A dialogue line that waits: the measure waits, the speaker ends with the measure.
  cl_SmartPointer<yarvo::playcore::cl_Measure> talk = new yarvo::playcore::cl_Measure();
  RunFor(m_pSim, talk,
         "said, index, fade = CMsgSay(0, 'Other', 0, '', true, '@L_HELLO') "
         "kind = LuaType(index) .. LuaType(fade)");
  EXPECT_EQ(LuaText("kind"), "numbernumber");
  EXPECT_TRUE(talk->IsWaitingForSelection());

  // From an object that is no measure object, a waiting message is refused and nothing waits.
  m_Log.Clear();
  RunFor(m_pWorld, nullptr,
         "news = CMsgNews('All', 0, '', true, 'default') "
         "said, index, fade = CMsgSay(0, 'Sim', 0, '', true, '@L_HELLO')");
  EXPECT_EQ(LuaText("news"), "false");
  EXPECT_EQ(LuaText("said"), "false");
  EXPECT_EQ(LuaText("index .. '/' .. fade"), "-1/0");
  std::string const lines = Refusals({"CMsgNews:", "CMsgSay:"});
  EXPECT_NE(lines.find("CMsgNews: waits for an answer without a measure object"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("CMsgSay: needs a measure object"), std::string::npos) << lines;
  // Nor may a waiting news register its wait outside the simulation step.
  cl_SmartPointer<yarvo::playcore::cl_Measure> outside = new yarvo::playcore::cl_Measure();
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pSim, m_spHolder, outside);
  RunLua("late = CMsgNews('All', 0, '', true, 'default')", false);
  EXPECT_EQ(LuaText("late"), "false");
  EXPECT_FALSE(outside->IsWaitingForSelection());
}

TEST_F(MessageScriptFunctions, NewsToATownGoesToThePlayersMemberLivingThere) {
  StartWithHud();
  auto* town = yarvo::DynamicCast<cl_Settlement>(m_spHolder->GetAlias("Settlement"));
  ASSERT_NE(town, nullptr);
  // Nobody of the player's lives there: the town is nobody's, so no news on this peer.
  m_pSim->SetSettlement(nullptr);
  RunLua("far = CMsgNews('Settlement', 0, '', false, 'default', 2, '@L_HEAD', '@L_BODY')");
  EXPECT_EQ(LuaText("far"), "true");
  EXPECT_EQ(Count(cl_HUDGameEvent::EN_TYPE_NEWS), 0);
  m_pSim->SetSettlement(town);
  RunLua("near = CMsgNews('Settlement', 0, '', false, 'default', 2, '@L_HEAD', '@L_BODY')");
  EXPECT_EQ(LuaText("near"), "true");
  ASSERT_EQ(Count(cl_HUDGameEvent::EN_TYPE_NEWS), 1);
  EXPECT_EQ(std::string(m_spHud->LastNews()->m_String1.GetBuffer()), "default");
}

}  // namespace
}  // namespace messagescriptfunctionstest
