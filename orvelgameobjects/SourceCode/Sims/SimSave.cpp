// The sim's savegame record, after the moving object's: flags, work, family, the character
// system, needs, appointments, behaviour values, model, names, datebook, liaison and courting,
// emotes, office, cutscene, dead spouses, the dead body's time-out and the cart driver. Every
// older class version loads; a damaged record fails whole and changes nothing.
#include <cstring>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/Sim.h"
#include "os/ByteOrder.h"

namespace yarvo::orvelgameobjects {

namespace {

// Save writes this size before the needs, and Load takes them over only if the stored size is the
// same.
constexpr int kNeedBytes = cl_Sim::kNeedCount * 4;
// The five numbers of an appointment after its key; with the key an entry takes 24 bytes.
constexpr int kDateBytes = 5 * 4;
// Names and datebook texts are short; anything longer is a damaged record.
constexpr int kMaxTextUnits = 4096;
constexpr int kSimSaveMaxNameBytes = 4096;
// Dynasty sims that died before the time-out was saved stay four game days.
constexpr int kOldDynastyDeadTimeOut = 96;

// Writes a tagged count and then four little-endian bytes for each ID, the layout ReadIDs expects:
// three IDs make 12 bytes after the count.
void WriteIDs(kernel::cl_SerializeStream& stream, std::vector<int32_t> const& ids) {
  stream._LocalMapSaveSize(static_cast<unsigned>(ids.size()));
  for (int32_t id : ids) {
    unsigned char bytes[4];
    platform::os::PutLE32(bytes, static_cast<uint32_t>(id));
    stream.WriteBuffer(bytes, 4);
  }
}

// A tagged count the bytes left can hold at `entryBytes` each; false for a wrong tag.
bool ReadCount(kernel::cl_SerializeStream& stream, int entryBytes, unsigned& count) {
  if (stream.BytesLeft() < 4) return false;
  count = stream._LocalMapLoadSize();
  // The product is taken in 64 bits: 200,000,000 entries of 24 bytes are 4,800,000,000, which
  // would overflow an int and could slip past the comparison.
  return count <= static_cast<unsigned>(INT32_MAX) &&
         static_cast<long long>(count) * entryBytes <= stream.BytesLeft();
}

// IDs after their count; an untagged or negative count reads nothing, as older builds did.
bool ReadIDs(kernel::cl_SerializeStream& stream, std::vector<int32_t>& ids) {
  if (stream.BytesLeft() < 4) return false;
  // As an int a count of 0xFFFFFFFF becomes -1 and ends as an empty list, where ReadCount would
  // fail the record.
  int const count = static_cast<int>(stream._LocalMapLoadSize());
  if (count < 1) return true;
  if (!record::Holds(stream, count, 4)) return false;
  for (int i = 0; i < count; ++i) {
    unsigned char bytes[4];
    stream.ReadBuffer(bytes, 4);
    ids.push_back(static_cast<int32_t>(platform::os::GetLE32(bytes)));
  }
  return true;
}

// Reads a group of plain values, left to right, after one length check. The caller adds up `bytes`
// by hand, one for a bool and four for an int or float, and nothing compares that sum with the
// types; a group that is too short is not begun.
template <class... T>
bool ReadPlain(kernel::cl_SerializeStream& stream, int bytes, T&... values) {
  if (stream.BytesLeft() < bytes) return false;
  (stream >> ... >> values);
  return true;
}

}  // namespace

// Offers the stream the objects that Save names only by link ID; LinkObjects binds them again
// after a load.
bool cl_Sim::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::CollectObjects(stream)) return false;
  for (t_BehaviorData const& data : m_BehaviorData) {
    if (data.m_Object) data.m_Object->CollectObjects(stream);
  }
  // A failure of these three, or of a behaviour value's object, does not change the result.
  kernel::cl_Serializeable* const held[] = {m_CharModel.Get(), m_Courting.Get(),
                                            m_CharacterSystem.Get()};
  for (kernel::cl_Serializeable* object : held) {
    if (object) object->CollectObjects(stream);
  }
  bool result = true;
  // A failure here makes the result false, but the remaining objects are still collected.
  kernel::cl_Serializeable* const passing[] = {m_EmoteScript.Get(), m_TextObject.Get(),
                                               m_Cutscene.Get()};
  for (kernel::cl_Serializeable* object : passing) {
    if (object && !object->CollectObjects(stream)) result = false;
  }
  return result;
}

