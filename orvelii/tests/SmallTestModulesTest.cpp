// The lobby check and the module that swallows the mouse buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelii/NetworkTest.h"
#include "orvelii/RizarediController.h"
#include "services/Log.h"
#include "services/Network.h"

namespace smalltestmodules {
namespace {

using namespace yarvo;
using orvelii::cl_NetworkTest;
using orvelii::cl_RizarediController;

struct st_Account {
  std::string m_Name;
  std::string m_Password;
};
std::vector<st_Account> g_Accounts;

// A lobby that notes the accounts it is asked to create.
class cl_ProbeLobby : public services::i_Lobby {
  YARVO_DECLARE_CLASS()

 public:
  bool CreateAccount(char const* name, char const* password, kernel::cl_PropertyHolder*) override {
    // Both strings are copied, so an entry outlives the caller's buffers; neither pointer may be
    // null.
    g_Accounts.push_back({name, password});
    // The request is noted and still reported as failed, so the test also shows that Init returns
    // true when no account was created.
    return false;
  }
  bool Login(char const*, char const*) override { return false; }
  bool Logout() override { return false; }
  char const* GetUserName() override { return ""; }
  cl_SmartPointer<services::i_LobbySession> CreateSession(kernel::cl_PropertyHolder*,
                                                          kernel::cl_PropertyHolder*) override {
    return nullptr;
  }
  bool QuerySessions(kernel::cl_PropertyHolder*,
                     std::vector<cl_SmartPointer<services::i_LobbySession>>&, bool) override {
    return false;
  }
  bool JoinSession(kernel::cl_PropertyHolder*, services::i_LobbySession*) override { return false; }
  bool SendNetMessage(services::cl_MemStream&, int) override { return false; }
  char const* GetLastError() override { return ""; }
  std::vector<services::st_ChatMessage>& GetChatMessages() override { return m_Chat; }
  void ClearChatMessages() override {}
  void JoinMessageChannel(kernel::cl_PropertyHolder*) override {}
  void LeaveMessageChannel() override {}
  bool GetChannelPlayers(std::vector<kernel::cl_String>&) override { return false; }

