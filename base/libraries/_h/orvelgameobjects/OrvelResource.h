// A resource: a place outdoors where an item grows by itself and can be gathered (a field, a
// forest, a quarry). A kind of building with a one-slot stock of its item; its prototype (a row
// of "OrvelResource") offers one or more types, and the selected type fixes the item, the stock's
// capacity, the growth per season and the building prototype. So far what the dynasties ask of
// it; the resources complete it in place.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

// One type a resource prototype offers.
struct t_ResourceEntry {
  int32_t m_iItemID = -1;
  int32_t m_iProto = 0;  // the building prototype that stands for the type
  int32_t m_iCapacity = 0;
  std::array<float, 4> m_afGrowRate = {};  // pieces per five game minutes, by en_Season
  kernel::cl_String m_ScriptFunction;
  int32_t m_iAnimalProto = 0;  // 0 or below: no flock
};

class cl_OrvelResource : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelResource();
  ~cl_OrvelResource() override;
  char const* NameOfClass() const override { return "cl_OrvelResource"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }

  // The resource prototype from the integer property "Proto"; the building is the selected
  // type's (or the prototype's default) building prototype.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Reads the prototype's types; a prototype of one type selects it, else none is selected.
  bool InitByDatabase(int proto);
  // Selects a type (outside the types: none) and empties the stock for it; false when that type
  // is selected already.
  bool SetType(int index);
  // The first type of the item; -1 none.
  int FindType(int item) const;
  int GetTypeCount() const { return static_cast<int>(m_Types.size()); }
  // -1 outside the types.
  int GetTypeItem(int index) const;
  // The selected type's item; -1 without type.
  int GetItemID() const;
  // Whether callers may select another type.
  bool CanBeChanged() const { return m_iCanChange > 0; }
  // Put up for sale while nobody owns it.
  bool NeedOwnership() const { return m_bNeedOwnership; }
  // Pieces in the stock; 0 without it.
  int GetItemCount() const;
  // Pieces per game hour in the world's current season; 0.0 without type or world.
  float GetGrowRate() const;

 private:
  // The prototype's row; false without the table or the row.
  bool InitTypes(int proto);

  float m_fGrowth = 0.0f;
  int32_t m_iResourceProto = -1;  // the row of "OrvelResource"
  int32_t m_iType = -1;
  int32_t m_iCanChange = 0;
  int32_t m_iShownLevel = 4;
  std::vector<t_ResourceEntry> m_Types;
  int32_t m_iDefaultProto = -1;
  bool m_bResetOnWinter = false;
  bool m_bNeedOwnership = false;
  bool m_bHidden = false;
};

}  // namespace yarvo::orvelgameobjects
