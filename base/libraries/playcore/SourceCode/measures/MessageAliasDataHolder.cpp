/*
 * Carries a set of named objects and values between peers and through savegames. The network form
 * replaces each name by a one-byte index into a process-wide table, so both ends must have
 * registered the same names in the same order. It consists of an alias section and a value
 * section, each closed by an end kind, and the reader takes in both before it changes the holder.
 * Savegames keep full names and are restored in steps: Load reads the entries, LinkObjects fetches
 * the positions, PostLoadObjects creates the aliases. Simulation objects travel as IDs, so the
 * world must be set before they are resolved.
 */
#include "playcore/MessageAliasDataHolder.h"

#include <cstring>
#include <vector>

#include "kernel/DataStream.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/Testing.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_MessageAliasDataHolder, cl_AliasDataHolder, 0)

namespace {

services::cl_LogSystem& MessageAliasDataHolderLog() {
  return *services::cl_LogSystem::GetInstance();
}

// The registered names by index. Filled at start-up and never emptied; never destroyed either,
// so that holders going at process exit can still look names up.
struct st_NameTable {
  kernel::cl_String m_Names[cl_MessageAliasDataHolder::ms_MaxAliasNames];
  // Serves as the next free index as well, so the first registered name gets index 1 and 0 can
  // stand for "not found".
  unsigned char m_Count = 1;  // entry 0 names nothing
};
st_NameTable& Names() {
  static auto* table = new st_NameTable();
  return *table;
}

// Shared by all holders of the process. The reference is weak, so it does not keep the world
// alive, and readers must expect null.
cl_WeakPointer<cl_SimWorld>& ReadingWorld() {
  static auto* world = new cl_WeakPointer<cl_SimWorld>();
  return *world;
}

// The smallest bytes a saved alias takes: the name's length, the kind and its int32.
constexpr int kMessageAliasDataHolderMinSavedAlias = 9;

// Compared with the size of an item before it is read, so that truncated data ends in an error and
// not in a read past the end.
int BytesLeft(kernel::i_DataStream& stream) { return stream.GetSize() - stream.Tell(); }

// One entry of a network form as read, applied only once the whole form has been read.
struct st_NetEntry {
  signed char m_Kind = 0;
  unsigned char m_Index = 0;
  services::cl_Vector3 m_Position;
  int32_t m_Number = 0;  // the move area of a position, the identifier of an object
  float m_fValue = 0.0f;
  kernel::cl_String m_Text;
};

// The payload of each kind after its index byte; a string's bytes follow its length.
int PayloadBytes(signed char kind) {
  switch (kind) {
    case cl_MessageAliasDataHolder::EN_NETKIND_POSITION:
      // Three coordinates and the move area at four bytes each.
      return 16;
    case cl_MessageAliasDataHolder::EN_NETKIND_OBJECT:
    case cl_MessageAliasDataHolder::EN_NETKIND_STRING:
    case cl_MessageAliasDataHolder::EN_NETKIND_FLOAT:
      // For a string this covers just the length; ReadSection checks the text itself once the
      // length is known.
      return 4;
    default:
      return -1;
  }
}

// Reads one section of entries up to its end kind. Only the kinds of the section are taken.
bool ReadSection(kernel::i_DataStream& stream, bool values, std::vector<st_NetEntry>& out) {
  char const* const what = values ? "Property" : "Alias";
  for (;;) {
    // The end kind is required, so running out of bytes is an error even if all entries so far
    // were complete.
    if (BytesLeft(stream) < 1) {
      MessageAliasDataHolderLog().LogError(
          "@Measures MessageDataHolder : the %s section ends early", what);
      return false;
    }
    signed char kind = 0;
    stream >> kind;
    if (kind == cl_MessageAliasDataHolder::EN_NETKIND_END) return true;
    bool const known = values ? (kind == cl_MessageAliasDataHolder::EN_NETKIND_STRING ||
                                 kind == cl_MessageAliasDataHolder::EN_NETKIND_FLOAT)
                              : (kind == cl_MessageAliasDataHolder::EN_NETKIND_POSITION ||
                                 kind == cl_MessageAliasDataHolder::EN_NETKIND_OBJECT);
    if (!known) {
      // Its payload is unknown too: reading on would take its bytes for the next entry.
      MessageAliasDataHolderLog().LogError("@Measures MessageDataHolder : %s kind %i unknown", what,
                                           kind);
      return false;
    }
    // The extra byte is the index: a position needs 1 + 16 = 17 bytes after its kind, a float 1 +
    // 4 = 5.
    if (BytesLeft(stream) < 1 + PayloadBytes(kind)) {
      MessageAliasDataHolderLog().LogError(
          "@Measures MessageDataHolder : %s entry of kind %i ends early", what, kind);
      return false;
    }
    // The index is written unsigned and read back as the same byte.
    signed char rawIndex = 0;
    stream >> rawIndex;
    st_NetEntry entry;
    entry.m_Kind = kind;
    entry.m_Index = static_cast<unsigned char>(rawIndex);
    // GetAliasName gives null past the end of the table but an empty name for entry 0, hence the
    // separate test for 0. An index unknown here means the two tables differ, and the whole form
    // is given up.
    if (!cl_MessageAliasDataHolder::GetAliasName(entry.m_Index) || entry.m_Index == 0) {
      MessageAliasDataHolderLog().LogError("@Measures MessageDataHolder : %s Idx not found %i",
                                           what, entry.m_Index);
      return false;
    }
    switch (kind) {
      case cl_MessageAliasDataHolder::EN_NETKIND_POSITION:
        stream >> entry.m_Position.x >> entry.m_Position.y >> entry.m_Position.z >> entry.m_Number;
        break;
      case cl_MessageAliasDataHolder::EN_NETKIND_OBJECT:
        stream >> entry.m_Number;
        break;
      case cl_MessageAliasDataHolder::EN_NETKIND_FLOAT:
        stream >> entry.m_fValue;
        break;
      default: {
        int32_t length = 0;
        stream >> length;
        // The length comes from the stream, so it is checked for sign, limit and remaining bytes
        // before memory is reserved for it.
        if (length < 0 || length > cl_MessageAliasDataHolder::ms_MaxNetStringBytes ||
            length > BytesLeft(stream)) {
          MessageAliasDataHolderLog().LogError(
              "@Measures MessageDataHolder : a string of %d bytes is refused", length);
          return false;
        }
        // The additional zero byte ends the text, because it is assigned as a C string below. A
        // zero byte inside the data would cut it short.
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        if (stream.ReadBuffer(reinterpret_cast<unsigned char*>(text.data()), length) != length) {
          return false;
        }
        entry.m_Text = text.data();
        break;
      }
    }
    out.push_back(std::move(entry));
  }
}

}  // namespace

