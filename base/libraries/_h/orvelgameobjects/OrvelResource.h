// A resource: a place outdoors where an item grows by itself and can be gathered (a field, a
// forest, a quarry, a herd). A kind of building with a one-slot stock of its item; its prototype
// (a row of "OrvelResource") offers one or more types, and the selected type fixes the item, the
// stock's capacity, the growth per season, the building prototype that gives the model and the
// flock that lives on it. Every five game minutes the stock grows by the season's rate; the
// model shows up to four pieces by how full the stock is. The world holds it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_GroundAnimalFlock;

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
  // The newest layout of the resource's record: the class version.
  static constexpr unsigned kRecordVersion = 7;
  // The model's sub-objects "piece1" to "piece4": level L shows the first L.
  static constexpr int kPieces = 4;

  cl_OrvelResource();
  ~cl_OrvelResource() override;
  char const* NameOfClass() const override { return "cl_OrvelResource"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }

  // ---- life cycle and record ----
  // The resource prototype from the integer property "Proto"; the building is the selected
  // type's (or the prototype's default) building prototype. Outside the editor the stock keeps
  // at most one slot.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Once: ready, and put up for sale while nobody owns it when the prototype needs an owner.
  void SetReady() override;
  // The flock leaves with the resource.
  bool CleanUp() override;
  // Whether the editor wrote it, the building's record, the prototype and, unless the editor
  // wrote it, growth, known-by mask, type, default prototype, the prototype's switches and the
  // flock. Writes the layout of the version the stream announces.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // An editor-written resource gets its types and a random stock; the types are read again and
  // the terrain becomes the move area.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // Grows the stock by the current season's rate, unless burning or without type.
  void Ping5Minutes() override;
  // Builds the model (its pieces hidden) when missing, hides it from dynasties that do not know
  // a hidden resource, and shows the pieces of the stock's level; the flock follows the level.
  bool SetupRenderData(float time, float length) override;
  // Whether the local player's dynasty knows it; false without one.
  bool ShowInMinimap() override;
  // Taking costs nothing; nothing may be put in.
  int GetAccessPriceTake(int item, int count, cl_OrvelObject* taker,
                         en_InventoryType type) const override;
  int GetAccessPriceGive(int item, int count, cl_OrvelObject* giver,
                         en_InventoryType type) const override;
  bool IsInventoryVisible(int /*dynastyID*/) override { return true; }
  // A resource has no upgrades.
  void CreateStdUpgrades() override {}
  void ResetUpgradeImpacts() override {}

  // ---- types ----
  // Reads the prototype's types; a prototype of one type selects it, else none is selected.
  bool InitByDatabase(int proto);
  // Selects a type (outside the types: none): the building prototype, an empty stock for the
  // type's item, a new model, the flock and the name follow. False when that type is selected
  // already.
  bool SetType(int index);
  // The first type of the item; -1 none.
  int FindType(int item) const;
  std::vector<t_ResourceEntry> const* GetTypes() const { return &m_Types; }
  int GetTypeCount() const { return static_cast<int>(m_Types.size()); }
  // -1 outside the types.
  int GetTypeItem(int index) const;
  int GetSelectedType() const { return m_iType; }
  // The selected type's item; -1 without type.
  int GetItemID() const;
  // The selected type's script function; null without type.
  char const* GetScriptFunction() const;
  // Whether callers may select another type.
  bool CanBeChanged() const { return m_iCanChange > 0; }
  int GetCanChange() const { return m_iCanChange; }
  // Put up for sale while nobody owns it.
  bool NeedOwnership() const { return m_bNeedOwnership; }
  // The model is hidden from dynasties that do not know the resource.
  bool IsHidden() const { return m_bHidden; }
  bool IsResetOnWinter() const { return m_bResetOnWinter; }
  // The row of "OrvelResource"; -1 none.
  int GetResourceProto() const { return m_iProto; }
  int GetDefaultProto() const { return m_iDefaultProto; }

  // ---- stock and growth ----
  // Pieces in the stock; 0 without it.
  int GetItemCount() const;
  // Pieces per game hour in the world's current season; 0.0 without type or world.
  float GetGrowRate() const;
  float GetGrowth() const { return m_fGrowth; }
  // The stock's level, 0 to 4: its fill ratio in quarters; 1 without type or stock.
  int GetLevel() const;
  int GetShownLevel() const { return m_iShownLevel; }
  bool HasChanged() const { return m_bChanged; }
  // A random stock below the type's capacity, drawn from the world's generator.
  void FillStock();

  // ---- who knows it ----
  // True for a null dynasty; else whether the dynasty's mask is among the known.
  bool IsKnownBy(cl_Dynasty const* dynasty) const;
  void SetKnownBy(cl_Dynasty const* dynasty);
  uint32_t GetKnownByMask() const { return m_uKnownByMask; }
  // A hidden resource's model with its "Hidden" set.
  bool IsModelHidden() const;

  // ---- the flock ----
  int GetFlockID() const { return m_iFlockID; }
  // The flock child named by the flock ID; null none.
  cl_GroundAnimalFlock* GetFlock() const;

  // ---- making resources ----
  // A buildable resource for a building prototype: the first resource prototype whose default
  // is that building, made ready at the place and, with a settlement, one of its buildings.
  // Null without such a prototype or when the world cannot make it.
  static cl_OrvelResource* Create(services::cl_Vector3 const& position,
                                  services::cl_Vector3 const& rotation, cl_OrvelWorld* world,
                                  cl_Settlement* settlement, int buildingProto);
  // The default building of the first resource prototype that offers the item; -1 none.
  static int FindResourceProtoByItemID(int item);

 private:
  // The prototype's row; false without the table or the row.
  bool InitTypes(int proto);
  t_ResourceEntry const* SelectedType() const;
  // Takes the flock out of the children and the world.
  void RemoveFlock(cl_GroundAnimalFlock& flock);
  // Sets "Hidden" on the pieces from `first` to `last` (1-based).
  void ShowPieces(int first, int last, bool show);

  float m_fGrowth = 0.0f;
  bool m_bFromEditor = false;
  uint32_t m_uKnownByMask = 0;
  int32_t m_iProto = -1;  // the row of "OrvelResource"
  int32_t m_iType = -1;
  int32_t m_iCanChange = 0;
  int32_t m_iFlockID = 0;
  int32_t m_iShownLevel = 4;
  bool m_bChanged = true;
  std::vector<t_ResourceEntry> m_Types;
  int32_t m_iDefaultProto = -1;
  bool m_bResetOnWinter = false;
  bool m_bNeedOwnership = false;
  bool m_bHidden = false;
};

}  // namespace yarvo::orvelgameobjects
