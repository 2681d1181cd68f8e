// The input controller's key commands on a world of its own: the table, the matching of presses
// under the held modifier keys, the HUD toggle, the debug commands with cheats off and on in a
// single-player game, and the checks a remote key command passes before it runs.
#include <string>

#include "HudDouble.h"
#include "InputFixture.h"

namespace inputtest {
namespace {

// Adds nothing to InputFixture; it only gives these tests a suite name of their own. Each test
// starts with no input controller: the first call of Input(), directly or through Press, Release,
// PressWith or IndexOf, creates and attaches it. A setting the controller should find from its
// start therefore has to be made before that call.
class KeyCommands : public InputFixture {};

// One expected entry, flat enough for a constant table. It has no field for the handler, so the
// table test can only check that a handler is there.
struct st_Row {
  // The modifier bits that must be held, joined with |; 0 means none. The key table groups its
  // entries by this value.
  int m_Mask;
  char const* m_Description;
  char const* m_Name;
  // -1 where the entry has no key and is reached by its mapped name alone. The camera and free
  // path rows have both a name and a key.
  int m_Key;
  // 1 for an entry that matches only while cheats are enabled, 0 for one that is open to everyone.
  int m_Cheat;
  // The number that tells apart entries of one kind: speed-up has 1 and speed-down -1. Selections
  // count from 0 to 7 and camera positions from 10 to 20, so the two ranges do not meet.
  int m_Parameter;
};

// Every entry in the order of adding; the arrays of the masks keep it.
st_Row const kTable[] = {
    {0, "Show/Hide Hud", "TOGGLE_HUD", -1, 0, 0},
    {0, "pause/unpause", "TOGGLE_PAUSE", -1, 0, 0},
    {0, "pseudopause/unpause", "TOGGLE_PSEUDOPAUSE", -1, 0, 0},
    {0, "speed-up", "SPEED_UP", -1, 0, 1},
    {0, "speed-down", "SPEED_DOWN", -1, 0, -1},
    {0, "speed-up2", "SPEED_UP2", -1, 0, 1},
    {0, "speed-down2", "SPEED_DOWN2", -1, 0, -1},
    {0, "speed-normal", "SPEED_NORMAL", -1, 0, 0},
    {0, "Toggle Map", "MAP_TOGGLE", -1, 0, 0},
    {0, "Toggle Character", "MENU_TOGGLE_CHARACTER", -1, 0, 0},
    {0, "Toggle Finance", "MENU_TOGGLE_FINANCE", -1, 0, 0},
    {0, "Toggle Books", "MENU_TOGGLE_BOOKS", -1, 0, 0},
    {0, "Toggle Politics", "MENU_TOGGLE_POLITICS", -1, 0, 0},
    {0, "Toggle Buildings", "MENU_TOGGLE_BUILDING", -1, 0, 0},
    {0, "QuickSave", "QUICKSAVE", -1, 0, 0},
    {0, "QuickLoad", "QUICKLOAD", -1, 0, 0},
    {0, "recall selection 1", "", C::DEVICEINPUT_KEYBOARD_1, 0, 0},
    {kCtrl, "store selection 1", "", C::DEVICEINPUT_KEYBOARD_1, 0, 0},
    {0, "recall selection 2", "", C::DEVICEINPUT_KEYBOARD_2, 0, 1},
    {kCtrl, "store selection 2", "", C::DEVICEINPUT_KEYBOARD_2, 0, 1},
    {0, "recall selection 3", "", C::DEVICEINPUT_KEYBOARD_3, 0, 2},
    {kCtrl, "store selection 3", "", C::DEVICEINPUT_KEYBOARD_3, 0, 2},
    {0, "recall selection 4", "", C::DEVICEINPUT_KEYBOARD_4, 0, 3},
    {kCtrl, "store selection 4", "", C::DEVICEINPUT_KEYBOARD_4, 0, 3},
    {0, "recall selection 5", "", C::DEVICEINPUT_KEYBOARD_5, 0, 4},
    {kCtrl, "store selection 5", "", C::DEVICEINPUT_KEYBOARD_5, 0, 4},
    {0, "recall selection 6", "", C::DEVICEINPUT_KEYBOARD_6, 0, 5},
    {kCtrl, "store selection 6", "", C::DEVICEINPUT_KEYBOARD_6, 0, 5},
    {0, "recall selection 7", "", C::DEVICEINPUT_KEYBOARD_7, 0, 6},
    {kCtrl, "store selection 7", "", C::DEVICEINPUT_KEYBOARD_7, 0, 6},
    {0, "recall selection 8", "", C::DEVICEINPUT_KEYBOARD_8, 0, 7},
    {kCtrl, "store selection 8", "", C::DEVICEINPUT_KEYBOARD_8, 0, 7},
    {0, "recall camera pos 1", "", C::DEVICEINPUT_KEYBOARD_F1, 0, 10},
    {kCtrl, "store camera pos 1", "", C::DEVICEINPUT_KEYBOARD_F1, 0, 10},
    {0, "recall camera pos 2", "", C::DEVICEINPUT_KEYBOARD_F2, 0, 11},
    {kCtrl, "store camera pos 2", "", C::DEVICEINPUT_KEYBOARD_F2, 0, 11},
    {0, "recall camera pos 3", "", C::DEVICEINPUT_KEYBOARD_F3, 0, 12},
    {kCtrl, "store camera pos 3", "", C::DEVICEINPUT_KEYBOARD_F3, 0, 12},
    {0, "recall camera pos 4", "", C::DEVICEINPUT_KEYBOARD_F4, 0, 13},
    {kCtrl, "store camera pos 4", "", C::DEVICEINPUT_KEYBOARD_F4, 0, 13},
    {0, "recall camera pos 5", "", C::DEVICEINPUT_KEYBOARD_F5, 0, 14},
    {kCtrl, "store camera pos 5", "", C::DEVICEINPUT_KEYBOARD_F5, 0, 14},
    {0, "recall camera pos 6", "", C::DEVICEINPUT_KEYBOARD_F6, 0, 15},
    {kCtrl, "store camera pos 6", "", C::DEVICEINPUT_KEYBOARD_F6, 0, 15},
    {0, "recall camera pos 7", "", C::DEVICEINPUT_KEYBOARD_F7, 0, 16},
    {kCtrl, "store camera pos 7", "", C::DEVICEINPUT_KEYBOARD_F7, 0, 16},
    {0, "recall camera pos 8", "", C::DEVICEINPUT_KEYBOARD_F8, 0, 17},
    {kCtrl, "store camera pos 8", "", C::DEVICEINPUT_KEYBOARD_F8, 0, 17},
    {0, "recall camera pos 9", "", C::DEVICEINPUT_KEYBOARD_F9, 0, 18},
    {kCtrl, "store camera pos 9", "", C::DEVICEINPUT_KEYBOARD_F9, 0, 18},
    {0, "recall camera pos 10", "", C::DEVICEINPUT_KEYBOARD_F10, 0, 19},
    {kCtrl, "store camera pos 10", "", C::DEVICEINPUT_KEYBOARD_F10, 0, 19},
    {0, "recall camera pos 11", "", C::DEVICEINPUT_KEYBOARD_NUMLOCK, 0, 20},
    {kCtrl, "store camera pos 11", "", C::DEVICEINPUT_KEYBOARD_NUMLOCK, 0, 20},
    {kCtrl, "help", "", C::DEVICEINPUT_KEYBOARD_H, 0, 0},
    {kCtrl, "diplomatic", "", C::DEVICEINPUT_KEYBOARD_D, 1, 0},
    {kAlt, "ai pause/unpause", "", C::DEVICEINPUT_KEYBOARD_K, 1, 0},
    {0, "show cellgrid", "", C::DEVICEINPUT_KEYBOARD_MULTIPLY, 1, 0},
    {kAlt, "show collision map", "", C::DEVICEINPUT_KEYBOARD_J, 1, 0},
    {kAlt, "more gold", "", C::DEVICEINPUT_KEYBOARD_G, 1, 5000},
    {kAlt, "remove 10 citizens", "", C::DEVICEINPUT_KEYBOARD_Y, 1, -10},
    {kAlt, "add 10 citizens", "", C::DEVICEINPUT_KEYBOARD_X, 1, 10},
    {kAlt, "mod crimerate -5%", "", C::DEVICEINPUT_KEYBOARD_O, 1, -5},
    {kAlt, "mod crimerate +5%", "", C::DEVICEINPUT_KEYBOARD_P, 1, 5},
    {kAlt, "total control", "", C::DEVICEINPUT_KEYBOARD_T, 1, 0},
    {0, "follow", "CAM_TOGGLE_FOLLOW", -1, 1, 0},
    {kCtrl, "show locators", "", C::DEVICEINPUT_KEYBOARD_L, 1, 0},
    {0, "show favors", "", C::DEVICEINPUT_KEYBOARD_F, 1, 0},
    {kShift, "show indoor height map", "", C::DEVICEINPUT_KEYBOARD_H, 1, 0},
    {kShift, "show indoor material map", "", C::DEVICEINPUT_KEYBOARD_M, 1, 0},
    {kCtrl | kAlt, "MemoryDump", "", C::DEVICEINPUT_KEYBOARD_M, 1, 0},
    {0, "capture toggle", "CAPTURE_TOGGLE", C::DEVICEINPUT_KEYBOARD_NUMPAD0, 1, 1},
    {0, "camera path 1", "CAMERA_PATH_1", C::DEVICEINPUT_KEYBOARD_NUMPAD1, 1, 1},
    {0, "camera path 2", "CAMERA_PATH_2", C::DEVICEINPUT_KEYBOARD_NUMPAD2, 1, 2},
    {0, "camera path 3", "CAMERA_PATH_3", C::DEVICEINPUT_KEYBOARD_NUMPAD3, 1, 3},
    {0, "camera path 4", "CAMERA_PATH_4", C::DEVICEINPUT_KEYBOARD_NUMPAD4, 1, 4},
    {0, "camera path 5", "CAMERA_PATH_5", C::DEVICEINPUT_KEYBOARD_NUMPAD5, 1, 5},
    {0, "camera path 6", "CAMERA_PATH_6", C::DEVICEINPUT_KEYBOARD_NUMPAD6, 1, 6},
    {0, "free path 1", "FREE_PATH_1", C::DEVICEINPUT_KEYBOARD_NUMPAD7, 1, 7},
    {0, "free path 2", "FREE_PATH_2", C::DEVICEINPUT_KEYBOARD_NUMPAD8, 1, 8},
    {0, "free path 3", "FREE_PATH_3", C::DEVICEINPUT_KEYBOARD_NUMPAD9, 1, 9},
    {kCtrl | kAlt, "take over", "", C::DEVICEINPUT_KEYBOARD_1, 1, -1},
    {kAlt, "show path debug for pattern 0 (probably simoutdoor)", "", C::DEVICEINPUT_KEYBOARD_B, 1,
     0},
    {kShift, "show path debug for pattern 4 (probably simoutdoor)", "", C::DEVICEINPUT_KEYBOARD_B,
     1, 4},
};

// The order matters beyond this test, because a remote key command names its entry by mask and
// position. An entry inserted in the middle of a mask's array shifts the meaning of the positions
// after it, and peers have to agree on them.
TEST_F(KeyCommands, TheTableHoldsEveryEntryInOrderUnderItsMask) {
  // The runs count on from their first key: the code after F10 is NUMLOCK's, the numbers and
  // the keypad's digits are consecutive.
  EXPECT_EQ(C::DEVICEINPUT_KEYBOARD_F10 + 1, C::DEVICEINPUT_KEYBOARD_NUMLOCK);
  // The eight selections take the keys 1 to 8, so the last one is seven codes after the first.
  EXPECT_EQ(C::DEVICEINPUT_KEYBOARD_1 + 7, C::DEVICEINPUT_KEYBOARD_8);
  // Six camera paths and three free paths share one run of nine keys, NUMPAD1 to NUMPAD9.
  EXPECT_EQ(C::DEVICEINPUT_KEYBOARD_NUMPAD1 + 8, C::DEVICEINPUT_KEYBOARD_NUMPAD9);
  cl_GeneralInputCtrl::t_KeyTable expected;
  for (st_Row const& row : kTable) {
    st_KeyCommand entry;
    entry.m_Description = row.m_Description;
    entry.m_Name = row.m_Name;
    entry.m_Key = row.m_Key;
    entry.m_Modifiers = row.m_Mask;
    entry.m_Cheat = row.m_Cheat;
    entry.m_Parameter = row.m_Parameter;
    // The first row of a mask creates its array and later rows append, so positions count within a
    // mask and not over kTable. "store selection 1" is the 18th row but has position 0 under
    // kCtrl; "more gold" has position 2 under kAlt, after "ai pause/unpause" and "show collision
    // map".
    expected[row.m_Mask].push_back(entry);
  }
  cl_GeneralInputCtrl::t_KeyTable const& table = Input().GetKeyTable();
  // Equal sizes here, together with each expected mask being found below, rule out a mask that
  // kTable does not know.
  ASSERT_EQ(table.size(), expected.size());
  for (auto const& [mask, entries] : expected) {
    // Stops the test before at(), which would throw for a mask that is not in the map.
    ASSERT_TRUE(table.count(mask)) << "mask " << mask;
    auto const& made = table.at(mask);
    // Has to be an ASSERT: the loop below indexes both arrays with the same i, and a shorter one
    // would be read past its end.
    ASSERT_EQ(made.size(), entries.size()) << "mask " << mask;
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE("mask " + std::to_string(mask) + ", " + entries[i].m_Description);
      EXPECT_EQ(made[i].m_Description, entries[i].m_Description);
      EXPECT_EQ(made[i].m_Name, entries[i].m_Name);
      EXPECT_EQ(made[i].m_Key, entries[i].m_Key);
      EXPECT_EQ(made[i].m_Modifiers, entries[i].m_Modifiers);
      EXPECT_EQ(made[i].m_Cheat, entries[i].m_Cheat);
      EXPECT_EQ(made[i].m_Parameter, entries[i].m_Parameter);
      EXPECT_NE(made[i].m_Handler, nullptr);
    }
  }
}

// Asks MatchKeyCommand directly, with the mask as an argument, so neither the held modifier flags
// nor a handler takes part. The earliest entry that fits by name or by key wins: the name
// CAMERA_PATH_2 with the key NUMPAD1 gives "camera path 1", which stands before "camera path 2".
TEST_F(KeyCommands, APressMatchesByNameOrByKeyUnderTheExactMask) {
  struct st_Case {
    // Selects the pass of the loop below in which the case is tried.
    bool m_Cheats;
    int m_Mask;
    char const* m_Name;
    int m_Key;
    char const* m_Matched;  // null: nothing
  } const cases[] = {
      {false, kCtrl, "", C::DEVICEINPUT_KEYBOARD_1, "store selection 1"},
      {false, 0, "", C::DEVICEINPUT_KEYBOARD_1, "recall selection 1"},
      {false, kShift, "", C::DEVICEINPUT_KEYBOARD_1, nullptr},  // no mask-1 entry has that key
      {false, 0, "TOGGLE_PAUSE", -1, "pause/unpause"},
      {false, kCtrl, "TOGGLE_PAUSE", -1, nullptr},  // named entries stand under no mask
      {false, 0, "toggle_pause", -1, nullptr},      // case counts
      {false, 0, "", C::DEVICEINPUT_KEYBOARD_NUMLOCK, "recall camera pos 11"},
      {false, kCtrl, "", C::DEVICEINPUT_KEYBOARD_F1, "store camera pos 1"},
      {false, kCtrl, "", C::DEVICEINPUT_KEYBOARD_H, "help"},
      {false, kAlt, "", C::DEVICEINPUT_KEYBOARD_G, nullptr},  // a cheat, cheats off
      {true, kAlt, "", C::DEVICEINPUT_KEYBOARD_G, "more gold"},
      {true, kCtrl | kAlt, "", C::DEVICEINPUT_KEYBOARD_1, "take over"},
      // A mapped name goes before a later entry's key.
      {true, 0, "CAMERA_PATH_2", C::DEVICEINPUT_KEYBOARD_NUMPAD1, "camera path 1"},
      {true, 0, "FREE_PATH_3", -1, "free path 3"},
  };
  // The pass without cheats must come first, since EnableCheats only switches them on and the
  // fixture has nothing to switch them off again.
  for (bool cheats : {false, true}) {
    if (cheats) {
      // Input() creates a controller only while this pointer is null. Clearing it and detaching
      // the module lets the next call attach a fresh one, under the changed setting and without
      // two modules of the same name.
      m_spInput = nullptr;
      m_spGame->DetachModule(cl_GeneralInputCtrl::kModuleName);
      // The argument concerns the session only: false still sets this peer's own CheatsEnabled to
      // 1 and leaves the world's session property alone.
      EnableCheats(false);
    }
    for (st_Case const& c : cases) {
      if (c.m_Cheats != cheats) continue;
      SCOPED_TRACE(std::string(c.m_Name) + " key " + std::to_string(c.m_Key) + " mask " +
                   std::to_string(c.m_Mask));
      int index = -1;
      st_KeyCommand const* entry = Input().MatchKeyCommand(c.m_Mask, c.m_Name, c.m_Key, index);
      if (!c.m_Matched) {
        // Nothing more can be checked without an entry; the lines below would dereference null.
        EXPECT_EQ(entry, nullptr);
        continue;
      }
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->m_Description, c.m_Matched);
      // The position reported is the one within the mask's array, the same number a remote key
      // command carries.
      EXPECT_EQ(index, IndexOf(c.m_Mask, c.m_Matched));
    }
  }
}

