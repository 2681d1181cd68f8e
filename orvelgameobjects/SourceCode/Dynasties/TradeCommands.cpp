/*
 * Carries a player's orders as command objects and moves their fields to and from two streams: the
 * savegame stream with class versions, and a more compact data stream without them. Each reader
 * checks the remaining bytes before it reads its own fields, and value fields go through locals so
 * that a short stream leaves them unchanged. Writer and reader of a pair must agree in order and
 * width, since no field is tagged. The MaySenderAct methods decide whether a sender may issue a
 * command, and ApplyShipUpgrade charges for an impact command and carries it out on a ship.
 */
#include "orvelgameobjects/TradeCommands.h"

#include <cmath>

#include "kernel/CoreNode.h"
#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/SimObject.h"
#include "../World/CommandWire.h"
#include "orvelgameobjects/CommandSender.h"

namespace yarvo::orvelgameobjects {

// The last number matches the highest version the Load methods test for: 3 for trades, 2 for
// production and 1 for finished tasks. A new saved field needs a higher number and its own branch
// in Load, or older savegames will be misread.
YARVO_IMPLEMENT_CLASS(cl_SimTradeCommand, playcore::cl_SimResultCommand, 3)
YARVO_IMPLEMENT_CLASS(cl_SimProductionCommand, playcore::cl_SimCommand, 2)
YARVO_IMPLEMENT_CLASS(cl_SimInventoryRemoveItemCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SetImpactCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_CommandTaskFinished, playcore::cl_SimCommand, 1)

namespace {
// A link of the savegame stream.
constexpr int kLinkBytes = 4;
// An upgrade's entry in a slot: it neither runs out nor hangs on another impact, and its source
// names the slot.
constexpr int32_t kSlotTimeType = 3;
}  // namespace

using command_wire::BytesLeft;
using command_wire::FitsByte;
using command_wire::ReadByte;

// ---- trade

cl_SimTradeCommand::cl_SimTradeCommand(int item, int count, int sourceID,
                                       en_InventoryType sourceType, int destID,
                                       en_InventoryType destType, bool checkLoadingDistance)
    : m_iSourceID(sourceID),
      m_iDestID(destID),
      m_eSourceInventory(sourceType),
      m_eDestInventory(destType),
      m_iItemID(item),
      m_iItemCnt(count),
      m_bCheckLoadingDistance(checkLoadingDistance) {}

// Fields that belong to later versions stand at the end, so Load can stop early for an older
// savegame. The enums are widened to int, which the byte count in Load relies on.
bool cl_SimTradeCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Save(stream)) return false;
  stream << m_iSourceID << m_iDestID << m_iItemID << m_iItemCnt << static_cast<int>(m_eResult)
         << static_cast<int>(m_eSourceInventory) << static_cast<int>(m_eDestInventory)
         << m_bCheckLoadingDistance;
  return true;
}

bool cl_SimTradeCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 0 holds no fields of this class, so the constructed values stay and loading succeeds.
  if (version == 0) return true;
  // Gives 20 bytes for version 1, 28 for version 2 with the inventory types, and 29 for version 3
  // with the distance flag.
  int const bytes = 5 * 4 + (version >= 2 ? 2 * 4 : 0) + (version >= 3 ? 1 : 0);
  if (stream.BytesLeft() < bytes) return false;
  int source = 0, dest = 0, item = 0, count = 0, result = 0;
  stream >> source >> dest >> item >> count >> result;
  // Preset from the members, so a version that lacks these fields keeps the values the command
  // already has.
  int sourceType = m_eSourceInventory, destType = m_eDestInventory;
  if (version >= 2) stream >> sourceType >> destType;
  bool checkRange = m_bCheckLoadingDistance;
  if (version >= 3) stream >> checkRange;
  m_iSourceID = source;
  m_iDestID = dest;
  m_iItemID = item;
  m_iItemCnt = count;
  m_eResult = static_cast<en_TransferResult>(result);
  m_eSourceInventory = static_cast<en_InventoryType>(sourceType);
  m_eDestInventory = static_cast<en_InventoryType>(destType);
  m_bCheckLoadingDistance = checkRange;
  return true;
}

// The inventory types travel as single bytes, so both are checked before anything is written; a
// type that does not fit leaves the stream untouched. The order differs from the savegame's, and
// the result is not among the fields written here.
bool cl_SimTradeCommand::NetSave(kernel::i_DataStream& stream) {
  if (!FitsByte(m_eSourceInventory, NameOfClass(), "source inventory type") ||
      !FitsByte(m_eDestInventory, NameOfClass(), "destination inventory type")) {
    return false;
  }
  if (!cl_SimResultCommand::NetSave(stream)) return false;
  stream << static_cast<int>(m_iSourceID) << static_cast<int>(m_iDestID);
  stream << static_cast<signed char>(m_eSourceInventory)
         << static_cast<signed char>(m_eDestInventory);
  stream << static_cast<int>(m_iItemID) << static_cast<int>(m_iItemCnt);
  stream << static_cast<signed char>(m_bCheckLoadingDistance ? 1 : 0);
  return true;
}