 private:
  // Stays empty; it exists because GetChatMessages must return a reference to something that
  // outlives the call.
  std::vector<services::st_ChatMessage> m_Chat;
};
YARVO_IMPLEMENT_CLASS(cl_ProbeLobby, services::i_Lobby, 0)

cl_Root* MakeProbeLobby() { return new cl_ProbeLobby(); }

class SmallTestModules : public moduletest::ModuleFixture {
 protected:
  // The environment belongs to the whole process, so the variables are removed even after a skip
  // or a failed assertion; a leftover account would break the case that expects none.
  void TearDown() override {
    unsetenv(cl_NetworkTest::kAccountVariable);
    unsetenv(cl_NetworkTest::kPasswordVariable);
    ModuleFixture::TearDown();
  }
  // Counts records, not occurrences: a record that holds the part twice adds one.
  int Lines(char const* part) const {
    int count = 0;
    for (auto const& record : m_Log.GetRecords())
      count += record.m_Text.find(part) != std::string::npos ? 1 : 0;
    return count;
  }
  services::cl_LogCapture m_Log;
};

TEST_F(SmallTestModules, TheLobbyCheckCreatesTheEnvironmentsAccountOnceAndLogsNoSecret) {
  if (cl_ClassRegistrar::IsRegistered(cl_NetworkTest::kLobbyClass))
    GTEST_SKIP() << "the network library registers its lobby now: this stand-in gives way";
  g_Accounts.clear();
  // No account given: one line, nothing else.
  {
    cl_SmartPointer<cl_NetworkTest> check = new cl_NetworkTest();
    EXPECT_TRUE(check->Init(m_spGame));
    EXPECT_EQ(Lines("cl_NetworkTest"), 1);
    EXPECT_TRUE(moduletest::Logged(m_Log, cl_NetworkTest::kAccountVariable));
  }
  setenv(cl_NetworkTest::kAccountVariable, "tester", 1);
  setenv(cl_NetworkTest::kPasswordVariable, "s3cret-Pass", 1);
  // Drops the line logged by the case without an account, which would spoil the zero count below.
  m_Log.Clear();
  // No lobby yet: it initialises and does nothing, silently.
  {
    cl_SmartPointer<cl_NetworkTest> check = new cl_NetworkTest();
    EXPECT_TRUE(check->Init(m_spGame));
    EXPECT_EQ(Lines("cl_NetworkTest") + Lines("lobby"), 0);
    EXPECT_TRUE(check->Exit());
    // Exit succeeds once per successful Init.
    EXPECT_FALSE(check->Exit());
  }
  // The lobby the network library will register under its class name.
  static st_ObjectCreateStruct lobbyClass(cl_NetworkTest::kLobbyClass, &MakeProbeLobby,
                                          &cl_ProbeLobby::m_cs, 0);
  // The descriptor is static, so it stays valid after the test returns with its registration still
  // in place.
  if (!cl_ClassRegistrar::IsRegistered(cl_NetworkTest::kLobbyClass)) lobbyClass.Register();
  cl_SmartPointer<cl_NetworkTest> check = new cl_NetworkTest();
  EXPECT_TRUE(check->Init(m_spGame));
  EXPECT_FALSE(check->Init(m_spGame));
  // The refused second Init must not send another request. This is an assertion because the next
  // lines index the first entry.
  ASSERT_EQ(g_Accounts.size(), 1u);
  EXPECT_EQ(g_Accounts[0].m_Name, "tester");
  EXPECT_EQ(g_Accounts[0].m_Password, "s3cret-Pass");
  for (auto const& record : m_Log.GetRecords())
    EXPECT_EQ(record.m_Text.find("s3cret-Pass"), std::string::npos) << record.m_Text;
}

// Counts what reaches its input handler.
class cl_CountingRizaredi : public cl_RizarediController {
 public:
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override {
    ++m_Inputs;
    return cl_RizarediController::InputEvent(event);
  }
  int m_Inputs = 0;
};

TEST_F(SmallTestModules, TheButtonSwallowerNeverEnablesAndConsumesOnlyMouseButtons) {
  cl_SmartPointer<cl_CountingRizaredi> module = new cl_CountingRizaredi();
  m_spGame->AttachModule("Rizaredi", *module);
  EXPECT_FALSE(module->Init(m_spGame));
  EXPECT_FALSE(m_spGame->EnableModule("Rizaredi", 0));
  EXPECT_FALSE(module->IsEnabled());
  cl_SmartPointer<playcore::cl_InputEvent> press =
      new playcore::cl_InputEvent(nullptr, "MOUSE_LB", 1.0f, shellkit::EN_DEVICE_BUTTONPRESSED);
  m_spGame->DispatchEvent(*press);
  cl_SmartPointer<playcore::cl_RenderFrameEvent> frame = new playcore::cl_RenderFrameEvent();
  m_spGame->DispatchEvent(*frame);
  m_spGame->Deliver();
  // Read before the direct calls below, which raise the count too. Zero means that neither
  // dispatch nor Deliver brought the press to the module that failed to enable.
  EXPECT_EQ(module->m_Inputs, 0);
  EXPECT_FALSE(module->Disable());
  EXPECT_EQ(module->RenderFrame(0.0f, 0.1f), playcore::EVENT_NOT_HANDLED);

  struct st_Case {
    char const* m_Name;
    shellkit::EN_DEVICE_EVENTTYPE m_Type;
    playcore::EventReturnType m_Result;
  };
  // Name and event type must both match: MOUSE_LB is consumed as a press or release but passes as
  // a movement, and the lower-case name passes because case counts.
  st_Case const cases[] = {
      {"MOUSE_LB", shellkit::EN_DEVICE_BUTTONPRESSED, playcore::EVENT_CONSUMED},
      {"MOUSE_LB", shellkit::EN_DEVICE_BUTTONRELEASED, playcore::EVENT_CONSUMED},
      {"MOUSE_RB", shellkit::EN_DEVICE_BUTTONPRESSED, playcore::EVENT_CONSUMED},
      {"MOUSE_RB", shellkit::EN_DEVICE_BUTTONRELEASED, playcore::EVENT_CONSUMED},
      {"MOUSE_LB", shellkit::EN_DEVICE_MOVEMENT, playcore::EVENT_NOT_HANDLED},
      {"MOUSE_MB", shellkit::EN_DEVICE_BUTTONPRESSED, playcore::EVENT_NOT_HANDLED},
      {"mouse_lb", shellkit::EN_DEVICE_BUTTONPRESSED, playcore::EVENT_NOT_HANDLED},
      {"", shellkit::EN_DEVICE_BUTTONPRESSED, playcore::EVENT_NOT_HANDLED},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(nullptr, c.m_Name, 1.0f, c.m_Type);
    EXPECT_EQ(module->InputEvent(event), c.m_Result) << c.m_Name << " " << c.m_Type;
  }
  // The counting override hands the null on, so the module's own handler has to cope with it.
  EXPECT_EQ(module->InputEvent(nullptr), playcore::EVENT_NOT_HANDLED);
  m_spGame->DetachModule("Rizaredi");
  // Init never succeeded, so there is nothing to exit.
  EXPECT_FALSE(module->Exit());
}

}  // namespace
}  // namespace smalltestmodules
