#include "kernel/Serializeable.h"

#include <cstring>

#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_Serializeable, cl_RootRef, 0)

namespace {

// The descriptor that loads a stored member: the class still has a member of that name, with
// the stored size.
cl_AutoSerialize* LoadedMember(std::vector<cl_AutoSerialize*> const& list,
                               cl_SerializeStream::st_ClassMembers::st_Member const& stored) {
  if (stored.m_Index < 0 || static_cast<std::size_t>(stored.m_Index) >= list.size()) return nullptr;
  cl_AutoSerialize* member = list[static_cast<std::size_t>(stored.m_Index)];
  return member->GetVersionCompareSize() == stored.m_Size ? member : nullptr;
}

}  // namespace

// ---- the protocol's defaults ----

void cl_Serializeable::InitAutoSerialize() {}

bool cl_Serializeable::CollectObjects(cl_SerializeStream& stream) {
  InitAutoSerialize();
  if (!stream.StoreObject(*this)) return false;
  AutoCollectObjects(stream);
  return true;
}

bool cl_Serializeable::Save(cl_SerializeStream& stream) {
  InitAutoSerialize();
  return AutoSave(stream);
}

bool cl_Serializeable::Load(cl_SerializeStream& stream) {
  InitAutoSerialize();
  return AutoLoad(stream);
}

bool cl_Serializeable::LinkObjects(cl_SerializeStream& stream) { return AutoLinkObjects(stream); }

bool cl_Serializeable::PostLoadObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoCollectObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoSave(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoLoad(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoLinkObjects(cl_SerializeStream&) { return true; }
cl_Serializeable* cl_Serializeable::Clone(bool) { return nullptr; }

// ---- running a class's descriptors ----

bool cl_Serializeable::DoAutoCollectObjects(cl_SerializeStream& stream, st_ObjectCreateStruct* cs) {
  for (cl_AutoSerialize* member : cs->m_AutoSerialize) member->CollectMember(this, stream);
  return true;
}

// Links follow the order in which DoAutoLoad read them: with a stored member table that is the
// stored order, and only members that were loaded take part, so a pointer member added, dropped
// or moved since the save never takes another member's link.
bool cl_Serializeable::DoAutoLinkObjects(cl_SerializeStream& stream, st_ObjectCreateStruct* cs) {
  std::vector<cl_AutoSerialize*> const& list = cs->m_AutoSerialize;
  cl_SerializeStream::st_ClassMembers const* table = nullptr;
  if (stream.GetSerializeFlags() & EN_SERIALIZE_MEMBERTABLES)
    table = stream.SerializedMembersOf(cs);
  if (!table) {
    for (cl_AutoSerialize* member : list) member->LinkMember(this, stream);
    return true;
  }
  for (cl_SerializeStream::st_ClassMembers::st_Member const& stored : table->m_Members) {
    if (cl_AutoSerialize* member = LoadedMember(list, stored)) member->LinkMember(this, stream);
  }
  return true;
}

// With member tables, a member of varying length is preceded by the byte length of its data,
// written in place once the data is out.
bool cl_Serializeable::DoAutoSave(cl_SerializeStream& stream, st_ObjectCreateStruct* cs) {
  bool tables = (stream.GetSerializeFlags() & EN_SERIALIZE_MEMBERTABLES) != 0;
  for (cl_AutoSerialize* member : cs->m_AutoSerialize) {
    if (!tables || member->GetVersionCompareSize() != -1) {
      member->SaveMember(this, stream);
      continue;
    }
    cl_SerializeStream::st_SizedAt const at = stream.BeginSized();
    member->SaveMember(this, stream);
    stream.EndSized(at);
  }
  return true;
}

// With the member table stored for the class, the stored members are walked in stored order:
// a member is loaded only when the class still has it under that name with the stored size;
// anything else (a dropped member, a member whose size changed) is skipped by its stored size,
// so it keeps the value its constructor gave it. Every member ends where its stored size says,
// whatever its own reading did.
bool cl_Serializeable::DoAutoLoad(cl_SerializeStream& stream, st_ObjectCreateStruct* cs) {
  std::vector<cl_AutoSerialize*> const& list = cs->m_AutoSerialize;
  cl_SerializeStream::st_ClassMembers const* table = nullptr;
  if (stream.GetSerializeFlags() & EN_SERIALIZE_MEMBERTABLES)
    table = stream.SerializedMembersOf(cs);
  if (!table) {
    for (cl_AutoSerialize* member : list) member->LoadMember(this, stream);
    return true;
  }
  // Reading never changes the stream's size: the bytes left follow from the position alone.
  // `position` is where the stream stands between members: a member of fixed size that loaded
  // exactly that size ends where its start and size say, so only the others ask the stream.
  int position = stream.Tell();
  int const streamEnd = position + stream.BytesLeft();
  for (cl_SerializeStream::st_ClassMembers::st_Member const& stored : table->m_Members) {
    int length = stored.m_Size;
    int start = position;
    if (length == -1) {
      stream >> length;
      start = stream.Tell();
    }
    int left = streamEnd > start ? streamEnd - start : 0;
    if (length < 0) length = 0;
    if (length > left) length = left;

    cl_AutoSerialize* member = LoadedMember(list, stored);
    bool const loaded = member && member->LoadMember(this, stream);
    if (loaded && member->LoadsExactSize() && stored.m_Size >= 0) {
      position = start + length;
      continue;
    }
    if (stream.Tell() != start + length) {
      stream.Seek(start + length);
      position = stream.Tell();
    } else {
      position = start + length;
    }
  }
  return true;
}

// ---- registering members ----

void cl_Serializeable::RegisterAutoSerializeable(t_AutoSerializeList& list,
                                                 cl_Serializeable* member, char const* name) {
  list.push_back(new cl_SerialAutoSerialize(OffsetOf(member), name));
}

void cl_Serializeable::RegisterAutoSerializeable(t_AutoSerializeList& list,
                                                 cl_SmartPointer<cl_Serializeable>* member,
                                                 char const* name) {
  list.push_back(new cl_SerialPAutoSerialize(OffsetOf(member), name));
}

void cl_Serializeable::RegisterAutoSerializeable(t_AutoSerializeList& list, cl_String* member,
                                                 char const* name) {
  list.push_back(new cl_StringAutoSerialize(OffsetOf(member), name));
}

// ---- descriptors ----

bool cl_StdAutoSerialize::CollectMember(cl_Serializeable*, cl_SerializeStream&) { return true; }

bool cl_StdAutoSerialize::SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  return stream.WriteBuffer(MemberOf<unsigned char>(owner), m_Size) == m_Size;
}

// Read aside first: a short read leaves the member as it was instead of half overwritten.
bool cl_StdAutoSerialize::LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  unsigned char small[64];
  std::vector<unsigned char> large;
  unsigned char* bytes = small;
  if (m_Size > static_cast<int32_t>(sizeof small)) {
    large.resize(static_cast<std::size_t>(m_Size));
    bytes = large.data();
  }
  if (stream.ReadBuffer(bytes, m_Size) != m_Size) return false;
  if (m_IsBool) bytes[0] = bytes[0] != 0 ? 1 : 0;  // any other byte is no valid bool
  std::memcpy(MemberOf<unsigned char>(owner), bytes, static_cast<std::size_t>(m_Size));
  return true;
}