// The order of the fields is the format, and Load walks through it with its version tests. The
// links have an order of their own that LinkObjects repeats: character system, behaviour objects,
// model, courting, emote script, text object, cutscene.
bool cl_Sim::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Save(stream)) return false;
  stream << m_Initialised << m_bPartyMember << m_SpareFlag << m_WantsToQuit << m_CanBeHired;
  stream << m_NextDateID << m_iOfficeIndex << m_iOfficeLevel << m_iMaxOfficeLevel
         << m_WorkingPlaceID << m_ProduceItemID << m_SimType << m_SpouseID << m_FatherID
         << m_MotherID << m_CurrentWorkingPlaceID;
  stream << m_Producing << m_ProduceTargetID;
  WriteIDs(stream, m_Children);
  stream.WriteLinkID(m_CharacterSystem);
  stream << int32_t{kNeedBytes};
  unsigned char needs[kNeedBytes];
  for (int i = 0; i < kNeedCount; ++i) {
    uint32_t bits = 0;
    // The float's bits are copied unchanged into an integer, so PutLE32 can store them in the same
    // byte order on each machine.
    std::memcpy(&bits, &m_Needs[i], 4);
    platform::os::PutLE32(needs + i * 4, bits);
  }
  stream.WriteBuffer(needs, kNeedBytes);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Dates.size()));
  for (auto const& [key, date] : m_Dates) {
    unsigned char bytes[4 + kDateBytes];
    // Load hands these to t_SimDate by position, key first and then fields 1 to 5, so the two
    // orders must stay alike.
    int32_t const fields[] = {key,
                              date.m_LeadTime,
                              date.m_TravelMode,
                              date.m_ArrivalTime,
                              date.m_BuildingID,
                              date.m_MeasureID};
    for (int i = 0; i < 6; ++i)
      platform::os::PutLE32(bytes + i * 4, static_cast<uint32_t>(fields[i]));
    stream.WriteBuffer(bytes, 4 + kDateBytes);
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_BehaviorData.size()));
  for (t_BehaviorData const& data : m_BehaviorData) {
    stream << data.m_Name << data.m_Value << data.m_IsObject;
    // Written for entries without an object too, because Load reads one link for each entry.
    stream.WriteLinkID(data.m_Object.Get());
  }
  stream.WriteLinkID(m_CharModel);
  stream << m_Behavior << m_StandardBehavior << m_FirstName << m_MaidenName;
  // A plain count, unlike the tagged ones of the other lists; Load reads it as an ordinary int.
  stream << static_cast<int32_t>(m_Datebook.size());
  for (t_DatebookEntry const& entry : m_Datebook) {
    entry.m_Time.Save(stream);
    stream << entry.m_BuildingID << entry.m_Text << entry.m_Text2;
  }
  stream << m_LiaisonSimID << m_LiaisonTimer << m_CourtLoverID;
  stream.WriteLinkID(m_Courting);
  stream << m_CourtingCooldown << m_EmoteTimeLeft;
  stream.WriteLinkID(m_EmoteScript);
  stream.WriteLinkID(m_TextObject.Get());
  stream << m_TextEmoteIndex << m_TextEmoteElapsed << m_NextTextEmoteTime << m_iOfficeSettlementID
         << m_LastDynastyID << m_Invisible;
  stream.WriteLinkID(m_Cutscene.Get());
  WriteIDs(stream, m_DeadSpouses);
  stream << m_DeadTimeOut << m_CartDriver;
  return true;
}