// ---- the name table ----

void cl_MessageAliasDataHolder::RegisterAlias(char const* name) {
  st_NameTable& table = Names();
  if (!name) {
    MessageAliasDataHolderLog().LogError(
        "@Measures cl_MessageAliasDataHolder::RegisterAlias: no name");
    return;
  }
  // A name that no longer fits gets no index, and NetSave then leaves out the entries that use it.
  if (table.m_Count >= ms_MaxAliasNames) {
    MessageAliasDataHolderLog().LogError(
        "@Measures cl_MessageAliasDataHolder::RegisterAlias: the table is full, %s is not "
        "registered",
        name);
    return;
  }
  table.m_Names[table.m_Count] = name;
  ++table.m_Count;
}

// Returns 0 for a null name as well as for an unknown one; the search starts at 1 because entry 0
// is reserved.
unsigned char cl_MessageAliasDataHolder::GetAliasIdx(char const* name) {
  if (!name) return 0;
  st_NameTable const& table = Names();
  for (int i = 1; i < table.m_Count; ++i) {
    if (table.m_Names[i] == name) return static_cast<unsigned char>(i);
  }
  return 0;
}

// Null means that the index lies beyond the registered names, while a reserved or blank entry
// gives an empty string.
char const* cl_MessageAliasDataHolder::GetAliasName(unsigned char index) {
  st_NameTable const& table = Names();
  if (index >= table.m_Count) return nullptr;
  char const* name = table.m_Names[index].GetBuffer();
  return name ? name : "";
}

// Includes the reserved entry 0, so three registered names give 4.
unsigned char cl_MessageAliasDataHolder::GetAliasCnt() { return Names().m_Count; }

void cl_MessageAliasDataHolder::SetWorld(cl_SimWorld* world) { ReadingWorld() = world; }

cl_SimWorld* cl_MessageAliasDataHolder::GetWorld() { return ReadingWorld().Get(); }

// ---- network form ----

