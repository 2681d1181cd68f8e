// The dynasty's savegame record, after the game object's: flags, colour, the computer player's
// records, diplomacy, members, memory, statistics, titles, family, numbers, capital, debts, the
// death countdown and (from class version 22) the taxes owed. The computer player's part holds
// its budget hours from class version 23. Every older class version loads.
#include <memory>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "os/ByteOrder.h"

namespace yarvo::orvelgameobjects {

namespace {

// The capital records are raw bytes after their byte count.
constexpr int kCapitalBytes = t_Capital::EN_COUNT * 4;
// Statistics of class versions before 11: ten floats nobody reads any more.
constexpr int kOldStatistics = 10;

void WriteCapital(kernel::cl_SerializeStream& stream, t_Capital const& capital) {
  unsigned char bytes[kCapitalBytes];
  for (int part = 0; part < t_Capital::EN_COUNT; ++part) {
    platform::os::PutLE32(bytes + part * 4, static_cast<uint32_t>(capital[part]));
  }
  stream << int32_t{kCapitalBytes};
  stream.WriteBuffer(bytes, kCapitalBytes);
}

// A byte count other than the record's own is read past and leaves the capital as it was;
// `held` tells whether the record gave one.
bool ReadCapital(kernel::cl_SerializeStream& stream, t_Capital& capital, bool& held) {
  held = false;
  if (stream.BytesLeft() < 4) return false;
  int32_t size = 0;
  stream >> size;
  if (size < 0 || size > stream.BytesLeft()) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size > 0 && stream.ReadBuffer(bytes.data(), size) != size) return false;
  if (size != kCapitalBytes) return true;
  for (int part = 0; part < t_Capital::EN_COUNT; ++part) {
    capital[part] = static_cast<int32_t>(platform::os::GetLE32(bytes.data() + part * 4));
  }
  held = true;
  return true;
}

// The floats one statistics record of class version `v` holds: "BuildingBuild" came with 13,
// the categories from "CostAdministration" on with 14, the sea trade with 20.
int StatisticsFloats(unsigned v) {
  return 4 + (v >= 13 ? 1 : 0) + 20 + (v >= 14 ? 7 : 0) + (v >= 20 ? 2 : 0);
}

// A tagged element count that the bytes left can hold at `entryBytes` each; false for an
// untagged word (a negative count) or one the stream cannot hold.
bool ReadCount(kernel::cl_SerializeStream& stream, int entryBytes, unsigned& count) {
  if (stream.BytesLeft() < 4) return false;
  count = stream._LocalMapLoadSize();
  return count <= static_cast<unsigned>(INT32_MAX) &&
         static_cast<long long>(count) * entryBytes <= stream.BytesLeft();
}

// A plain count followed by that many four-byte entries, read and dropped.
bool SkipList(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < 4) return false;
  int32_t count = 0;
  stream >> count;
  if (count < 0 || static_cast<long long>(count) * 4 > stream.BytesLeft()) return false;
  for (int32_t i = 0; i < count; ++i) {
    unsigned char dropped[4];
    stream.ReadBuffer(dropped, 4);
  }
  return true;
}

}  // namespace

bool cl_Dynasty::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  for (cl_SmartPointer<cl_MovingSimObject> const& member : m_spMembers) {
    if (member) member->CollectObjects(stream);
  }
  if (m_spMemory) m_spMemory->CollectObjects(stream);
  for (cl_OrvelObject* relative : m_Family) {
    if (relative) relative->CollectObjects(stream);
  }
  return true;
}

bool cl_Dynasty::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_bInitialised << m_bPlayer << m_bComputer << m_bDead << m_bShadow;
  stream << m_iFlagNumber << m_fMoney << m_iColorNumber;
  for (float channel : m_Color) stream << channel;
  if (!m_AIStrategy.Save(stream) || !m_AIDynasty.Save(stream)) return false;

  stream._LocalMapSaveSize(static_cast<unsigned>(m_Diplomacy.size()));
  for (auto const& [id, record] : m_Diplomacy) {
    unsigned char raw[4];
    platform::os::PutLE32(raw, static_cast<uint32_t>(id));
    stream.WriteBuffer(raw, 4);
    stream << static_cast<unsigned char>(record ? 1 : 0);
    if (record && !record->Save(stream)) return false;
  }

  for (cl_SmartPointer<cl_MovingSimObject> const& member : m_spMembers)
    stream.WriteLinkID(member.Get());
  stream.WriteLinkID(m_spMemory);
  m_ThisRoundStats.Save(stream);
  m_LastRoundStats.Save(stream);
  m_TotalStats.Save(stream);
  stream << m_fDayStartMoney << m_eNobilityTitle << m_ePendingTitle;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Family.size()));
  for (cl_OrvelObject* relative : m_Family) stream.WriteLinkID(relative);
  stream << m_iFamilyRootID << m_uDynastyMask << m_iDynastyNumber << m_iGrantCountdown << m_iTeam
         << m_iTitleApplicantID;
  WriteCapital(stream, m_Capital);
  WriteCapital(stream, m_CapitalLastRound);
  WriteCapital(stream, m_CapitalThisRound);
  stream << m_bDebtWarned << m_bBankrupt << m_iDeathCountdown;

  // Class version 22: the taxes owed since the last day ping, so that a loaded game (and a peer
  // that joins by it) settles the same day as the game that was saved.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Taxes.size()));
  for (auto const& [settlement, amount] : m_Taxes) stream << settlement << amount;
  return true;
}