// InputEvent answers 1 when it consumed the event and 2 when it passes it on. Modifier keys are
// noted but passed on, so both their presses and their releases give 2.
TEST_F(KeyCommands, TheHeldFlagsFollowTheModifierPressesAndReleases) {
  EXPECT_EQ(Press("TOGGLE_SHIFT"), 2);
  EXPECT_EQ(Input().GetHeldModifiers(), kShift);
  EXPECT_EQ(Press("TOGGLE_CTRL"), 2);
  EXPECT_EQ(Press("TOGGLE_ALT"), 2);
  EXPECT_EQ(Input().GetHeldModifiers(), kShift | kCtrl | kAlt);
  EXPECT_EQ(Release("TOGGLE_CTRL"), 2);
  // Only the released key's bit goes; the other two stay held.
  EXPECT_EQ(Input().GetHeldModifiers(), kShift | kAlt);
  // A release of anything else, even a command's name, changes nothing and runs nothing.
  EXPECT_EQ(Release("TOGGLE_PAUSE"), 2);
  EXPECT_FALSE(Input().IsPaused());
  EXPECT_EQ(Release("TOGGLE_SHIFT"), 2);
  EXPECT_EQ(Release("TOGGLE_ALT"), 2);
  EXPECT_EQ(Input().GetHeldModifiers(), 0);
  // A movement is no press.
  EXPECT_EQ(Key("TOGGLE_PAUSE", -1, shellkit::EN_DEVICE_MOVEMENT), 2);
  EXPECT_FALSE(Input().IsPaused());
  // A null event is passed on like one that matches nothing. Key() builds a real event each time,
  // so this case calls InputEvent itself.
  EXPECT_EQ(Input().InputEvent(nullptr), 2);
  // A press that runs a command is consumed.
  EXPECT_EQ(Press("TOGGLE_PAUSE"), 1);
  EXPECT_TRUE(Input().IsPaused());
}

