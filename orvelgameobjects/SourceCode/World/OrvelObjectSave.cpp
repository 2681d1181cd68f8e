// The game object's savegame record. It follows the record of cl_MeasureSimObject; every subclass
// writes its own after it. Load reads the whole record into a staging copy first and takes it only
// when every part has read, so a damaged record leaves the object's own members as they were.
// Links are read as IDs in Load and bound in LinkObjects, in the same order.
#include <utility>

#include "RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/Settlement.h"
#include "os/ByteOrder.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

using platform::os::GetLE32;
using platform::os::GetLE64;
using platform::os::PutLE32;
using platform::os::PutLE64;
using record::ReadBool;
using record::ReadFloat;
using record::ReadInt;
using record::ReadLink;

// The longest text of a record: timer, impact and icon names, the quest, the object's name.
constexpr int kMaxTextBytes = 4096;
// The most entries a record's tagged count can say.
constexpr std::size_t kMaxCount = 0xFFFFFF;
// The bytes of the state mask.
constexpr int kMaskBytes = 8;
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kBadCount = 0xFFFFFFFFu;

services::cl_LogSystem& OrvelObjectSaveLog() { return *services::cl_LogSystem::GetInstance(); }

// A tagged count whose entries take at least `minBytes` each; -1 when it is untagged or the bytes
// left cannot hold it.
int ReadCount(kernel::cl_SerializeStream& stream, int minBytes) {
  if (stream.BytesLeft() < 4) return -1;
  unsigned const count = stream._LocalMapLoadSize();
  if (count == kBadCount || static_cast<long long>(count) * minBytes > stream.BytesLeft())
    return -1;
  return static_cast<int>(count);
}

// Two i32 in the record's byte order.
void WritePair(kernel::cl_SerializeStream& stream, int32_t first, int32_t second) {
  unsigned char bytes[8];
  PutLE32(bytes, static_cast<uint32_t>(first));
  PutLE32(bytes + 4, static_cast<uint32_t>(second));
  stream.WriteBuffer(bytes, 8);
}

void WriteMask(kernel::cl_SerializeStream& stream, uint64_t mask) {
  unsigned char bytes[kMaskBytes];
  PutLE64(bytes, mask);
  stream.WriteBuffer(bytes, kMaskBytes);
}

bool ReadRaw(kernel::cl_SerializeStream& stream, unsigned char* bytes, int count) {
  return stream.BytesLeft() >= count && stream.ReadBuffer(bytes, count) == count;
}

// What the record of this class holds, read before anything is taken.
struct st_ObjectRecord {
  int32_t m_iDynastyID = -1;
  float m_fHP = 0.0f;
  float m_fMaxHP = 0.0f;
  int32_t m_iHomeID = -1;
  kernel::cl_String m_Quest;
  std::map<kernel::cl_String, cl_OrvelObject::st_RepeatTimer> m_RepeatTimers;
  std::map<kernel::cl_String, uint64_t> m_StateImpacts;
  int32_t m_iBattleID = -1;
  int32_t m_iBattleTargetID = -1;
  int32_t m_iCurrentAnim = -1;
  float m_fCurrentAnimTime = 0.0f;
  uint64_t m_StateFlags = 0;
  kernel::cl_UnicodeString m_ObjectName;
  bool m_HasImpacts = false;
  i_GLImpactHolder m_Impacts;
  bool m_HasScriptCallbacks = false;
  std::vector<cl_SmartPointer<cl_ScriptCallEvent>> m_ScriptCallbacks;
  bool m_HasInventories = false;
  std::map<int32_t, cl_SmartPointer<cl_Inventory>> m_InlineInventories;
  float m_fProcessProgress = -1.0f;
  float m_fProcessMaxProgress = -1.0f;
  kernel::cl_String m_MeasureIcon;
  kernel::cl_String m_StateIcon;
  bool m_bEndlessMoney = false;
};

}  // namespace