bool cl_Dynasty::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  m_bLinksRead = false;
  unsigned const v = stream.GetClassVersion(m_cs);

  // Everything is read into a copy first and taken only when the whole record has been read.
  struct st_Record {
    bool initialised = false, player = false, computer = false, dead = false, shadow = false;
    int32_t flag = -1, color = -1, title = NOBILITY_GEMEINER, pending = NOBILITY_NONE;
    float money = 0.0f, dayStart = 0.0f;
    std::array<float, 4> rgba{};
    int32_t root = 0, number = -1, grant = -1, team = 0, applicant = -1, death = -1;
    uint32_t mask = 0;
    bool warned = false, bankrupt = false;
  } r;
  r.initialised = m_bInitialised;
  r.rgba = m_Color;
  r.mask = m_uDynastyMask;
  r.number = m_iDynastyNumber;
  r.grant = m_iGrantCountdown;
  r.team = m_iTeam;
  r.applicant = m_iTitleApplicantID;
  r.root = m_iFamilyRootID;
  r.death = m_iDeathCountdown;
  r.warned = m_bDebtWarned;
  r.bankrupt = m_bBankrupt;
  r.dead = m_bDead;
  r.pending = m_ePendingTitle;

  int const flags = 5 - (v >= 6 ? 0 : 1);
  if (stream.BytesLeft() < flags + 4 + 4 + 4 + 16) return false;
  stream >> r.initialised >> r.player >> r.computer;
  // The dead flag came with class version 6.
  if (v >= 6) stream >> r.dead;
  stream >> r.shadow >> r.flag >> r.money >> r.color;
  for (float& channel : r.rgba) stream >> channel;

  // The strategy's record is its two weight tables, main first.
  playcore::cl_StrategyWeights strategyMain;
  playcore::cl_StrategyWeights strategyCurrent;
  cl_AIDynasty ai;
  if (!strategyMain.Load(stream) || !strategyCurrent.Load(stream) || !ai.Load(stream)) return false;

  // Before class version 17 a list that nothing reads any more stood here.
  if (v < 17 && !SkipList(stream)) return false;

  t_Diplomacy diplomacy;
  unsigned count = 0;
  if (!ReadCount(stream, 4 + 1, count)) return false;
  for (unsigned i = 0; i < count; ++i) {
    if (stream.BytesLeft() < 4 + 1) return false;
    unsigned char raw[4];
    unsigned char present = 0;
    stream.ReadBuffer(raw, 4);
    stream >> present;
    if (present > 1) return false;
    int32_t const id = static_cast<int32_t>(platform::os::GetLE32(raw));
    std::unique_ptr<t_DiplomaticInfo> record;
    if (present) {
      record = std::make_unique<t_DiplomaticInfo>();
      if (!record->Load(stream)) return false;
    }
    diplomacy[id] = std::move(record);
  }

  if (stream.BytesLeft() < 4 * 4) return false;
  for (int i = 0; i < kMaxMembers; ++i) stream.ReadLinkID();
  stream.ReadLinkID();

  st_DynastyStatistics thisRound = m_ThisRoundStats;
  st_DynastyStatistics lastRound = m_LastRoundStats;
  st_DynastyStatistics total = m_TotalStats;
  if (v >= 11) {
    if (stream.BytesLeft() < 3 * StatisticsFloats(v) * 4) return false;
    thisRound.Load(stream, v);
    lastRound.Load(stream, v);
    total.Load(stream, v);
  } else {
    // The statistics of those versions were ten values that no later layout kept.
    if (stream.BytesLeft() < kOldStatistics * 4) return false;
    for (int i = 0; i < kOldStatistics; ++i) {
      float dropped = 0.0f;
      stream >> dropped;
    }
  }

  if (stream.BytesLeft() < 4 + 4 + (v >= 9 ? 4 : 0)) return false;
  stream >> r.dayStart >> r.title;
  // The pending title came with class version 9.
  if (v >= 9) stream >> r.pending;
  // Versions 2 to 6 kept a list of raw values after the titles.
  if (v >= 2 && v < 7 && !SkipList(stream)) return false;

  int familyLinks = 0;
  t_Capital capital = m_Capital, capitalLast = m_CapitalLastRound, capitalThis = m_CapitalThisRound;
  bool loadedCapital = false;
  t_Taxes taxes = m_Taxes;
  // A record of version 3 ends after the titles: no family, and the rest keeps its defaults.
  if (v >= 4) {
    if (!ReadCount(stream, 4, count)) return false;
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    familyLinks = static_cast<int>(count);
    if (stream.BytesLeft() < 4) return false;
    stream >> r.root;
    if (v >= 5) {
      if (stream.BytesLeft() < 8) return false;
      stream >> r.mask >> r.number;
    }
    if (v >= 8) {
      if (stream.BytesLeft() < 4) return false;
      stream >> r.grant;
    }
    if (v >= 10) {
      if (stream.BytesLeft() < 4) return false;
      stream >> r.team;
    }
    if (v >= 11) {
      if (stream.BytesLeft() < 4) return false;
      stream >> r.applicant;
    }
    bool unused = false;
    if (v >= 15 && !ReadCapital(stream, capital, loadedCapital)) return false;
    if (v >= 16 &&
        (!ReadCapital(stream, capitalLast, unused) || !ReadCapital(stream, capitalThis, unused)))
      return false;
    if (v >= 18) {
      if (stream.BytesLeft() < 1) return false;
      stream >> r.warned;
    }
    if (v >= 19) {
      if (stream.BytesLeft() < 1) return false;
      stream >> r.bankrupt;
    }
    if (v >= 21) {
      if (stream.BytesLeft() < 4) return false;
      stream >> r.death;
    }
    if (v >= 22) {
      if (!ReadCount(stream, 8, count)) return false;
      taxes.clear();
      for (unsigned i = 0; i < count; ++i) {
        int32_t settlement = 0;
        int32_t amount = 0;
        stream >> settlement >> amount;
        taxes[settlement] = amount;
      }
    }
  }

  m_bInitialised = r.initialised;
  m_bPlayer = r.player;
  m_bComputer = r.computer;
  m_bDead = r.dead;
  m_bShadow = r.shadow;
  m_iFlagNumber = r.flag;
  m_fMoney = r.money;
  m_iColorNumber = r.color;
  m_Color = r.rgba;
  m_AIStrategy.GetMain() = std::move(strategyMain);
  m_AIStrategy.Get() = std::move(strategyCurrent);
  m_AIDynasty = ai;
  m_AIDynasty.SetDynasty(this);
  m_Diplomacy = std::move(diplomacy);
  FindTimedDiplomacy();
  // New records, and perhaps another death flag for the others' reckoning.
  m_bRecordsTouched = true;
  if (m_pWorld) m_pWorld->NoteDynastyChange();
  m_ThisRoundStats = thisRound;
  m_LastRoundStats = lastRound;
  m_TotalStats = total;
  m_fDayStartMoney = r.dayStart;
  m_eNobilityTitle = r.title;
  m_ePendingTitle = r.pending;
  m_iFamilyRootID = r.root;
  m_uDynastyMask = r.mask;
  m_iDynastyNumber = r.number;
  m_iGrantCountdown = r.grant;
  m_iTeam = r.team;
  m_iTitleApplicantID = r.applicant;
  m_Capital = capital;
  m_bLoadedCapital = loadedCapital;
  m_CapitalLastRound = capitalLast;
  m_CapitalThisRound = capitalThis;
  m_bDebtWarned = r.warned;
  m_bBankrupt = r.bankrupt;
  m_iDeathCountdown = r.death;
  m_Taxes = std::move(taxes);
  m_iLoadedFamilyLinks = familyLinks;
  m_bLinksRead = true;
  return true;
}