TEST_F(KeyCommands, InputWithoutAWorldPassesOn) {
  // Attaches the controller while the world still exists, so that the test covers a world that
  // goes away under a running controller.
  Input();
  // The world can be reached through the simulation controller as well as by its node name, so
  // both ways are closed before the presses.
  m_spGame->DetachModule("SimulationController");
  auto* core = kernel::cl_Core::GetInstance();
  while (core->FindNode("\\World")) core->UnregisterNode("\\World");
  EXPECT_EQ(Press("TOGGLE_PAUSE"), 2);
  // PressWith returns the answer to the main key alone; those to the modifier's press and release
  // are dropped.
  EXPECT_EQ(PressWith(kCtrl, C::DEVICEINPUT_KEYBOARD_1), 2);
  EXPECT_FALSE(Input().IsPaused());
}

TEST_F(KeyCommands, TheHudToggleSwitchesAnyModuleNamedHud) {
  EXPECT_EQ(Press("TOGGLE_HUD"), 1);  // without a HUD nothing happens, but the key is taken
  cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  // Enabled first, so that the two presses below show both directions: off, then on again. Each
  // press toggles by itself, with no release needed in between.
  m_spGame->EnableModule("Hud", 6);
  Press("TOGGLE_HUD");
  EXPECT_FALSE(hud->IsEnabled());
  Press("TOGGLE_HUD");
  EXPECT_TRUE(hud->IsEnabled());
}