namespace {

// Everything the record sets, read before any of it is applied.
struct st_SimRecord {
  // The defaults are what a sim gets when its record is too old to hold a value, such as -1 for
  // the liaison before version 4.
  bool m_Initialised = false, m_PartyMember = false, m_SpareFlag = false, m_WantsToQuit = false,
       m_CanBeHired = true;
  int32_t m_NextDateID = 1, m_OfficeIndex = -1, m_OfficeLevel = -1, m_MaxOfficeLevel = 0,
          m_WorkingPlaceID = -1;
  int32_t m_ProduceItemID = 0, m_SimType = 0, m_SpouseID = -1, m_FatherID = -1, m_MotherID = -1;
  int32_t m_CurrentWorkingPlaceID = -1;
  bool m_Producing = false;
  int32_t m_ProduceTargetID = -1;
  std::vector<int32_t> m_Children;
  // This flag and the two other m_Has... ones tell a value that was read from a mere default, so
  // that Load can treat the sim differently without one.
  bool m_HasNeeds = false;
  float m_Needs[cl_Sim::kNeedCount] = {};
  std::map<int32_t, t_SimDate> m_Dates;
  std::vector<t_BehaviorData> m_BehaviorData;
  kernel::cl_String m_Behavior, m_StandardBehavior;
  kernel::cl_UnicodeString m_FirstName, m_MaidenName;
  std::set<t_DatebookEntry> m_Datebook;
  int32_t m_LiaisonSimID = -1, m_LiaisonTimer = 0, m_CourtLoverID = -1, m_CourtingCooldown = 0;
  float m_EmoteTimeLeft = -1.0f;
  int32_t m_TextEmoteIndex = -1;
  float m_TextEmoteElapsed = -1.0f, m_NextTextEmoteTime = -1.0f;
  int32_t m_OfficeSettlementID = -1, m_LastDynastyID = -1;
  bool m_Invisible = false, m_HasInvisible = false;
  std::vector<int32_t> m_DeadSpouses;
  int32_t m_DeadTimeOut = 3;
  bool m_CartDriver = false, m_HasDeadTimeOut = false;
};

}  // namespace