bool cl_Dynasty::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  for (cl_SmartPointer<cl_MovingSimObject>& member : m_spMembers) {
    member = SimMover(AsSim(stream.LinkSerializeable()));
  }
  m_spMemory = yarvo::DynamicCast<cl_SimMemory>(stream.LinkSerializeable());
  // The memory's record does not carry its owner: it comes back from the dynasty.
  if (m_spMemory) m_spMemory->SetOwner(this);
  m_Family.clear();
  // The family holds sims only (a damaged link to the dynasty itself would keep it alive).
  for (int i = 0; i < m_iLoadedFamilyLinks; ++i) {
    if (cl_OrvelObject* relative = SimObject(AsSim(stream.LinkSerializeable()))) {
      m_Family.emplace_back(relative);
    }
  }
  m_iLoadedFamilyLinks = 0;
  return true;
}

bool cl_Dynasty::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (m_iDynastyNumber == -1 && m_pWorld) {
    m_iDynastyNumber = m_pWorld->GetNextDynastyNumber();
    m_uDynastyMask = 1u << (m_iDynastyNumber & 31);
  }
  SetupCheatKey();
  // The capital is valued every five minutes; a record that carries it keeps the value it had,
  // so that the loaded world goes on as the saved one would have (ranks read it). Older records
  // without one are valued now.
  if (!m_bLoadedCapital) CalcCapital();
  m_bLoadedCapital = false;
  // Carts and ships are no children of a dynasty any more.
  for (char const* obsolete : {"Carts", "Ships"}) {
    if (kernel::cl_CoreNode* node = FindChild(obsolete)) node->Remove();
  }
  return cl_OrvelObject::PostLoadObjects(stream);
}

}  // namespace yarvo::orvelgameobjects
