#include "GameFixture.h"

namespace gametest {

YARVO_IMPLEMENT_CLASS(cl_RecordingModule, cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_TestGame, i_Game, 0)

namespace {

yarvo::cl_Root* MakeRecordingModule() { return new cl_RecordingModule(); }

// The modules the game attaches whose classes other libraries bring; "cl_SoundAndMusicCtrl" is
// left out, so the game meets an unknown class.
#define RECORDING_MODULE(name) \
  yarvo::st_ObjectCreateStruct g_##name(#name, &MakeRecordingModule, &cl_GameModule::m_cs, 0);
RECORDING_MODULE(cl_OrvelSpeechCtrl)
#undef RECORDING_MODULE

}  // namespace

cl_TestGame::cl_TestGame() : i_Game(true) {
  m_WantOwnMainWindow = true;
  if (g_Hooks.m_Construct) g_Hooks.m_Construct(*this);
}

cl_TestGame::~cl_TestGame() = default;

bool cl_TestGame::InitGameSpecific() {
  if (g_Hooks.m_Started) g_Hooks.m_Started(*this);
  return true;
}

bool cl_TestGame::ExitGameSpecific() {
  if (g_Hooks.m_Ending) g_Hooks.m_Ending(*this);
  return true;
}

bool cl_TestGame::RunLoop() {
  if (g_Hooks.m_Turn) g_Hooks.m_Turn(*this, m_Turns);
  ++m_Turns;
  // A test that forgets to end its game still ends.
  if (m_Turns > g_Hooks.m_MaxTurns) SendCustomMessage("Game", "quit");
  return i_Game::RunLoop();
}

bool cl_TestGame::InitInterface3D() {
  bool result = i_Game::InitInterface3D();
  if (g_Hooks.m_After3D) g_Hooks.m_After3D(*this, result);
  return result;
}

}  // namespace gametest
