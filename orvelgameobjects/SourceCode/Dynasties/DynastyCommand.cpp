/*
 * Carries a dynasty's orders through savegame and network, then carries them out. An order is an
 * action, a flag and a number whose meaning depends on the action. Save and Load share one field
 * order, NetSave and NetLoad another, so each pair must change together. On arrival
 * cl_Dynasty::ProcessCommand hands trades to ProcessTrade and sorts dynasty orders by action.
 */
#include "orvelgameobjects/DynastyCommand.h"

#include "../World/CommandWire.h"
#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_DynastyCommand, playcore::cl_SimResultCommand, 2)

namespace {
constexpr char const* kCreditNumber = "CreditNumber";
}

bool cl_DynastyCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Save(stream)) return false;
  stream << m_eAction << m_bFlag << m_iParam;
  return true;
}

bool cl_DynastyCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Load(stream)) return false;
  // Records older than version 2 end after the flag: they need 5 bytes instead of 9, and the
  // parameter becomes 0.
  bool const withParam = stream.GetClassVersion(m_cs) >= 2;
  if (stream.BytesLeft() < 4 + 1 + (withParam ? 4 : 0)) return false;
  int action = 0, param = 0;
  bool flag = false;
  stream >> action >> flag;
  if (withParam) stream >> param;
  m_eAction = action;
  m_bFlag = flag;
  m_iParam = param;
  return true;
}

bool cl_DynastyCommand::NetSave(kernel::i_DataStream& stream) {
  // Checked before the base class writes, so a refused action leaves nothing in the stream.
  if (!command_wire::FitsByte(m_eAction, NameOfClass(), "action")) return false;
  int param = m_iParam;
  if (m_eAction == EN_ACTION_CREDIT_STOP) {
    param = 0;  // no slot named: the first
    GetValueInt(kCreditNumber, param);
  }
  if (!cl_SimResultCommand::NetSave(stream)) return false;
  stream << param << static_cast<signed char>(m_eAction)
         << static_cast<signed char>(m_bFlag ? 1 : 0);
  return true;
}

bool cl_DynastyCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimResultCommand::NetLoad(stream) || command_wire::BytesLeft(stream) < 4 + 1 + 1)
    return false;
  int param = 0;
  stream >> param;
  int const action = command_wire::ReadByte(stream);
  int const flag = command_wire::ReadByte(stream);
  m_iParam = param;
  m_eAction = action;
  m_bFlag = flag > 0;
  // Puts the slot back under the name ProcessCommand reads. A CreditNumber of 2 travels as param 2
  // and arrives as both m_iParam and CreditNumber, whatever m_iParam the sender held.
  if (m_eAction == EN_ACTION_CREDIT_STOP) SetValueInt(kCreditNumber, param);
  return true;
}

// ---- execution by the dynasty

bool cl_Dynasty::ProcessCommand(playcore::cl_SimCommand& command) {
  // A trade counts as processed even when it fails: its outcome is in the trade's own result, not
  // in the return value.
  if (auto* trade = yarvo::DynamicCast<cl_SimTradeCommand>(&command)) {
    ProcessTrade(trade);
    return true;
  }
  auto* order = yarvo::DynamicCast<cl_DynastyCommand>(&command);
  if (!order) return true;
  switch (order->m_eAction) {
    case cl_DynastyCommand::EN_ACTION_CREDIT_STOP: {
      int slot = 0;
      order->GetValueInt(kCreditNumber, slot);
      // A slot without a credit, or a payback that fails, leaves the credits as they are.
      CreditStop(slot);
      break;
    }
    case cl_DynastyCommand::EN_ACTION_ADD_MEMBER:
    case cl_DynastyCommand::EN_ACTION_REMOVE_MEMBER: {
      if (!m_pWorld) break;
      // For member orders the parameter is the sim's object ID; an ID that yields no sim changes
      // nothing.
      cl_Sim* sim = AsSim(m_pWorld->GetObjectByID(order->m_iParam));
      if (!sim) break;
      if (order->m_eAction == cl_DynastyCommand::EN_ACTION_ADD_MEMBER) {
        AddMember(*sim);
      } else {
        RemoveMember(*sim);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

bool cl_Dynasty::ProcessTrade(cl_SimTradeCommand* trade) {
  if (!trade) return false;
  // Without a world both parties are null, and the trade ends as illegal.
  auto const party = [this](int id) {
    return m_pWorld ? yarvo::DynamicCast<cl_OrvelObject>(m_pWorld->GetObjectByID(id)) : nullptr;
  };
  cl_OrvelObject* seller = party(trade->GetSourceID());
  cl_OrvelObject* buyer = party(trade->GetDestID());
  if (!seller || !buyer) {
    trade->SetResult(TRANSFER_ERROR_ILLEGAL);
    return false;
  }
  // The buyer precedes the seller, yet the inventory types run source first. True means only that
  // the transfer was tried.
  trade->SetResult(cl_OrvelWorld::Transfer(
      this, buyer, seller, trade->GetSourceInventoryType(), trade->GetDestInventoryType(),
      trade->GetItemID(), trade->GetItemCnt(), false, trade->CheckLoadingDistance()));
  return true;
}

// Decided by the command's target alone, whatever the action.
bool cl_DynastyCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Plays(GetTarget());
}

}  // namespace yarvo::orvelgameobjects
