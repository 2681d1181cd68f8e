// The commands by which players trade, produce, drop goods and set impacts, executed on every peer
// by their target object, and the task-finished command that only savegames hold.
//
// Network forms after the framework's head: values named i8 travel in one signed byte and are
// read back sign-extended; NetSave refuses a value that one byte cannot carry instead of sending
// another one.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
enum en_InventoryType : int32_t;
enum en_TransferResult : int32_t;

// Moves goods from the seller's inventory to the buyer's through the market transfer, on behalf
// of the target dynasty; the result goes back to the issuing module.
class cl_SimTradeCommand : public playcore::cl_SimResultCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimTradeCommand() = default;
  // The result starts unknown (0).
  cl_SimTradeCommand(int item, int count, int sourceID, en_InventoryType sourceType, int destID,
                     en_InventoryType destType, bool checkLoadingDistance);
  char const* NameOfClass() const override { return "cl_SimTradeCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }
  // Only for the player's own dynasty (the target), between existing objects holding the named
  // inventories, and of a count of 0 or more.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  int GetSourceID() const { return m_iSourceID; }
  int GetDestID() const { return m_iDestID; }
  en_InventoryType GetSourceInventoryType() const { return m_eSourceInventory; }
  en_InventoryType GetDestInventoryType() const { return m_eDestInventory; }
  int GetItemID() const { return m_iItemID; }
  int GetItemCnt() const { return m_iItemCnt; }
  en_TransferResult GetResult() const { return m_eResult; }
  void SetResult(en_TransferResult result) { m_eResult = result; }
  bool CheckLoadingDistance() const { return m_bCheckLoadingDistance; }

  // The target is the dynasty that trades.
  int GetActingDynastyID() const override { return m_TargetID; }

  // Version 3: source, destination, item, count, result, both inventory types, range check.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Older versions keep the defaults of the fields they lack; false, with the fields unchanged,
  // when the bytes do not hold the record.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // i32 source, i32 destination, i8 source type, i8 destination type, i32 item, i32 count, i8
  // range check; the result is not sent.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  int32_t m_iSourceID = 0;
  int32_t m_iDestID = 0;
  en_InventoryType m_eSourceInventory{};
  en_InventoryType m_eDestInventory{};
  int32_t m_iItemID = -1;
  int32_t m_iItemCnt = 0;
  en_TransferResult m_eResult{};  // unknown until the command ran
  bool m_bCheckLoadingDistance = true;
};

// Tells a worker (the target sim) what to produce at which working place. Never a result
// command: nobody hears of its outcome.
class cl_SimProductionCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimProductionCommand() = default;
  cl_SimProductionCommand(int item, int workplaceID)
      : m_iItemID(item), m_iWorkplaceID(workplaceID) {}
  char const* NameOfClass() const override { return "cl_SimProductionCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only for a sim of the player's own.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  int GetItemID() const { return m_iItemID; }
  int GetWorkplaceID() const { return m_iWorkplaceID; }

  // Version 2: item, working place.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // i32 item, i32 working place.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  int32_t m_iItemID = -1;
  int32_t m_iWorkplaceID = 0;
};

// Removes goods from one inventory of the target object.
class cl_SimInventoryRemoveItemCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimInventoryRemoveItemCommand() = default;
  cl_SimInventoryRemoveItemCommand(int item, int count, en_InventoryType inventory)
      : m_iItemID(item), m_iItemCnt(count), m_eInventory(inventory) {}
  char const* NameOfClass() const override { return "cl_SimInventoryRemoveItemCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only from an object of the player's own.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  int GetItemID() const { return m_iItemID; }
  int GetItemCnt() const { return m_iItemCnt; }
  en_InventoryType GetInventoryType() const { return m_eInventory; }

  // Item, count, inventory type.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // i32 item, i32 count, i8 inventory type.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  int32_t m_iItemID = -1;
  int32_t m_iItemCnt = 0;
  en_InventoryType m_eInventory{};
};

// Puts an impact on the target ship for a price (the ship upgrades); slot 0 is a lasting impact,
// any other slot holds one entry of each impact.
class cl_SetImpactCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SetImpactCommand() = default;
  cl_SetImpactCommand(int impactID, float value, float price, int slot)
      : m_iImpactID(impactID), m_fValue(value), m_fPrice(price), m_iSlot(slot) {}
  cl_SetImpactCommand(cl_SetImpactCommand const&) = delete;
  cl_SetImpactCommand& operator=(cl_SetImpactCommand const&) = delete;
  char const* NameOfClass() const override { return "cl_SetImpactCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only for an object of the player's own, at a price and of a value that are finite and not
  // negative: a negative price would pay the buyer, an endless or undefined one spoil the money.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  int GetImpactID() const { return m_iImpactID; }
  float GetValue() const { return m_fValue; }
  float GetPrice() const { return m_fPrice; }
  int GetSlot() const { return m_iSlot; }

  // Impact, value, slot, price.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // i32 impact, f32 value, i32 slot, f32 price.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  // The four fields, alike in both forms; reading fails, changing nothing, when fewer bytes are
  // left than they take.
  template <class Stream>
  void WriteFields(Stream& stream) const;
  template <class Stream>
  bool ReadFields(Stream& stream, int bytesLeft);

  int32_t m_iImpactID = 0;
  float m_fValue = 0.0f;
  float m_fPrice = 0.0f;
  int32_t m_iSlot = 0;
};

// The set-impact command run on a ship (what cl_Ship::ProcessCommand does with one): the ship
// pays the price under "ShipUpgrades" without going into debt, and only when it has paid does the
// impact join its holder, replacing in a slot other than 0 that slot's entry of the impact. True
// when the impact was applied.
bool ApplyShipUpgrade(cl_OrvelObject& ship, cl_SetImpactCommand const& command);

// That an object finished a task: kept in savegames only, it has no network form.
class cl_CommandTaskFinished : public playcore::cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_CommandTaskFinished();
  cl_CommandTaskFinished(playcore::cl_SimObject* object, kernel::cl_CoreNode* task);
  ~cl_CommandTaskFinished() override;
  char const* NameOfClass() const override { return "cl_CommandTaskFinished"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  cl_SmartPointer<playcore::cl_SimObject> GetSimObject() const;
  cl_SmartPointer<kernel::cl_CoreNode> GetTask() const;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // Version 1: the links of the object and the task.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Counted: the command keeps what it names alive as long as it is kept itself.
  cl_SmartPointer<playcore::cl_SimObject> m_spSimObject;
  cl_SmartPointer<kernel::cl_CoreNode> m_spTask;
};

}  // namespace yarvo::orvelgameobjects