TEST_F(KeyCommands, ACheatIsPassedOnWhileCheatsAreOffAndRunsAtOnceInASinglePlayerGame) {
  float const before = m_pDynasty->GetMoney();
  EXPECT_EQ(PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_G), 2);
  EXPECT_EQ(m_pDynasty->GetMoney(), before);
  m_spInput = nullptr;
  m_spGame->DetachModule(cl_GeneralInputCtrl::kModuleName);
  EnableCheats(false);
  // Empties the list so that the check below speaks only of the press that follows.
  m_spGame->m_Commands.clear();
  EXPECT_EQ(PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_G), 1);
  EXPECT_EQ(m_pDynasty->GetMoney(), before + 5000.0f);
  EXPECT_TRUE(m_spGame->m_Commands.empty());
  // In a multiplayer game the same press only sends the command, for every peer to run.
  m_spGame->SetValueInt("_Multiplayer", 1);
  EXPECT_EQ(PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_G), 1);
  // Still one gain of 5000 and not two: the press was consumed, yet nothing ran on this peer.
  EXPECT_EQ(m_pDynasty->GetMoney(), before + 5000.0f);
  ASSERT_EQ(m_spGame->m_Commands.size(), 1u);
  auto* sent = yarvo::DynamicCast<cl_RemoteKeyCommand>(m_spGame->m_Commands[0].Get());
  ASSERT_NE(sent, nullptr);
  // The four values are the pressing dynasty, the mask, the position within the mask's array and
  // the entry's parameter.
  EXPECT_EQ(sent->m_aiKeyValues[0], m_pDynasty->GetID());
  EXPECT_EQ(sent->m_aiKeyValues[1], kAlt);
  EXPECT_EQ(sent->m_aiKeyValues[2], IndexOf(kAlt, "more gold"));
  EXPECT_EQ(sent->m_aiKeyValues[3], 5000);
  // The host names the pressing dynasty as the one the command acts for.
  EXPECT_EQ(sent->GetActingDynastyID(), m_pDynasty->GetID());
}