bool cl_OrvelObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_MeasureSimObject::CollectObjects(stream)) return false;
  // The servant dynasty is not counted here, but the world holds it and it must be in the stream
  // for the link to name it.
  kernel::cl_Serializeable* const linked[] = {m_spSettlement.Get(), m_spFightCtrl.Get()};
  for (kernel::cl_Serializeable* object : linked) {
    if (object) object->CollectObjects(stream);
  }
  for (auto const& projectile : m_Projectiles) {
    if (projectile) projectile->CollectObjects(stream);
  }
  kernel::cl_Serializeable* const more[] = {m_spScriptContext.Get(), m_spAliasDataHolder.Get(),
                                            DynastyObject(m_pServantDynasty), m_spSquad.Get()};
  for (kernel::cl_Serializeable* object : more) {
    if (object) object->CollectObjects(stream);
  }
  for (auto const& [type, inventory] : m_Inventories) {
    if (inventory) inventory->CollectObjects(stream);
  }
  if (m_spImpactEffectMgr) m_spImpactEffectMgr->CollectObjects(stream);
  return true;
}

bool cl_OrvelObject::Save(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_MeasureSimObject::Save(stream)) return false;
  if (m_RepeatTimers.size() > kMaxCount || m_StateImpacts.size() > kMaxCount) return false;
  stream << static_cast<int>(m_iDynastyID) << m_fHP << m_fMaxHP << static_cast<int>(m_iHomeID);
  stream.WriteLinkID(m_spSettlement.Get());
  stream.WriteLinkID(m_spScriptContext.Get());
  stream.WriteLinkID(m_spAliasDataHolder.Get());
  stream << m_Quest;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_RepeatTimers.size()));
  for (auto const& [name, timer] : m_RepeatTimers) {
    stream << name;
    WritePair(stream, timer.m_Remaining, timer.m_Total);
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_StateImpacts.size()));
  for (auto const& [name, mask] : m_StateImpacts) {
    stream << name;
    WriteMask(stream, mask);
  }
  stream << static_cast<int>(m_iBattleID) << static_cast<int>(m_iBattleTargetID)
         << static_cast<int>(m_iCurrentAnim) << m_fCurrentAnimTime;
  stream.WriteLinkID(m_spFightCtrl.Get());
  stream << kMaskBytes;
  WriteMask(stream, m_StateFlags);
  stream << m_ObjectName;
  if (!m_ImpactHolder.Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_ScriptCallbacks.size()));
  for (auto const& call : m_ScriptCallbacks) {
    stream << static_cast<unsigned char>(call ? 1 : 0);
    if (call && !call->Save(stream)) return false;
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Projectiles.size()));
  for (auto const& projectile : m_Projectiles) stream.WriteLinkID(projectile.Get());
  stream.WriteLinkID(DynastyObject(m_pServantDynasty));
  stream.WriteLinkID(m_spSquad.Get());
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Inventories.size()));
  for (auto const& [type, inventory] : m_Inventories) {
    unsigned char bytes[4];
    PutLE32(bytes, static_cast<uint32_t>(type));
    stream.WriteBuffer(bytes, 4);
    stream.WriteLinkID(inventory.Get());
  }
  stream.WriteLinkID(m_spImpactEffectMgr.Get());
  stream << m_fProcessProgress << m_fProcessMaxProgress << m_MeasureIcon << m_StateIcon
         << m_bEndlessMoney;
  return true;
}