// Reads everything into `r` and returns false at the first thing that does not fit; the sim's own
// fields are set only after the last read. Link IDs are just passed over here.
bool cl_Sim::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Load(stream)) return false;
  unsigned const v = stream.GetClassVersion(m_cs);
  st_SimRecord r;
  // Copied in because records before version 10 hold only a flag, which is worked out below from
  // the place the sim has now.
  r.m_CurrentWorkingPlaceID = m_CurrentWorkingPlaceID;
  // Five flags of one byte and eight ints of four: 37 bytes.
  if (!ReadPlain(stream, 5 + 8 * 4, r.m_Initialised, r.m_PartyMember, r.m_SpareFlag,
                 r.m_WantsToQuit, r.m_CanBeHired, r.m_NextDateID, r.m_OfficeIndex, r.m_OfficeLevel,
                 r.m_MaxOfficeLevel, r.m_WorkingPlaceID, r.m_ProduceItemID, r.m_SimType,
                 r.m_SpouseID))
    return false;
  int32_t dropped = 0;
  // Version 3 and before kept one more int here that nothing reads.
  if (v < 4 && !ReadPlain(stream, 4, dropped)) return false;
  if (!ReadPlain(stream, 8, r.m_FatherID, r.m_MotherID)) return false;
  if (v < 10) {
    // The current workplace was a flag: working at the current place or else the employer.
    bool working = false;
    if (!ReadPlain(stream, 1, working)) return false;
    // With the flag set, no current place and employer 12, the result is 12; with a current place
    // of 30 it is 30. Without the flag it is -1.
    r.m_CurrentWorkingPlaceID =
        working ? (r.m_CurrentWorkingPlaceID > 0 ? r.m_CurrentWorkingPlaceID : r.m_WorkingPlaceID)
                : -1;
  } else if (!ReadPlain(stream, 4, r.m_CurrentWorkingPlaceID)) {
    return false;
  }
  if (v < 14) {
    // Before version 14 a sim with a current workplace counts as producing.
    r.m_Producing = r.m_CurrentWorkingPlaceID != -1;
  } else if (!ReadPlain(stream, 1, r.m_Producing)) {
    return false;
  }
  if (v > 12 && !ReadPlain(stream, 4, r.m_ProduceTargetID)) return false;
  if (!ReadIDs(stream, r.m_Children)) return false;
  if (stream.BytesLeft() < 4) return false;
  stream.ReadLinkID();  // the character system, resolved in LinkObjects
  if (v >= 18) {
    int32_t size = 0;
    if (!ReadPlain(stream, 4, size) || size < 0 || size > stream.BytesLeft()) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (size > 0) stream.ReadBuffer(bytes.data(), size);
    // Needs of another size, from a build with more or fewer of them, are read past and dropped;
    // the sim then keeps those it has.
    if (size == kNeedBytes) {
      r.m_HasNeeds = true;
      for (int i = 0; i < kNeedCount; ++i) {
        uint32_t const bits = platform::os::GetLE32(bytes.data() + i * 4);
        std::memcpy(&r.m_Needs[i], &bits, 4);
      }
    }
  } else {
    // The needs of older builds are dropped: the sim keeps those it was made with.
    unsigned count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
    if (count > 0) stream.ReadBuffer(bytes.data(), static_cast<int>(count) * 4);
  }
  unsigned count = 0;
  // The count is checked against the bytes left for whole entries, so the reads in the loop need
  // no test of their own.
  if (!ReadCount(stream, 4 + kDateBytes, count)) return false;
  for (unsigned i = 0; i < count; ++i) {
    unsigned char bytes[4 + kDateBytes];
    stream.ReadBuffer(bytes, 4 + kDateBytes);
    auto field = [&bytes](int n) {
      return static_cast<int32_t>(platform::os::GetLE32(bytes + n * 4));
    };
    // If a key comes twice, the later appointment replaces the earlier one.
    r.m_Dates[field(0)] = t_SimDate{field(1), field(2), field(3), field(4), field(5)};
  }
  // A behaviour value: name (count and bytes), float, flag, link.
  if (!ReadCount(stream, 4 + 4 + 1 + 4, count)) return false;
  // ReadCount allows at least 13 bytes an entry, so with 52 bytes left no more than four are made;
  // a wild count cannot ask for huge memory.
  r.m_BehaviorData.resize(count);
  for (t_BehaviorData& data : r.m_BehaviorData) {
    // The 5 covers the float and the flag, the extra 4 the link ID that is read right after them.
    if (!record::ReadText(stream, data.m_Name, kSimSaveMaxNameBytes) ||
        !ReadPlain(stream, 5 + 4, data.m_Value, data.m_IsObject))
      return false;
    stream.ReadLinkID();
  }
  if (stream.BytesLeft() < 4) return false;
  stream.ReadLinkID();  // the character model
  if (!record::ReadText(stream, r.m_Behavior, kSimSaveMaxNameBytes) ||
      !record::ReadText(stream, r.m_StandardBehavior, kSimSaveMaxNameBytes) ||
      !record::ReadUnicodeText(stream, r.m_FirstName, kMaxTextUnits) ||
      !record::ReadUnicodeText(stream, r.m_MaidenName, kMaxTextUnits))
    return false;
  if (v >= 4) {
    int32_t entries = 0;
    // An entry holds at least its time, its building and one text count.
    if (!ReadPlain(stream, 4, entries) || !record::Holds(stream, entries, 6 + 4 + 4)) return false;
    for (int32_t i = 0; i < entries; ++i) {
      t_DatebookEntry entry;
      if (!entry.m_Time.Load(stream) || !ReadPlain(stream, 4, entry.m_BuildingID)) return false;
      kernel::cl_UnicodeString droppedText;
      kernel::cl_String droppedNarrow;
      // Version 17 fills both texts. Version 16 has two wide texts to pass over, 11 to 15 one wide
      // and 4 to 10 one narrow, and an entry from before 16 gets a fixed text instead.
      if (v >= 17) {
        if (!record::ReadUnicodeText(stream, entry.m_Text, kMaxTextUnits) ||
            !record::ReadUnicodeText(stream, entry.m_Text2, kMaxTextUnits))
          return false;
      } else {
        // Older entries kept texts of their own that nothing shows any more.
        bool const read = v >= 11 ? record::ReadUnicodeText(stream, droppedText, kMaxTextUnits)
                                  : record::ReadText(stream, droppedNarrow, kSimSaveMaxNameBytes);
        if (!read) return false;
        if (v >= 16) {
          if (!record::ReadUnicodeText(stream, droppedText, kMaxTextUnits)) return false;
        } else {
          entry.m_Text = "old savegame";
        }
      }
      // The datebook is a set, so an entry that its ordering finds equal to an earlier one is not
      // added.
      r.m_Datebook.insert(entry);
    }
  }
  if (v > 3) {
    // The 8 bytes tested after the three ints are the courtship's link and the cooldown, which is
    // why neither is checked again.
    if (!ReadPlain(stream, 12, r.m_LiaisonSimID, r.m_LiaisonTimer, r.m_CourtLoverID) ||
        stream.BytesLeft() < 8)
      return false;
    stream.ReadLinkID();  // the courtship
    stream >> r.m_CourtingCooldown;
  }
  // Builds before version 15 kept one more int here.
  if (v < 15 && !ReadPlain(stream, 4, dropped)) return false;
  if (v >= 5) {
    if (!ReadPlain(stream, 4, r.m_EmoteTimeLeft) || stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();  // the emote script
  }
  if (v >= 6) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();  // the text object
    if (!ReadPlain(stream, 12, r.m_TextEmoteIndex, r.m_TextEmoteElapsed, r.m_NextTextEmoteTime))
      return false;
  }
  if (v >= 7 && !ReadPlain(stream, 4, r.m_OfficeSettlementID)) return false;
  if (v >= 8 && !ReadPlain(stream, 4, r.m_LastDynastyID)) return false;
  if (v >= 9) {
    // Older records say nothing about this, so SetInvisible is called only when the value was
    // really read.
    if (!ReadPlain(stream, 1, r.m_Invisible)) return false;
    r.m_HasInvisible = true;
  }
  if (v >= 12) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();  // the cutscene
  }
  if (v >= 18 && !ReadIDs(stream, r.m_DeadSpouses)) return false;
  if (v >= 19) {
    if (!ReadPlain(stream, 5, r.m_DeadTimeOut, r.m_CartDriver)) return false;
    r.m_HasDeadTimeOut = true;
  }

  // Nothing can fail from here on. A new check belongs above this line, or a bad record would
  // leave the sim half changed.
  m_Initialised = r.m_Initialised;
  m_bPartyMember = r.m_PartyMember;
  m_SpareFlag = r.m_SpareFlag;
  m_WantsToQuit = r.m_WantsToQuit;
  m_CanBeHired = r.m_CanBeHired;
  m_NextDateID = r.m_NextDateID;
  m_iOfficeIndex = r.m_OfficeIndex;
  m_iOfficeLevel = r.m_OfficeLevel;
  m_iMaxOfficeLevel = r.m_MaxOfficeLevel;
  m_WorkingPlaceID = r.m_WorkingPlaceID;
  m_ProduceItemID = r.m_ProduceItemID;
  m_SimType = r.m_SimType;
  m_SpouseID = r.m_SpouseID;
  m_FatherID = r.m_FatherID;
  m_MotherID = r.m_MotherID;
  m_CurrentWorkingPlaceID = r.m_CurrentWorkingPlaceID;
  m_Producing = r.m_Producing;
  m_ProduceTargetID = r.m_ProduceTargetID;
  // Children, datebook entries and dead spouses are added to what the sim already has, while
  // appointments and behaviour values replace it.
  m_Children.insert(m_Children.end(), r.m_Children.begin(), r.m_Children.end());
  if (r.m_HasNeeds) std::memcpy(m_Needs, r.m_Needs, sizeof(m_Needs));
  m_Dates = std::move(r.m_Dates);
  m_BehaviorData = std::move(r.m_BehaviorData);
  m_Behavior = r.m_Behavior;
  m_StandardBehavior = r.m_StandardBehavior;
  m_FirstName = r.m_FirstName;
  m_MaidenName = r.m_MaidenName;
  m_Datebook.insert(r.m_Datebook.begin(), r.m_Datebook.end());
  m_LiaisonSimID = r.m_LiaisonSimID;
  m_LiaisonTimer = r.m_LiaisonTimer;
  m_CourtLoverID = r.m_CourtLoverID;
  m_CourtingCooldown = r.m_CourtingCooldown;
  m_EmoteTimeLeft = r.m_EmoteTimeLeft;
  m_TextEmoteIndex = r.m_TextEmoteIndex;
  m_TextEmoteElapsed = r.m_TextEmoteElapsed;
  m_NextTextEmoteTime = r.m_NextTextEmoteTime;
  m_iOfficeSettlementID = r.m_OfficeSettlementID;
  m_LastDynastyID = r.m_LastDynastyID;
  if (r.m_HasInvisible) {
    m_Invisible = r.m_Invisible;
    SetInvisible(m_Invisible);
  }
  m_DeadSpouses.insert(m_DeadSpouses.end(), r.m_DeadSpouses.begin(), r.m_DeadSpouses.end());
  if (r.m_HasDeadTimeOut) {
    m_DeadTimeOut = r.m_DeadTimeOut;
    m_CartDriver = r.m_CartDriver;
  } else {
    // Before version 19 a dynasty sim's body stayed four game days.
    m_DeadTimeOut = IsDynastySim() ? kOldDynastyDeadTimeOut : 3;
  }
  // LinkObjects needs the version to know which links the record held.
  m_LoadedVersion = v;
  return true;
}