bool cl_MessageAliasDataHolder::NetSave(kernel::i_DataStream& stream) {
  for (auto const& [name, object] : m_Aliases) {
    unsigned char const index = GetAliasIdx(name);
    // An unregistered name costs just its own entry: it is logged and skipped, and the rest is
    // still sent.
    if (index == 0) {
      MessageAliasDataHolderLog().LogError(
          "@Measures cl_MessageDataHolder : NetAlias name not found %s", name.GetBuffer());
      continue;
    }
    kernel::cl_Serializeable* alive = object.Get();
    // The object may be gone while its alias is still listed. This is tested before the first byte
    // is written, so no half entry reaches the stream.
    if (!alive) continue;
    // A position is sent by its content, as the receiver builds a new one from it. A simulation
    // object is sent by ID and looked up there. Other objects are left out.
    if (auto* position = yarvo::DynamicCast<cl_Position>(alive)) {
      services::cl_Vector3 const& at = position->GetPosition();
      stream << static_cast<signed char>(EN_NETKIND_POSITION) << index;
      stream << at.x << at.y << at.z << static_cast<int>(position->GetMoveAreaID());
    } else if (auto* sim = yarvo::DynamicCast<cl_SimObject>(alive)) {
      stream << static_cast<signed char>(EN_NETKIND_OBJECT) << index
             << static_cast<int>(sim->GetID());
    }
  }
  // Written for an empty section too, since ReadSection stops at this mark and not at a count.
  stream << static_cast<signed char>(EN_NETKIND_END);

  for (auto it = PropertyMapConstBegin(); it != PropertyMapConstEnd(); ++it) {
    kernel::cl_Property const* value = it->second;
    if (!value) continue;
    char const* name = it->first ? it->first->GetName() : nullptr;
    unsigned char const index = GetAliasIdx(name);
    if (index == 0) {
      MessageAliasDataHolderLog().LogError(
          "@Measures cl_MessageDataHolder : NetProperty name not found %s", name ? name : "(null)");
      continue;
    }
    float number = 0.0f;
    // A value that can be read as a number travels as a float; text is tried after that.
    if (value->GetValueFloat(number)) {
      stream << static_cast<signed char>(EN_NETKIND_FLOAT) << static_cast<signed char>(index)
             << number;
    } else if (char const* text = value->GetValueString()) {
      // ReadSection refuses the complete form over one string beyond this limit, so such a value
      // is dropped here and the others still arrive.
      if (std::strlen(text) > static_cast<size_t>(ms_MaxNetStringBytes)) {
        MessageAliasDataHolderLog().LogError(
            "@Measures cl_MessageDataHolder : the value %s is longer than %d bytes and is not sent",
            name, ms_MaxNetStringBytes);
        continue;
      }
      stream << static_cast<signed char>(EN_NETKIND_STRING) << static_cast<signed char>(index)
             << text;
    }
  }
  stream << static_cast<signed char>(EN_NETKIND_END);
  return true;
}

bool cl_MessageAliasDataHolder::NetLoad(kernel::i_DataStream& stream) {
  std::vector<st_NetEntry> aliases;
  std::vector<st_NetEntry> values;
  // Both sections are read into local lists first, so a form that breaks off or is malformed
  // leaves the holder unchanged.
  if (!ReadSection(stream, false, aliases) || !ReadSection(stream, true, values)) return false;

  for (st_NetEntry const& entry : aliases) {
    char const* name = GetAliasName(entry.m_Index);
    // Tested ahead of the work below, so no position is created for a name that is already taken.
    // If a form has one name twice, the first usable entry wins.
    if (m_Aliases.count(std::string_view(name))) continue;  // an existing entry keeps its object
    if (entry.m_Kind == EN_NETKIND_POSITION) {
      cl_SmartPointer<cl_Position> position = new (std::nothrow) cl_Position();
      if (!position) continue;
      position->SetPosition(entry.m_Position);
      position->SetMoveAreaID(entry.m_Number);
      position->SetAssignedAreaID(entry.m_Number);
      // The new position has no other owner. Without this it would be destroyed with the local
      // pointer, and its alias would lead to nothing.
      KeepObject(position);
      AddAliasIfAbsent(name, position);
      continue;
    }
    cl_SimWorld* world = GetWorld();
    // Without a world the object aliases are dropped, yet positions and values are still applied
    // and the load succeeds.
    if (!world) {
      MessageAliasDataHolderLog().LogError(
          "@Measures cl_MessageAliasHolder : WORLD NOT SET DURING NETLOAD!!!");
      continue;
    }
    // An ID the world does not know gives no alias and no message.
    if (cl_SimObject* object = world->GetObjectByID(entry.m_Number)) AddAliasIfAbsent(name, object);
  }
  // Unlike the aliases, values are set without asking whether the name is already in use.
  for (st_NetEntry const& entry : values) {
    char const* name = GetAliasName(entry.m_Index);
    if (entry.m_Kind == EN_NETKIND_FLOAT) {
      SetLocalDataFloat(name, entry.m_fValue);
    } else {
      SetLocalDataString(name, entry.m_Text);
    }
  }
  return true;
}

// ---- savegame ----

bool cl_MessageAliasDataHolder::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  // The positions made while loading are held by this holder, so it has to hand them to the stream
  // itself; Save refers to positions by link.
  for (auto const& kept : m_KeptObjects) {
    if (kept) kept->CollectObjects(stream);
  }
  return true;
}