bool cl_OrvelObject::Load(kernel::cl_SerializeStream& stream) {
  m_LoadedLinks.clear();
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    OrvelObjectSaveLog().LogError(
        "#E cl_OrvelObject::Load : record version %u is newer than this game's %u", version,
        kRecordVersion);
    return false;
  }
  // Before 6 the record began with a value that nothing reads, ahead of the base's record.
  if (version < 6) {
    int32_t dropped = 0;
    if (!ReadInt(stream, dropped)) return false;
  }
  if (!playcore::cl_MeasureSimObject::Load(stream)) return false;

  // Members a layout does not hold keep what they are; the state mask is 0 before 6.
  st_ObjectRecord read;
  read.m_iDynastyID = m_iDynastyID;
  read.m_fHP = m_fHP;
  read.m_fMaxHP = m_fMaxHP;
  read.m_iHomeID = m_iHomeID;
  read.m_Quest = m_Quest;
  read.m_RepeatTimers = m_RepeatTimers;
  read.m_StateImpacts = m_StateImpacts;
  read.m_iBattleID = m_iBattleID;
  read.m_iBattleTargetID = m_iBattleTargetID;
  read.m_iCurrentAnim = m_iCurrentAnim;
  read.m_fCurrentAnimTime = m_fCurrentAnimTime;
  read.m_ObjectName = m_ObjectName;
  read.m_fProcessProgress = m_fProcessProgress;
  read.m_fProcessMaxProgress = m_fProcessMaxProgress;
  read.m_MeasureIcon = m_MeasureIcon;
  read.m_StateIcon = m_StateIcon;
  read.m_bEndlessMoney = m_bEndlessMoney;
  std::vector<st_LoadedLink> links;
  auto link = [&](en_LoadedLink kind, int32_t type = 0) {
    if (!ReadLink(stream)) return false;
    links.push_back({kind, type, nullptr});
    return true;
  };

  // Before 8: a flag that nothing reads.
  if (version < 8) {
    bool dropped = false;
    if (!ReadBool(stream, dropped)) return false;
  }
  // Versions 0 and 1 kept neither owner, hit points nor home: they stay as constructed.
  if (version >= 2) {
    if (!ReadInt(stream, read.m_iDynastyID) || !ReadFloat(stream, read.m_fHP) ||
        !ReadFloat(stream, read.m_fMaxHP) || !ReadInt(stream, read.m_iHomeID)) {
      return false;
    }
  }
  // Before 22: an optional block of two texts, a float and an int that later layouts dropped.
  if (version < 22) {
    bool present = false;
    if (!ReadBool(stream, present)) return false;
    if (present) {
      kernel::cl_String dropped;
      float droppedFloat = 0.0f;
      int32_t droppedInt = 0;
      if (!record::ReadText(stream, dropped, kMaxTextBytes) ||
          !record::ReadText(stream, dropped, kMaxTextBytes) || !ReadFloat(stream, droppedFloat) ||
          !ReadInt(stream, droppedInt)) {
        return false;
      }
    }
  }
  // Before 7 the settlement was the property "Hometown" (PostLoadObjects).
  if (version > 6 && !link(en_LoadedLink::SETTLEMENT)) return false;
  if (version > 12 && (!link(en_LoadedLink::SCRIPT_CONTEXT) || !link(en_LoadedLink::ALIAS_HOLDER)))
    return false;
  if (version >= 3 && !record::ReadText(stream, read.m_Quest, kMaxTextBytes)) return false;
  if (version >= 5) {
    int const count = ReadCount(stream, 4 + 8);
    if (count < 0) return false;
    read.m_RepeatTimers.clear();
    for (int i = 0; i < count; ++i) {
      kernel::cl_String name;
      unsigned char bytes[8];
      if (!record::ReadText(stream, name, kMaxTextBytes) || !ReadRaw(stream, bytes, 8))
        return false;
      read.m_RepeatTimers[name] = {static_cast<int32_t>(GetLE32(bytes)),
                                   static_cast<int32_t>(GetLE32(bytes + 4))};
    }
  }
  if (version >= 10) {
    int const count = ReadCount(stream, 4 + kMaskBytes);
    if (count < 0) return false;
    read.m_StateImpacts.clear();
    for (int i = 0; i < count; ++i) {
      kernel::cl_String name;
      unsigned char bytes[kMaskBytes];
      if (!record::ReadText(stream, name, kMaxTextBytes) || !ReadRaw(stream, bytes, kMaskBytes))
        return false;
      read.m_StateImpacts[name] = GetLE64(bytes);
    }
    if (!ReadInt(stream, read.m_iBattleID) || !ReadInt(stream, read.m_iBattleTargetID))
      return false;
  }
  if (version >= 11) {
    if (!ReadInt(stream, read.m_iCurrentAnim) || !ReadFloat(stream, read.m_fCurrentAnimTime) ||
        !link(en_LoadedLink::FIGHT_CTRL)) {
      return false;
    }
  }
  // The state mask, from 6 on with its size: a shorter mask fills the low bytes, a longer one
  // keeps its first eight. Before 6 the object had no states saved.
  if (version >= 6) {
    int32_t size = 0;
    if (!ReadInt(stream, size) || size < 0 || size > stream.BytesLeft()) return false;
    unsigned char bytes[kMaskBytes] = {};
    if (!ReadRaw(stream, bytes, size < kMaskBytes ? size : kMaskBytes)) return false;
    for (int32_t rest = size - kMaskBytes; rest > 0; --rest) {
      unsigned char dropped = 0;
      if (!ReadRaw(stream, &dropped, 1)) return false;
    }
    read.m_StateFlags = GetLE64(bytes);
  }
  if (version >= 9) {
    if (!record::ReadUnicodeText(stream, read.m_ObjectName, kMaxTextBytes)) return false;
  }
  if (version >= 17) {
    if (!read.m_Impacts.Load(stream)) return false;
    read.m_HasImpacts = true;
  }
  if (version > 12) {
    int const count = ReadCount(stream, 1);
    if (count < 0) return false;
    read.m_HasScriptCallbacks = true;
    for (int i = 0; i < count; ++i) {
      unsigned char present = 0;
      if (!ReadRaw(stream, &present, 1) || present > 1) return false;
      cl_SmartPointer<cl_ScriptCallEvent> call;
      if (present) {
        call = new cl_ScriptCallEvent();
        if (!call->Load(stream)) return false;
      }
      read.m_ScriptCallbacks.push_back(call);
    }
  }
  if (version >= 12) {
    int const count = ReadCount(stream, 4);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
      if (!link(en_LoadedLink::PROJECTILE)) return false;
    }
  }
  if (version >= 14 && !link(en_LoadedLink::SERVANT_DYNASTY)) return false;
  if (version >= 15 && !link(en_LoadedLink::SQUAD)) return false;
  if (version >= 19) {
    int const count = ReadCount(stream, 4 + 4);
    if (count < 0) return false;
    read.m_HasInventories = true;
    for (int i = 0; i < count; ++i) {
      unsigned char bytes[4];
      if (!ReadRaw(stream, bytes, 4) ||
          !link(en_LoadedLink::INVENTORY, static_cast<int32_t>(GetLE32(bytes)))) {
        return false;
      }
    }
  } else if (version >= 16) {
    // 16 to 18 kept each inventory's record inside this one.
    int const count = ReadCount(stream, 4 + 1);
    if (count < 0) return false;
    read.m_HasInventories = true;
    for (int i = 0; i < count; ++i) {
      unsigned char bytes[4];
      bool present = false;
      if (!ReadRaw(stream, bytes, 4) || !ReadBool(stream, present)) return false;
      int32_t const type = static_cast<int32_t>(GetLE32(bytes));
      cl_SmartPointer<cl_Inventory> inventory;
      if (present) {
        inventory = new cl_Inventory();
        if (!inventory->Load(stream)) return false;
        links.push_back({en_LoadedLink::INLINE_INVENTORY, type, inventory});
      }
      read.m_InlineInventories[type] = inventory;
    }
  }
  if (version >= 18 && !link(en_LoadedLink::IMPACT_EFFECTS)) return false;
  // Version 22 alone kept one more link here.
  if (version == 22 && !link(en_LoadedLink::DROPPED)) return false;
  if (version >= 20) {
    if (!ReadFloat(stream, read.m_fProcessProgress) ||
        !ReadFloat(stream, read.m_fProcessMaxProgress))
      return false;
  }
  if (version >= 21) {
    if (!record::ReadText(stream, read.m_MeasureIcon, kMaxTextBytes) ||
        !record::ReadText(stream, read.m_StateIcon, kMaxTextBytes)) {
      return false;
    }
  }
  if (version >= 24 && !ReadBool(stream, read.m_bEndlessMoney)) return false;

  // The whole record has read: take it.
  m_iDynastyID = read.m_iDynastyID;
  m_pDynastyCache = nullptr;
  m_fHP = read.m_fHP;
  m_fMaxHP = read.m_fMaxHP;
  m_iHomeID = read.m_iHomeID;
  m_pHomeCache = nullptr;
  m_Quest = read.m_Quest;
  m_RepeatTimers = std::move(read.m_RepeatTimers);
  m_StateImpacts = std::move(read.m_StateImpacts);
  m_iBattleID = read.m_iBattleID;
  m_iBattleTargetID = read.m_iBattleTargetID;
  m_iCurrentAnim = read.m_iCurrentAnim;
  m_fCurrentAnimTime = read.m_fCurrentAnimTime;
  m_StateFlags = read.m_StateFlags;
  m_ObjectName = read.m_ObjectName;
  if (read.m_HasImpacts) m_ImpactHolder.TakeRecord(read.m_Impacts);
  if (read.m_HasScriptCallbacks) m_ScriptCallbacks = std::move(read.m_ScriptCallbacks);
  if (read.m_HasInventories) {
    m_Inventories = std::move(read.m_InlineInventories);
    FindInventoriesAtHand();
  }
  m_fProcessProgress = read.m_fProcessProgress;
  m_fProcessMaxProgress = read.m_fProcessMaxProgress;
  m_MeasureIcon = read.m_MeasureIcon;
  m_StateIcon = read.m_StateIcon;
  m_bEndlessMoney = read.m_bEndlessMoney;
  if (version >= 12) m_Projectiles.clear();
  m_LoadedLinks = std::move(links);
  return true;
}

