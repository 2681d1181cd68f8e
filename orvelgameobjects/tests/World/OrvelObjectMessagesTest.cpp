// What a game object tells the player through the HUD: when a measure it must wait for is free
// again.
#include <fstream>
#include <sstream>
#include <string>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/TextSystem.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;

// Uses the real measure table and fixed IDs, since both show up in the expected messages: dynasty
// 4 is the local player, object 10 belongs to it, and object 11 is the target.
class RepeatMessageTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    std::ifstream file(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/Measures.sql");
    std::stringstream sql;
    sql << file.rdbuf();
    MakeDatabase(sql.str());
    // Dropped after the new database is in place, so that measure names come from it and not from
    // an earlier test.
    playcore::cl_MeasureSimObject::ClearMeasureLookup();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
    m_Player = Enter<cl_Dynasty>(new cl_Dynasty(), 4);  // 1 and 2 are the world's own children
    m_spWorld->SetLocalPlayerDynastyId(4);
    m_Mine = Enter<cl_OrvelObject>(new cl_OrvelObject(), 10);
    m_Mine->Init(m_spWorld, nullptr);
    m_Mine->SetDynasty(m_Player);
    m_Target = Enter<cl_OrvelObject>(new cl_OrvelObject(), 11);
    m_Hud = cl_HudDouble::Attach(*m_spGame);
    m_spWorld->SetClock(cl_OrvelTime(0, 16, 40));  // minute 1000
  }
  void TearDown() override {
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_Hud = nullptr;
    playcore::cl_MeasureSimObject::ClearMeasureLookup();
    OrvelWorldFixture::TearDown();
  }
  // The label and arguments of the last message the HUD got.
  std::string Last() {
    auto* text = m_Hud->Last()
                     ? DynamicCast<playcore::i_TextObject>(m_Hud->Last()->m_spObject.Get())
                     : nullptr;
    // No event, an event without a text object and an event of another type all read as "(none)",
    // so a wrong kind of message cannot pass for the expected one.
    if (!text || m_Hud->Last()->m_Type != cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE) return "(none)";
    std::string out;
    // Integers are tried before strings, and each argument written is followed by a space, hence
    // the trailing space in the expected texts. An argument of neither kind is skipped.
    for (services::cl_Variant const& argument : text->GetParams()) {
      int number = 0;
      kernel::cl_String word;
      if (argument.GetInt32(number)) {
        out += std::to_string(number) + " ";
      } else if (argument.GetString(word)) {
        out += std::string(word.GetBuffer() ? word.GetBuffer() : "") + " ";
      }
    }
    return out;
  }

  cl_Dynasty* m_Player = nullptr;
  cl_OrvelObject* m_Mine = nullptr;
  cl_OrvelObject* m_Target = nullptr;
  cl_SmartPointer<cl_HudDouble> m_Hud;
};

// The time told is now plus the wait, rounded down to five minutes: 1000 + 7 = 1007 and 1000 + 9 =
// 1009 both give 1005, and 1000 + 12 = 1012 gives 1010. The returned wait stays exact.
TEST_F(RepeatMessageTest, ThePlayerIsToldWhenTheWaitEndsToTheFiveMinutes) {
  ASSERT_EQ(m_spWorld->GetTime().GetTotal(), 1000);
  int total = 0;
  // "Pray" (12) has a description, "Walk" (13) none.
  m_Mine->SetRepeatTimer("_MRT_12", 7);
  EXPECT_EQ(m_Mine->GetMeasureRepeat(12, total, nullptr, true), 7);
  EXPECT_EQ(Last(), "1005 @L_MEASURE_Pray_NAME_+0 ");
  m_Mine->SetRepeatTimer("_MRT_13", 9);
  EXPECT_EQ(m_Mine->GetMeasureRepeat(13, total, nullptr, true), 9);
  EXPECT_EQ(Last(), "1005 ");
  m_Mine->SetRepeatTimer("_MRT_13_11", 12);
  // With the measure's own timer at 0, the timer for target 11 decides. The wait becomes 12, and
  // the target's ID follows the time in the message.
  m_Mine->SetRepeatTimer("_MRT_13", 0);
  EXPECT_EQ(m_Mine->GetMeasureRepeat(13, total, m_Target, true), 12);
  EXPECT_EQ(Last(), "1010 11 ");
  // The last argument switches the message on. With false the same wait comes back and the HUD's
  // event count must not move.
  size_t const shown = m_Hud->m_Events.size();
  EXPECT_EQ(m_Mine->GetMeasureRepeat(13, total, m_Target, false), 12);
  EXPECT_EQ(m_Hud->m_Events.size(), shown);
}

}  // namespace
}  // namespace worldtest