bool cl_MessageAliasDataHolder::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // Used for the count and again for the entries, so that both agree. If they differed, Load would
  // read too few or too many entries.
  auto const saved = [](kernel::cl_Serializeable* object) {
    return yarvo::DynamicCast<cl_Position>(object) || yarvo::DynamicCast<cl_SimObject>(object);
  };
  int32_t count = 0;
  for (auto const& [name, object] : m_Aliases) count += saved(object.Get()) ? 1 : 0;
  stream << count;
  for (auto const& [name, object] : m_Aliases) {
    kernel::cl_Serializeable* alive = object.Get();
    if (!saved(alive)) continue;
    stream << name;
    if (auto* sim = yarvo::DynamicCast<cl_SimObject>(alive)) {
      // An object owned by the world is stored as its ID, a position as a link to the object in
      // the stream.
      stream << static_cast<signed char>(EN_NETKIND_OBJECT) << static_cast<int>(sim->GetID());
    } else {
      stream << static_cast<signed char>(EN_NETKIND_POSITION);
      stream.WriteLinkID(alive);
    }
  }
  return true;
}

bool cl_MessageAliasDataHolder::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // Entries left from an earlier load that was not completed must not mix with the new ones.
  m_LoadedAliases.clear();
  int32_t count = 0;
  stream >> count;
  // Stops a damaged count before the loop: with 40 bytes left, 40 / 9 allows at most 4 aliases.
  if (count < 0 || count > stream.BytesLeft() / kMessageAliasDataHolderMinSavedAlias) {
    MessageAliasDataHolderLog().LogError(
        "@Measures #E cl_MessageAliasDataHolder::Load: %d aliases do not fit in the stream", count);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    st_LoadedAlias entry;
    stream >> entry.m_Name >> entry.m_Kind;
    if (entry.m_Kind == EN_NETKIND_POSITION) {
      // Takes the link from the stream without using a result. The object itself is fetched in
      // LinkObjects, one call for each link read here.
      stream.ReadLinkID();
    } else if (entry.m_Kind == EN_NETKIND_OBJECT) {
      stream >> entry.m_ObjectID;
    } else {
      MessageAliasDataHolderLog().LogError(
          "@Measures #E cl_MessageAliasDataHolder::Load: alias kind %i unknown", entry.m_Kind);
      // The entries read so far are discarded, so a failed load leaves nothing for the later steps
      // to apply.
      m_LoadedAliases.clear();
      return false;
    }
    m_LoadedAliases.push_back(std::move(entry));
  }
  return true;
}

bool cl_MessageAliasDataHolder::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // Fetches one object per position entry in the order in which Load read the links. Skipping or
  // reordering an entry would give the following ones the wrong object.
  for (st_LoadedAlias& entry : m_LoadedAliases) {
    if (entry.m_Kind == EN_NETKIND_POSITION) entry.m_spObject = stream.LinkSerializeable();
  }
  return true;
}

// Objects named by identifier are looked up once every object of the stream is linked, so that
// a world loaded in the same stream already holds them.
bool cl_MessageAliasDataHolder::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  for (st_LoadedAlias& entry : m_LoadedAliases) {
    if (entry.m_Kind == EN_NETKIND_POSITION) {
      if (!entry.m_spObject) continue;
      // The reference in the entry goes away with the list at the end, so the holder must keep the
      // position itself before the alias is made.
      KeepObject(entry.m_spObject);
      AddAliasIfAbsent(entry.m_Name, entry.m_spObject);
      continue;
    }
    cl_SimWorld* world = GetWorld();
    if (!world) {
      MessageAliasDataHolderLog().LogError(
          "@Measures cl_MessageAliasHolder : WORLD NOT SET DURING LOAD!!!");
      continue;
    }
    if (cl_SimObject* object = world->GetObjectByID(entry.m_ObjectID))
      AddAliasIfAbsent(entry.m_Name, object);
  }
  // The list is needed between Load and this point only; emptying it keeps a second call from
  // applying the entries again.
  m_LoadedAliases.clear();
  return true;
}

namespace testing {

// Shortens the table from the end, so the remaining names keep their indices. With m_Count at 5
// and a count of 3, entries 4 and 3 are blanked and names 1 and 2 stay. A count above the current
// one changes nothing.
void TruncateAliasNames(unsigned char count) {
  st_NameTable& table = Names();
  // Entry 0 must survive, because index 0 stands for "not found" and registration continues at
  // m_Count.
  if (count < 1) count = 1;
  while (table.m_Count > count) table.m_Names[--table.m_Count] = "";
}

}  // namespace testing

}  // namespace yarvo::playcore
