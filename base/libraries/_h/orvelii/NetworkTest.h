// A quick check of the online lobby: initialised, the module creates an account with the lobby
// the network library registers. The account's name and password come from the environment
// (ORVELII_TEST_ACCOUNT, ORVELII_TEST_PASSWORD), never from the program and never into a log.
// Attached by class name by whatever test needs it; the game owns it.
#pragma once

#include "playcore/GameModule.h"

namespace yarvo::orvelii {

class cl_NetworkTest : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kLobbyClass = "cl_QuazalLobby";
  static constexpr char const* kAccountVariable = "ORVELII_TEST_ACCOUNT";
  static constexpr char const* kPasswordVariable = "ORVELII_TEST_PASSWORD";

  cl_NetworkTest() = default;
  ~cl_NetworkTest() override;
  char const* NameOfClass() const override { return "cl_NetworkTest"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Creates the test account once; true also without a lobby or an account (nothing done then).
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;

 private:
  bool m_Initialised = false;
};

}  // namespace yarvo::orvelii