// Each call to LinkSerializeable takes the next link, so the calls must follow the order in which
// Load read the IDs, with the same version tests. An object of the wrong class becomes null.
bool cl_Sim::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::LinkObjects(stream)) return false;
  unsigned const v = m_LoadedVersion;
  m_CharacterSystem = yarvo::DynamicCast<cl_CharacterSystem>(stream.LinkSerializeable());
  if (m_CharacterSystem) m_CharacterSystem->SetSim(this);
  // The list must still have the length Load gave it: one entry more or less would shift the links
  // of all that follow.
  for (t_BehaviorData& data : m_BehaviorData)
    data.m_Object = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  m_CharModel = yarvo::DynamicCast<cl_CharacterModel>(stream.LinkSerializeable());
  // A record of version 3 has no courtship link; without the test this call would take a link that
  // belongs to something else.
  if (v > 3) m_Courting = yarvo::DynamicCast<cl_SimCourting>(stream.LinkSerializeable());
  if (v >= 5)
    m_EmoteScript = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
  if (v >= 6) m_TextObject = yarvo::DynamicCast<cl_OrvelTextObject>(stream.LinkSerializeable());
  if (v >= 12) m_Cutscene = yarvo::DynamicCast<cl_Cutscene>(stream.LinkSerializeable());
  // An emote saved while a text was spoken ends with that text, unless a script started it.
  m_TextEmote = RunsTextEmote();
  // Before version 19 a sim sitting in a vehicle was its driver; the vehicle is known only now
  // that the moving object's links are bound.
  if (v < 19 && IsInVehicle()) m_CartDriver = true;
  // The rules for older records are done with, and the sim now counts as one of the newest layout.
  m_LoadedVersion = kRecordVersion;
  return true;
}

// The members and then the impact effects are made only after the base class has finished its own
// part; if that fails, neither is.
bool cl_Sim::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::PostLoadObjects(stream)) return false;
  CreateMembers();
  MakeImpactEffects();
  return true;
}

}  // namespace yarvo::orvelgameobjects