TEST_F(KeyCommands, ARemoteKeyCommandRunsOnlyWhatTheTableAndTheSessionAllow) {
  int const gold = IndexOf(kAlt, "more gold");
  // Builds the command a multiplayer press of "more gold" would send, with a mask and position of
  // the caller's choice, and hands it straight to the controller. No key, held modifier or
  // dispatcher is involved.
  auto run = [&](int mask, int index) {
    cl_SmartPointer<cl_RemoteKeyCommand> command = new cl_RemoteKeyCommand();
    command->m_aiKeyValues[0] = m_pDynasty->GetID();
    command->m_aiKeyValues[1] = mask;
    command->m_aiKeyValues[2] = index;
    command->m_aiKeyValues[3] = 5000;
    return Input().ProcessCommand(*command);
  };
  float const before = m_pDynasty->GetMoney();
  struct st_Case {
    int m_Mask;
    int m_Index;
  } const refused[] = {{kAlt, gold},  // the session has no cheats, whatever this peer's setting
                       {-1, gold},   {8, 0}, {kAlt, -1}, {kAlt, 1000}, {kShift | kAlt, 0}};
  // With this peer's own setting on, the first case can only be refused because of the session.
  m_spGame->SetSettingInt("DEBUG", "CheatsEnabled", 1);
  for (st_Case const& c : refused) {
    // A refused command is consumed just like one that ran, so the answer cannot tell them apart;
    // the money has to.
    EXPECT_EQ(run(c.m_Mask, c.m_Index), playcore::COMMAND_CONSUMED);
    EXPECT_EQ(m_pDynasty->GetMoney(), before) << c.m_Mask << "/" << c.m_Index;
  }
  EnableCheats(true);
  EXPECT_EQ(run(kAlt, gold), playcore::COMMAND_CONSUMED);
  EXPECT_EQ(m_pDynasty->GetMoney(), before + 5000.0f);
  // The session decides, not this peer's own setting.
  m_spGame->SetSettingInt("DEBUG", "CheatsEnabled", 0);
  EXPECT_EQ(run(kAlt, gold), playcore::COMMAND_CONSUMED);
  // The second gain of 5000 on top of the first.
  EXPECT_EQ(m_pDynasty->GetMoney(), before + 10000.0f);

  // Commands with a "Type" are answered by it alone; others pass.
  playcore::cl_Command typed;
  typed.SetValueInt("Type", 1);
  EXPECT_EQ(Input().ProcessCommand(typed), playcore::COMMAND_CONSUMED);
  typed.SetValueInt("Type", 2);
  EXPECT_EQ(Input().ProcessCommand(typed), playcore::COMMAND_NOT_HANDLED);
  // Neither a remote key command nor one with a "Type", so the controller leaves it to others.
  playcore::cl_Command plain;
  EXPECT_EQ(Input().ProcessCommand(plain), playcore::COMMAND_NOT_HANDLED);
}