bool cl_StdAutoSerialize::LinkMember(cl_Serializeable*, cl_SerializeStream&) { return true; }

bool cl_StringAutoSerialize::CollectMember(cl_Serializeable*, cl_SerializeStream&) { return true; }

bool cl_StringAutoSerialize::SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  stream << *MemberOf<cl_String>(owner);
  return true;
}

bool cl_StringAutoSerialize::LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  stream >> *MemberOf<cl_String>(owner);
  return true;
}

bool cl_StringAutoSerialize::LinkMember(cl_Serializeable*, cl_SerializeStream&) { return true; }

bool cl_SerialAutoSerialize::CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  return MemberOf<cl_Serializeable>(owner)->CollectObjects(stream);
}

bool cl_SerialAutoSerialize::SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  return MemberOf<cl_Serializeable>(owner)->Save(stream);
}

bool cl_SerialAutoSerialize::LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  return MemberOf<cl_Serializeable>(owner)->Load(stream);
}

bool cl_SerialAutoSerialize::LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  return MemberOf<cl_Serializeable>(owner)->LinkObjects(stream);
}

bool cl_SerialPAutoSerialize::CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  cl_Serializeable* pointee = MemberOf<cl_SmartPointer<cl_Serializeable>>(owner)->Get();
  return pointee ? pointee->CollectObjects(stream) : true;
}

bool cl_SerialPAutoSerialize::SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  stream.WriteLinkID(MemberOf<cl_SmartPointer<cl_Serializeable>>(owner)->Get());
  return true;
}

bool cl_SerialPAutoSerialize::LoadMember(cl_Serializeable*, cl_SerializeStream& stream) {
  stream.ReadLinkID();
  return true;
}

bool cl_SerialPAutoSerialize::LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) {
  cl_Serializeable* object = stream.LinkSerializeable();
  if (object && m_pPointeeClass && !cl_Root::IsKindOf(object->GetCreateStruct(), m_pPointeeClass)) {
    stream.ErrorHandler(
        EN_STREAMERR_LINK, "Link to class '%s' refused: member %s points to class %s",
        object->GetCreateStruct()->m_ClassName, GetName(), m_pPointeeClass->m_ClassName);
    object = nullptr;
  }
  *MemberOf<cl_SmartPointer<cl_Serializeable>>(owner) = object;
  return true;
}

}  // namespace yarvo::kernel
