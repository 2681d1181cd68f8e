// Which of the two model tables the game's models come from: "Models" for every map type but 0,
// "Models_Vienna" for 0. One instance for the process, handed to the kernel's singleton manager;
// the world keeps the map type in its savegame.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"

namespace yarvo::playcore {

class cl_DualMap : public kernel::cl_CoreNode {
 public:
  static cl_DualMap* GetInstance();
  char const* NameOfClass() const override { return "cl_DualMap"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  int GetMapType() const { return m_MapType; }
  void SetMapType(int type) { m_MapType = type; }
  bool IsSaveGame() const { return m_bSaveGame; }
  // Set for a savegame (its stored map type counts), clear for a map of the "maps" table.
  void SetSaveGame(bool saveGame) { m_bSaveGame = saveGame; }
  // The model table of the current map type.
  char const* GetModelTable() const { return m_MapType != 0 ? "Models" : "Models_Vienna"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  cl_DualMap() = default;

  int32_t m_MapType = 1;
  bool m_bSaveGame = true;
};

}  // namespace yarvo::playcore
