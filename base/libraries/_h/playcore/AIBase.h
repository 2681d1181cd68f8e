// The simulated object the game's computer player derives from. It knows the AI character types,
// read from a database table: each is one strategy dimension, either fixed to a value of the table
// or free. The world hands it out (cl_SimWorld::GetAIBase); strategy weights are sized from it.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "playcore/SimObject.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::playcore {

// One character type, and the layout of one strategy weight: 8 bytes in memory and in savegames,
// the flag, three filler bytes written as 0, and the value as a little-endian float.
struct t_AICharacterInfo {
  uint8_t m_Fixed = 0;  // 1 when the value is fixed, else 0
  uint8_t m_Filler[3] = {0, 0, 0};
  float m_Value = 0.0f;

  static constexpr int ms_RecordSize = 8;
  // Writes the entries byte by byte.
  static void Write(kernel::cl_SerializeStream& stream, t_AICharacterInfo const* entries,
                    int count);
  // Reads `count` entries into `out`; false, with `out` untouched, when the bytes run short.
  static bool Read(kernel::cl_SerializeStream& stream, int count,
                   std::vector<t_AICharacterInfo>& out);
};
static_assert(sizeof(t_AICharacterInfo) == 8);

class cl_AIBase : public cl_SimObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_AIBase();
  ~cl_AIBase() override;
  char const* NameOfClass() const override { return "cl_AIBase"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  bool Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;

  // One entry per record number 0 to the table's last; a number without a record is fixed at 0.
  // False, with the old types kept, when the table does not exist.
  bool ReadCharacterTypes(char const* table);
  // The character infos; their number goes to `count`.
  t_AICharacterInfo const* GetCharacter(int& count) const;
  // The type's "name" in the character table, or "(error)", "(invalid_table)", "(invalid_type)".
  kernel::cl_String CharacterType2String(int type) const;
  kernel::cl_String const& GetCharacterTable() const { return m_CharacterTable; }

  bool IsPaused() const { return m_bPause; }
  // Inverts the pause flag; true (it serves the "Pause/Unpause" button).
  bool TogglePause();
  void KeepAlive() {}

  // After the sim object's part: int32 length, bool pause, length entries, the table name.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Records older than class version 2 hold nothing of the AI base: nothing is read. A damaged
  // record (a length the bytes cannot hold) fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pPause;

 protected:
  bool PropChance_Pause(kernel::cl_Property const& property);

 private:
  cl_AIBase(cl_AIBase const&) = delete;
  cl_AIBase& operator=(cl_AIBase const&) = delete;

  kernel::cl_String m_CharacterTable;
  bool m_bPause = false;
  std::vector<t_AICharacterInfo> m_CharacterInfos;
  unsigned m_LoadVersion = 0;  // the class version Load found, for LinkObjects
};

}  // namespace yarvo::playcore