bool cl_SimTradeCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimResultCommand::NetLoad(stream)) return false;
  // The sum follows NetSave field by field, 19 bytes in all: two IDs, two type bytes, item, count
  // and the flag byte.
  if (BytesLeft(stream) < 4 + 4 + 1 + 1 + 4 + 4 + 1) return false;
  int source = 0, dest = 0, item = 0, count = 0;
  stream >> source >> dest;
  int const sourceType = ReadByte(stream);
  int const destType = ReadByte(stream);
  stream >> item >> count;
  int const checkRange = ReadByte(stream);
  m_iSourceID = source;
  m_iDestID = dest;
  m_eSourceInventory = static_cast<en_InventoryType>(sourceType);
  m_eDestInventory = static_cast<en_InventoryType>(destType);
  m_iItemID = item;
  m_iItemCnt = count;
  // The flag arrives as a signed number; zero and negative values both mean false.
  m_bCheckLoadingDistance = checkRange > 0;
  return true;
}

// ---- production

bool cl_SimProductionCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_iItemID << m_iWorkplaceID;
  return true;
}

bool cl_SimProductionCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version == 0) return true;
  // Version 1 holds just the item, 4 bytes; from version 2 the workplace follows and makes it 8.
  // For the older form the workplace keeps its present value.
  if (stream.BytesLeft() < (version >= 2 ? 8 : 4)) return false;
  int item = 0, workplace = m_iWorkplaceID;
  stream >> item;
  if (version >= 2) stream >> workplace;
  m_iItemID = item;
  m_iWorkplaceID = workplace;
  return true;
}

bool cl_SimProductionCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_iItemID) << static_cast<int>(m_iWorkplaceID);
  return true;
}

bool cl_SimProductionCommand::NetLoad(kernel::i_DataStream& stream) {
  // The base part has to be read first: the 8 bytes for item and workplace are counted from where
  // it ends.
  if (!NetLoadHead(stream) || BytesLeft(stream) < 8) return false;
  int item = 0, workplace = 0;
  stream >> item >> workplace;
  m_iItemID = item;
  m_iWorkplaceID = workplace;
  return true;
}

// ---- inventory removal

bool cl_SimInventoryRemoveItemCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_iItemID << m_iItemCnt << static_cast<int>(m_eInventory);
  return true;
}

bool cl_SimInventoryRemoveItemCommand::Load(kernel::cl_SerializeStream& stream) {
  // There is no version branch here: three ints, 12 bytes, are required after the base part.
  if (!cl_SimCommand::Load(stream) || stream.BytesLeft() < 12) return false;
  int item = 0, count = 0, inventory = 0;
  stream >> item >> count >> inventory;
  m_iItemID = item;
  m_iItemCnt = count;
  m_eInventory = static_cast<en_InventoryType>(inventory);
  return true;
}

bool cl_SimInventoryRemoveItemCommand::NetSave(kernel::i_DataStream& stream) {
  // The type is checked before the head is written, so a refused command puts nothing into the
  // stream.
  if (!FitsByte(m_eInventory, NameOfClass(), "inventory type") || !NetSaveHead(stream))
    return false;
  stream << static_cast<int>(m_iItemID) << static_cast<int>(m_iItemCnt)
         << static_cast<signed char>(m_eInventory);
  return true;
}

bool cl_SimInventoryRemoveItemCommand::NetLoad(kernel::i_DataStream& stream) {
  // Nine bytes against the savegame's twelve, because the inventory type shrinks to one byte here.
  if (!NetLoadHead(stream) || BytesLeft(stream) < 4 + 4 + 1) return false;
  int item = 0, count = 0;
  stream >> item >> count;
  int const inventory = ReadByte(stream);
  m_iItemID = item;
  m_iItemCnt = count;
  m_eInventory = static_cast<en_InventoryType>(inventory);
  return true;
}

// ---- set impact

template <class Stream>
void cl_SetImpactCommand::WriteFields(Stream& stream) const {
  // Shared by Save and NetSave, so both streams hold the same 16 bytes in the same order; a change
  // here must be mirrored in ReadFields.
  stream << static_cast<int>(m_iImpactID) << m_fValue << static_cast<int>(m_iSlot) << m_fPrice;
}

// Reads what WriteFields wrote. The caller passes the remaining bytes because the two kinds of
// stream report them differently; four fields of 4 bytes need 16, and with fewer the command stays
// unchanged.
template <class Stream>
bool cl_SetImpactCommand::ReadFields(Stream& stream, int bytesLeft) {
  if (bytesLeft < 16) return false;
  int impact = 0, slot = 0;
  float value = 0.0f, price = 0.0f;
  stream >> impact >> value >> slot >> price;
  m_iImpactID = impact;
  m_fValue = value;
  m_iSlot = slot;
  m_fPrice = price;
  return true;
}

bool cl_SetImpactCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  WriteFields(stream);
  return true;
}

bool cl_SetImpactCommand::Load(kernel::cl_SerializeStream& stream) {
  // The && makes sure the base part is read before the remaining bytes are counted; counted
  // earlier, they would include the base's own data.
  return cl_SimCommand::Load(stream) && ReadFields(stream, stream.BytesLeft());
}