TEST_F(KeyCommands, TheHelpRowsGoByMaskThenTableOrderWithTheKeysNames) {
  orvelii::st_KeyNames names;
  // Asked for one modifier at a time; the rows join the names with "+", as in "STRG+ALT".
  names.m_Modifier = [](int modifier) {
    return std::string(modifier == kShift ? "SHIFT" : modifier == kCtrl ? "STRG" : "ALT");
  };
  names.m_Character = [](int key) { return "k" + std::to_string(key); };
  // Only TOGGLE_PAUSE has a key here. -1 means unmapped, and the row then shows the mapped name
  // itself.
  names.m_MappedKey = [](std::string const& name) {
    return name == "TOGGLE_PAUSE" ? C::DEVICEINPUT_KEYBOARD_PAUSE : -1;
  };
  // Works from the table and the names alone, so no help window is opened. Cheat entries are
  // listed as well, although cheats are off here.
  std::vector<orvelii::st_HelpRow> const rows =
      cl_GeneralInputCtrl::KeyboardHelpRows(Input().GetKeyTable(), names);
  // Goes through kTable once for each mask. A row under a mask missing from this list would be
  // left out of the expected order, so a new modifier combination has to be added here too.
  std::vector<std::string> order;
  for (int mask : {0, kShift, kCtrl, kAlt, kCtrl | kAlt})
    for (st_Row const& row : kTable)
      if (row.m_Mask == mask) order.push_back(row.m_Description);
  ASSERT_EQ(rows.size(), order.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].m_Description, order[i]) << i;
  auto keysOf = [&rows](char const* description) {
    // Takes the first row with the description. A missing one gives "(none)", which no case
    // expects, so it fails with a readable text.
    for (auto const& row : rows)
      if (row.m_Description == description) return row.m_Keys;
    return std::string("(none)");
  };
  struct st_Case {
    char const* m_Description;
    std::string m_Keys;
  } const cases[] = {
      {"Show/Hide Hud", "TOGGLE_HUD"},  // a name without a key of its own
      {"pause/unpause", "k" + std::to_string(C::DEVICEINPUT_KEYBOARD_PAUSE)},
      {"recall selection 1", "k" + std::to_string(C::DEVICEINPUT_KEYBOARD_1)},
      {"store selection 1", "STRG k" + std::to_string(C::DEVICEINPUT_KEYBOARD_1)},
      {"show indoor height map", "SHIFT k" + std::to_string(C::DEVICEINPUT_KEYBOARD_H)},
      {"MemoryDump", "STRG+ALT k" + std::to_string(C::DEVICEINPUT_KEYBOARD_M)},
      // A named entry shows its mapped key, not its own: unmapped, its name.
      {"capture toggle", "CAPTURE_TOGGLE"},
  };
  for (st_Case const& c : cases) EXPECT_EQ(keysOf(c.m_Description), c.m_Keys) << c.m_Description;
}

}  // namespace
}  // namespace inputtest