bool cl_OrvelObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_MeasureSimObject::LinkObjects(stream)) return false;
  std::vector<st_LoadedLink> const links = std::move(m_LoadedLinks);
  m_LoadedLinks.clear();
  bool result = true;
  for (st_LoadedLink const& loaded : links) {
    if (loaded.m_Kind == en_LoadedLink::INLINE_INVENTORY) {
      // Its own links were read inside this record, so they come at this place.
      if (!loaded.m_spInventory->LinkObjects(stream)) result = false;
      continue;
    }
    kernel::cl_Serializeable* const object = stream.LinkSerializeable();
    switch (loaded.m_Kind) {
      case en_LoadedLink::SETTLEMENT:
        m_spSettlement = ::yarvo::DynamicCast<cl_Settlement>(object);
        break;
      case en_LoadedLink::SCRIPT_CONTEXT:
        m_spScriptContext = ::yarvo::DynamicCast<playcore::cl_ScriptRunContext>(object);
        break;
      case en_LoadedLink::ALIAS_HOLDER:
        m_spAliasDataHolder = ::yarvo::DynamicCast<playcore::cl_AliasDataHolder>(object);
        break;
      case en_LoadedLink::FIGHT_CTRL:
        m_spFightCtrl = ::yarvo::DynamicCast<cl_FightCtrl>(object);
        break;
      case en_LoadedLink::PROJECTILE:
        // Every entry is a projectile in flight: a link to anything else leaves none.
        if (auto* projectile = ::yarvo::DynamicCast<i_Projectile>(object))
          m_Projectiles.emplace_back(projectile);
        break;
      case en_LoadedLink::SERVANT_DYNASTY:
        m_pServantDynasty = AsDynasty(object);
        break;
      case en_LoadedLink::INVENTORY:
        PutInventory(loaded.m_Type, ::yarvo::DynamicCast<cl_Inventory>(object));
        break;
      case en_LoadedLink::SQUAD:
        // Bound as it was saved: the squad's own record names its members.
        m_spSquad = ::yarvo::DynamicCast<cl_AISquad>(object);
        break;
      case en_LoadedLink::IMPACT_EFFECTS:
        m_spImpactEffectMgr = ::yarvo::DynamicCast<cl_ImpactEffectMgr>(object);
        break;
      case en_LoadedLink::INLINE_INVENTORY:
      case en_LoadedLink::DROPPED:
        break;
    }
  }
  return result;
}

bool cl_OrvelObject::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 16) {
    if (auto* stock = ::yarvo::DynamicCast<cl_Inventory>(FindChild("Stock")))
      AddInventory(stock, INVENTORY_STD);
  }
  if (version < 7 && m_pWorld) {
    int32_t hometown = -1;
    if (GetValueInt("Hometown", hometown)) {
      m_spSettlement = ::yarvo::DynamicCast<cl_Settlement>(
          static_cast<cl_Root*>(m_pWorld->GetObjectByID(hometown)));
    }
  }
  return playcore::cl_MeasureSimObject::PostLoadObjects(stream);
}

}  // namespace yarvo::orvelgameobjects