bool cl_SetImpactCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  WriteFields(stream);
  return true;
}

bool cl_SetImpactCommand::NetLoad(kernel::i_DataStream& stream) {
  return NetLoadHead(stream) && ReadFields(stream, BytesLeft(stream));
}

// Charges the ship's owner, then adds the impact. A price of zero skips the payment, and so would
// a negative one, which MaySenderAct refuses beforehand. Returns false only if the payment fails.
bool ApplyShipUpgrade(cl_OrvelObject& ship, cl_SetImpactCommand const& command) {
  // Paid first: an upgrade the owner cannot afford changes nothing, not even the slot's old one.
  if (command.GetPrice() > 0.0f && !ship.SpendMoney(command.GetPrice(), "ShipUpgrades", false))
    return false;
  auto const id = static_cast<uint32_t>(command.GetImpactID());
  i_GLImpactHolder& holder = ship.GetImpactHolder();
  // Slot 0 stands for an impact without a slot: it is added as it is, and no earlier entry is
  // removed.
  if (command.GetSlot() == 0) {
    holder.AddImpact(cl_GImpact(id, command.GetValue(), -1.0f));
    return true;
  }
  // The slot's former entry for this impact goes first, so a repeated upgrade replaces it instead
  // of adding to it.
  holder.RemoveImpact(id, command.GetSlot());
  cl_GImpact upgrade(id, command.GetValue(), kSlotTimeType, 0.0f);
  // Marks the entry with its slot, the number that a later upgrade of the same slot hands to
  // RemoveImpact.
  upgrade.SetSource(command.GetSlot());
  holder.AddImpact(upgrade);
  return true;
}

// ---- task finished

cl_CommandTaskFinished::cl_CommandTaskFinished() = default;
cl_CommandTaskFinished::cl_CommandTaskFinished(playcore::cl_SimObject* object,
                                               kernel::cl_CoreNode* task)
    : m_spSimObject(object), m_spTask(task) {}
cl_CommandTaskFinished::~cl_CommandTaskFinished() = default;

cl_SmartPointer<playcore::cl_SimObject> cl_CommandTaskFinished::GetSimObject() const {
  return m_spSimObject;
}
cl_SmartPointer<kernel::cl_CoreNode> cl_CommandTaskFinished::GetTask() const { return m_spTask; }

// Passes the collection on to the object and the task, so that the targets of the links written by
// Save are collected too. An empty link is skipped.
bool cl_CommandTaskFinished::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::CollectObjects(stream)) return false;
  if (m_spSimObject) m_spSimObject->CollectObjects(stream);
  if (m_spTask) m_spTask->CollectObjects(stream);
  return true;
}

bool cl_CommandTaskFinished::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  // Both links are written even when empty, since Load counts on exactly two.
  stream.WriteLinkID(m_spSimObject);
  stream.WriteLinkID(m_spTask);
  return true;
}

bool cl_CommandTaskFinished::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  if (stream.GetClassVersion(m_cs) == 0) return true;
  // Two links of 4 bytes each must remain. Load just takes in their IDs, object first and then
  // task; the pointers are set later in LinkObjects.
  if (stream.BytesLeft() < 2 * kLinkBytes) return false;
  stream.ReadLinkID();
  stream.ReadLinkID();
  return true;
}

bool cl_CommandTaskFinished::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::LinkObjects(stream)) return false;
  // Must skip in the same case as Load: version 0 read no link IDs, so there are none to resolve.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  // Links are resolved in the order Load read them; swapping these two lines would give the
  // object's link to the task.
  m_spSimObject = yarvo::DynamicCast<playcore::cl_SimObject>(stream.LinkSerializeable());
  m_spTask = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  return true;
}

namespace {
// Whether the object exists as a game object and holds an inventory of the type.
bool HoldsInventory(cl_CommandSender const& sender, int id, en_InventoryType type) {
  auto* object = yarvo::DynamicCast<cl_OrvelObject>(sender.GetObject(id));
  return object && object->GetInventory(type);
}
// A price or value that can be paid: a negative one would pay the buyer, an endless or undefined
// one would spoil the money.
bool IsSoundAmount(float value) { return std::isfinite(value) && value >= 0.0f; }
}  // namespace

// The sender must play the target, and both ends of the trade must exist and hold an inventory of
// the named type. A count of zero passes, a negative one does not.
bool cl_SimTradeCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Plays(GetTarget()) && GetItemCnt() >= 0 &&
         HoldsInventory(sender, GetSourceID(), GetSourceInventoryType()) &&
         HoldsInventory(sender, GetDestID(), GetDestInventoryType());
}

bool cl_SimProductionCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Owns(GetTarget());
}

bool cl_SimInventoryRemoveItemCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Owns(GetTarget());
}

// Price and value must both be finite and not negative. The price matters because ApplyShipUpgrade
// charges only for amounts above zero, so a negative or undefined price would get the upgrade
// without payment.
bool cl_SetImpactCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Owns(GetTarget()) && IsSoundAmount(GetPrice()) && IsSoundAmount(GetValue());
}

}  // namespace yarvo::orvelgameobjects
