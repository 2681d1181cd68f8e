// The serialise stream: loading, linking and reading the header and metadata alone. Every count
// read from the stream is checked against the bytes that are left before it is used, and every
// fault is reported and passed over, so bad bytes end in a reported error, never in a crash, a
// hang or a huge allocation.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include "SerializeStreamFormat.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"

namespace yarvo::kernel {

namespace {

char const* ClassNameOf(cl_Root const* object) {
  return object ? object->GetCreateStruct()->m_ClassName : "";
}

}  // namespace

// Reads one field of the stream's own structure. A read that moves nothing found the data at
// its end or refused it (the data stream moves nothing on a failed read): the first such read
// of a load is reported, and the load fails.
template <class T>
bool cl_SerializeStream::ReadField(T& value, char const* what) {
  if constexpr (std::is_integral_v<T>) {
    // The usual case in one call: the value's little-endian bytes, as the typed read takes them.
    unsigned char bytes[sizeof(T)];
    int const got = ReadBuffer(bytes, static_cast<int>(sizeof(T)));
    if (got == static_cast<int>(sizeof(T))) {
      value = static_cast<T>(platform::os::GetLE(bytes, static_cast<int>(sizeof(T))));
      return true;
    }
    // Cut short: back to where the field starts, and the typed read fails there as it must.
    if (got > 0) m_pStream->Seek(m_pStream->Tell() - got);
  }
  int before = Tell();
  *this >> value;
  if (Tell() != before) return true;
  if (!m_ReadFailed) {
    m_ReadFailed = true;
    ErrorHandler(EN_STREAMERR_OBJECT, "Stream cut or damaged: the %s at byte %d cannot be read",
                 what, before);
  }
  return false;
}

// ---- public entries ----

bool cl_SerializeStream::Load(i_DataStream& stream) {
  m_pStream = &stream;
  ClearError();
  bool complete = Load();
  m_pStream = nullptr;
  ReportUnshown();
  return complete && m_LastError == EN_STREAMERR_POSITION;
}

bool cl_SerializeStream::LoadMetaData(i_DataStream& stream, unsigned& size, void const*& data) {
  m_pStream = &stream;
  ClearError();
  m_pMetaData.reset();
  m_MetaDataSize = 0;
  size = 0;
  data = nullptr;

  m_ReadFailed = false;
  bool ok = true;
  int first = 0;
  ok = ReadField(first, "header word");
  if (ok && first < 0) {
    m_HeaderFlags = static_cast<unsigned>(first) & ~format::kHeaderMarker;
    if (m_HeaderFlags & format::kHeaderEndPosition) {
      int ignored;
      ok = ReadField(ignored, "end position") && ok;
    }
    if (m_HeaderFlags & format::kHeaderVersion) ok = ReadField(m_Version, "version") && ok;
    if (ok && (m_HeaderFlags & format::kHeaderMetaData)) {
      ok = ReadMetaDataBlock();
      size = m_MetaDataSize;
      data = m_pMetaData.get();
    }
  }
  // The caller's stream is often a local one: keeping a pointer to it would outlive it.
  m_pStream = nullptr;
  ReportUnshown();
  return ok;
}

cl_Serializeable* cl_SerializeStream::ReadLinkID() {
  if (!m_pStream) {
    ErrorHandler(EN_STREAMERR_NOSTREAM, "ReadLinkID is called outside from save/load");
    return nullptr;
  }
  int32_t id = 0;
  *this >> id;
  m_LinkQueue.push_back(id);
  if (id == 0) return nullptr;
  if (cl_SmartPointer<cl_Serializeable>* entry = m_Loaded.Find(id)) return entry->Get();
  if (m_HeaderFlags & format::kHeaderCheckLinks) {
    ErrorHandler(EN_STREAMERR_LINK, "ReadLinkID: link id %d not found in Loadcollected map.", id);
  }
  return nullptr;
}

cl_Serializeable* cl_SerializeStream::LinkSerializeable() {
  // While an object links, its own IDs are the limit: a surplus call gives null (and still
  // moves the cursor, so the legacy layout can report the mismatch) instead of taking the next
  // object's link.
  std::size_t limit = m_LinkLimit >= 0 ? static_cast<std::size_t>(m_LinkLimit) : m_LinkQueue.size();
  if (m_LinkCursor < 0 || static_cast<std::size_t>(m_LinkCursor) >= limit) {
    if (m_LinkLimit >= 0) ++m_LinkCursor;
    return nullptr;
  }
  int32_t id = m_LinkQueue[static_cast<std::size_t>(m_LinkCursor++)];
  if (cl_SmartPointer<cl_Serializeable>* entry = m_Loaded.Find(id)) return entry->Get();
  if (id != 0) ErrorHandler(EN_STREAMERR_LINK, "LinkSerializeable: Link %d not found", id);
  return nullptr;
}

unsigned cl_SerializeStream::GetClassVersion(int cs) const {
  if (st_ClassMembers const* table = GetSerializedClassMembers(cs)) return table->m_Version;
  st_ObjectCreateStruct const* found =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(cs));
  return found ? found->m_ClassVersion : 0;
}

cl_SerializeStream::st_ClassMembers const* cl_SerializeStream::GetSerializedClassMembers(
    int cs) const {
  auto it = m_MemberClasses.find(static_cast<uint32_t>(cs));
  if (it == m_MemberClasses.end()) return nullptr;
  return m_ClassMembers[static_cast<std::size_t>(it->second)].get();
}

cl_SerializeStream::st_ClassMembers const* cl_SerializeStream::SerializedMembersOf(
    st_ObjectCreateStruct const* cs) const {
  if (st_ClassMembers const* const* known = m_MembersByClass.Find(cs)) return *known;
  // By the class's handle, as a copy of a class record has it too.
  st_ClassMembers const* table = GetSerializedClassMembers(*cs);
  m_MembersByClass.Insert(cs, table);
  return table;
}

// ---- the objects by link ID ----

void cl_SerializeStream::cl_LoadedObjects::Reserve(int count) {
  if (m_ByID.empty() && m_Other.empty() && count > 0) {
    m_ByID.resize(static_cast<std::size_t>(count));
  }
}

bool cl_SerializeStream::cl_LoadedObjects::Insert(int32_t id, cl_Serializeable* object) {
  if (id >= 1 && static_cast<std::size_t>(id) <= m_ByID.size()) {
    st_Slot& slot = m_ByID[static_cast<std::size_t>(id) - 1];
    if (slot.m_Taken) return false;
    slot.m_Taken = true;
    slot.m_pObject = object;
    return true;
  }
  return m_Other.emplace(id, object).second;
}

bool cl_SerializeStream::cl_LoadedObjects::TakeRecord(int32_t id) {
  if (id >= 1 && static_cast<std::size_t>(id) <= m_ByID.size()) {
    st_Slot& slot = m_ByID[static_cast<std::size_t>(id) - 1];
    if (slot.m_RecordRead) return false;
    slot.m_RecordRead = true;
    return true;
  }
  return m_OtherRecordsRead.insert(id).second;
}

void cl_SerializeStream::cl_LoadedObjects::Clear() {
  // What nothing else holds goes here: from the highest ID down, across both kinds of entry.
  auto other = m_Other.end();
  auto const last = static_cast<int32_t>(m_ByID.size());
  while (other != m_Other.begin() && std::prev(other)->first > last) {
    --other;
    other->second = nullptr;
  }
  for (std::size_t i = m_ByID.size(); i-- > 0;) m_ByID[i].m_pObject = nullptr;
  while (other != m_Other.begin()) {
    --other;
    other->second = nullptr;
  }
  m_ByID.clear();
  m_Other.clear();
  m_OtherRecordsRead.clear();
}

// ---- the load ----

void cl_SerializeStream::ClearLoadTables() {
  m_Loaded.Clear();
  m_LoadOrder.clear();
  m_LoadedClasses.clear();
  m_LoadedClassList.clear();
  m_LinkQueue.clear();
  m_LinkQueueStarts.clear();
  m_LinkQueueEnds.clear();
  m_LinkCursor = 0;
  m_LinkLimit = -1;
  m_pLastMadeClass = nullptr;
}

bool cl_SerializeStream::Load() {
  if (!m_pStream) {
    ErrorHandler(EN_STREAMERR_NOSTREAM, "Load is called without an open file");
    return false;
  }
  ClearLoadTables();
  ClearClassMembers();
  m_ClassCount = 0;
  m_HeaderFlags = 0;
  m_SerializeFlags = 0;
  m_Version = 0;
  m_ReadFailed = false;
  m_DuplicateReported = false;
  m_Refused = false;

  bool complete = true;
  int first = 0;
  ReadField(first, "header word");
  if (first < 0) {
    m_HeaderFlags = static_cast<unsigned>(first) & ~format::kHeaderMarker;
    if (m_HeaderFlags & format::kHeaderSizes) {
      m_SerializeFlags |= EN_SERIALIZE_OBJECTSIZES;
      if (m_HeaderFlags & format::kHeaderEndPosition) {
        int ignored;
        ReadField(ignored, "end position");
      }
    }
    if (m_HeaderFlags & format::kHeaderMemberTables) m_SerializeFlags |= EN_SERIALIZE_MEMBERTABLES;
    if (m_HeaderFlags & format::kHeaderClassIndex) m_SerializeFlags |= EN_SERIALIZE_CLASSINDEX;
    if (m_HeaderFlags & format::kHeaderClassHandle) m_SerializeFlags |= EN_SERIALIZE_CLASSHANDLE;
    if (m_HeaderFlags & format::kHeaderVersion) ReadField(m_Version, "version");
    if (m_HeaderFlags & format::kHeaderMetaData) complete = ReadMetaDataBlock() && complete;
  } else {
    // Legacy layout: no header, read from the very start.
    Seek(0);
  }

  // Another process's registration indexes name other classes: such a stream is refused
  // before it is inflated or read further.
  bool const byLocalIndex =
      (m_HeaderFlags & format::kHeaderClassIndex) &&
      !(m_HeaderFlags & (format::kHeaderClassHandle | format::kHeaderMemberTables));
  if (m_PeerStream && byLocalIndex) {
    ErrorHandler(EN_STREAMERR_CLASS,
                 "A stream from another process names its classes by registration index; refused");
    return false;
  }

  i_DataStream* real = m_pStream;
  cl_SmartPointer<i_DataStream> memory;
  if (m_HeaderFlags & format::kHeaderCompressed) {
    memory = MakeMemStream();
    if (memory) {
      bool const inflated = Inflate(*real, *memory);
      complete = inflated && complete;
      if (!inflated && m_PeerStream) {
        m_pStream = real;
        return false;
      }
      memory->Seek(0);
      memory->SetMode(EN_STREAM_READ);
      m_pStream = memory.Get();
    }
  }

  // What follows is read from memory where the data stream holds its bytes there; a stream
  // that failed already is read as it is, so that it goes on failing as it would.
  if (!m_ReadFailed) OpenWindow();
  ReadClassTable();
  if (m_HeaderFlags & format::kHeaderMemberTables) ReadMemberTables();
  if (m_Refused) {
    CloseWindow();
    ClearLoadTables();
    m_pStream = real;
    return false;
  }

  if (m_Version >= 1) {
    LoadObjectCollection();
    int records = 0;
    ReadField(records, "record count");
    records = BoundCount(records, format::kMinObjectRecord, EN_STREAMERR_OBJECT, "object records");
    for (int i = 0; i < records; ++i) {
      int id = 0;
      auto linksStart = static_cast<int32_t>(m_LinkQueue.size());
      cl_Serializeable* object = LoadObjectData(id);
      if (!object) continue;
      m_LoadOrder.emplace_back(object);
      m_LinkQueueStarts.push_back(linksStart);
      m_LinkQueueEnds.push_back(static_cast<int32_t>(m_LinkQueue.size()));
    }
  } else {
    complete = LoadLegacyObjects() && complete;
  }

  // The roots are read before the post-load phase (they name objects the collection made, linked
  // or not), so that a damaged root list too counts as a failed load that runs nothing.
  if (m_Version >= 1) ReadRoots();
  LinkAndPostLoad();

  CloseWindow();
  ClearLoadTables();
  m_pStream = real;
  return complete && !m_ReadFailed;
}

// A count read from the stream, checked against the bytes left: each entry takes at least
// `minBytes`, so a larger count cannot be true. It is reported and cut to what can be there.
int cl_SerializeStream::BoundCount(int count, int minBytes, en_StreamingError code,
                                   char const* what) {
  if (count <= 0) return 0;
  int fits = BytesLeft() / minBytes;
  if (count <= fits) return count;
  ErrorHandler(code, "Count of %s (%d) exceeds what the stream holds (%d bytes)", what, count,
               BytesLeft());
  return fits;
}

bool cl_SerializeStream::ReadMetaDataBlock() {
  m_pMetaData.reset();
  m_MetaDataSize = 0;
  int size = 0;
  if (!ReadField(size, "metadata size")) return false;
  if (size < 0 || size > BytesLeft()) {
    ErrorHandler(EN_STREAMERR_PHASE,
                 "Metadata block of %d bytes exceeds what the stream holds (%d)", size,
                 BytesLeft());
    return false;
  }
  LoadMetaData();
  if (size == 0) return true;
  m_pMetaData.reset(new unsigned char[static_cast<std::size_t>(size)]);
  if (ReadBuffer(m_pMetaData.get(), size) != size) {
    m_pMetaData.reset();
    ErrorHandler(EN_STREAMERR_PHASE, "Metadata block cut short");
    return false;
  }
  m_MetaDataSize = static_cast<unsigned>(size);
  return true;
}

// Only frees the block: ReadMetaDataBlock reads it, with the size checked first.
void cl_SerializeStream::LoadMetaData() {
  m_pMetaData.reset();
  m_MetaDataSize = 0;
}

bool cl_SerializeStream::Inflate(i_DataStream& source, i_DataStream& target) {
  z_stream zip;
  std::memset(&zip, 0, sizeof zip);
  if (inflateInit(&zip) != Z_OK) {
    ErrorHandler(EN_STREAMERR_PHASE, "Compressed part cannot be read: zlib does not start");
    return false;
  }
  long long const stored = source.GetSize() - source.Tell();
  long long limit = stored * format::kMaxInflateRatio;
  if (limit < format::kMinInflateLimit) limit = format::kMinInflateLimit;
  if (limit > format::kMaxInflated) limit = format::kMaxInflated;
  if (m_PeerStream && m_InflateLimit < limit) limit = m_InflateLimit;
  std::vector<unsigned char> in(format::kZipChunk), out(format::kZipChunk);
  int status = Z_OK;
  long long total = 0;
  bool stopped = false;
  bool tooLarge = false;
  while (!stopped && status != Z_STREAM_END) {
    int got = source.ReadBuffer(in.data(), format::kZipChunk);
    if (got <= 0) break;
    zip.next_in = in.data();
    zip.avail_in = static_cast<uInt>(got);
    do {
      zip.next_out = out.data();
      zip.avail_out = format::kZipChunk;
      status = inflate(&zip, Z_NO_FLUSH);
      if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
          status == Z_STREAM_ERROR) {
        stopped = true;
        break;
      }
      int produced = format::kZipChunk - static_cast<int>(zip.avail_out);
      total += produced;
      if (total > limit) {
        stopped = tooLarge = true;
        break;
      }
      if (produced > 0 && target.WriteBuffer(out.data(), produced) != produced) {
        stopped = true;
        break;
      }
    } while (zip.avail_out == 0 && status != Z_STREAM_END);
  }
  inflateEnd(&zip);
  if (status == Z_STREAM_END && !stopped) return true;
  if (tooLarge) {
    ErrorHandler(EN_STREAMERR_PHASE,
                 "Compressed part of %lld bytes inflates beyond %lld bytes; what was inflated "
                 "is read",
                 stored, limit);
    return false;
  }
  ErrorHandler(EN_STREAMERR_PHASE,
               "Compressed part is damaged or cut short (zlib %d after %lld bytes); what was "
               "inflated is read",
               status, total);
  return false;
}

st_ObjectCreateStruct* cl_SerializeStream::LoadedClass(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < m_LoadedClassList.size()) {
    return m_LoadedClassList[static_cast<std::size_t>(index)];
  }
  auto it = m_LoadedClasses.find(static_cast<int16_t>(index));
  return it == m_LoadedClasses.end() ? nullptr : it->second;
}

void cl_SerializeStream::ReadClassTable() {
  short stored = 0;
  ReadField(stored, "class count");
  m_ClassCount = stored;
  int count = BoundCount(stored, format::kMinClassEntry, EN_STREAMERR_CLASS, "classes");
  bool const byHandle = (m_HeaderFlags & format::kHeaderClassHandle) != 0;
  bool const byIndex = !byHandle && (m_HeaderFlags & format::kHeaderClassIndex) != 0;
  m_LoadedClassList.assign(static_cast<std::size_t>(count), nullptr);
  if (m_PeerStream && count != stored) m_Refused = true;
  for (int i = 0; i < count && !m_Refused; ++i) {
    short index = 0;
    ReadField(index, "class index");
    st_ObjectCreateStruct* cs = nullptr;
    if (byHandle) {
      unsigned handle = 0;
      ReadField(handle, "class handle");
      cs = cl_ClassRegistrar::GetCreateStructByHandle(handle);
      if (!cs)
        ErrorHandler(EN_STREAMERR_CLASS, "Createstruct for class handle %08x not found", handle);
    } else if (byIndex) {
      int regIndex = 0;
      ReadField(regIndex, "registration index");
      cs = cl_ClassRegistrar::GetCreateStructByID(static_cast<unsigned>(regIndex));
      if (!cs) ErrorHandler(EN_STREAMERR_CLASS, "Createstruct for object '%i' not found", regIndex);
    } else {
      cl_String name;
      ReadField(name, "class name");
      cs = cl_ClassRegistrar::FindCreateStruct(name);
      if (!cs) {
        ErrorHandler(EN_STREAMERR_CLASS, "Createstruct for object '%s' not found",
                     static_cast<char const*>(name));
      }
    }
    if (m_PeerStream && (!cs || !IsClassAllowed(cs))) {
      // Checked on the table, before any record: a peer's stream makes all or nothing.
      if (cs)
        ErrorHandler(EN_STREAMERR_CLASS, "class '%s' is not allowed in this stream",
                     cs->m_ClassName);
      m_Refused = true;
      break;
    }
    if (!cs) continue;
    if (index >= 0 && index < count) {
      m_LoadedClassList[static_cast<std::size_t>(index)] = cs;
    } else {
      m_LoadedClasses[index] = cs;
    }
  }
}

void cl_SerializeStream::ReadMemberTables() {
  int marker = 0, stored = 0;
  ReadField(marker, "member table marker");  // written as 0x12345678; not compared
  ReadField(stored, "member table count");
  int tables = BoundCount(stored, format::kMinMemberTable, EN_STREAMERR_CLASS, "member tables");
  for (int i = 0; i < tables; ++i) {
    cl_String name;
    ReadField(name, "member table name");
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(name);
    if (cs) {
      st_ClassMembers* table = ReadSubClassMembers(cs);
      unsigned version = 0;
      ReadField(version, "class version");
      table->m_Version = version;
      m_MemberClasses.emplace(cs->GetClassHandle(), static_cast<int32_t>(m_ClassMembers.size()));
      m_ClassMembers.emplace_back(table);
      continue;
    }
    ErrorHandler(EN_STREAMERR_CLASS, "Createstruct for versioning subclass '%s' not found",
                 static_cast<char const*>(name));
    int version = 0, members = 0;
    ReadField(version, "class version");
    ReadField(members, "member count");
    members = BoundCount(members, format::kMinMember, EN_STREAMERR_CLASS, "members");
    for (int m = 0; m < members; ++m) {
      cl_String memberName;
      int size;
      ReadField(memberName, "member name");
      ReadField(size, "member size");
    }
    ReadField(version, "class version");
  }
}

cl_SerializeStream::st_ClassMembers* cl_SerializeStream::ReadSubClassMembers(
    st_ObjectCreateStruct* cs) {
  // A class the stream may not create is not brought to life for its descriptors either; its
  // members then read as unknown and its records are refused.
  if (IsClassAllowed(cs)) FillDescriptors(cs);
  std::vector<cl_AutoSerialize*> const& list = cs->m_AutoSerialize;
  auto* table = new st_ClassMembers();
  int stored = 0;
  ReadField(table->m_Version, "class version");
  ReadField(stored, "member count");
  int members = BoundCount(stored, format::kMinMember, EN_STREAMERR_CLASS, "members");
  table->m_Members.reserve(static_cast<std::size_t>(members));
  for (int m = 0; m < members; ++m) {
    cl_String name;
    int size = 0;
    ReadField(name, "member name");
    ReadField(size, "member size");
    int index = -1;
    for (std::size_t d = 0; d < list.size(); ++d) {
      char const* known = list[d]->GetName();
      auto length = static_cast<std::size_t>(name.GetLength());
      if (known && std::strlen(known) == length &&
          std::memcmp(known, name.GetBuffer(), length) == 0) {
        index = static_cast<int>(d);
        break;
      }
    }
    table->m_Members.push_back({index, size});
  }
  return table;
}

cl_Serializeable* cl_SerializeStream::LoadObjectHeader(int& id) {
  short index = 0;
  id = 0;
  ReadField(id, "link ID");
  ReadField(index, "class index");
  return MakeListedObject(id, index);
}

cl_Serializeable* cl_SerializeStream::MakeListedObject(int id, short index) {
  st_ObjectCreateStruct* cs = LoadedClass(index);
  if (!cs) {
    ErrorHandler(EN_STREAMERR_CLASS, "class '%d' not found in class collected map!", index);
    return nullptr;
  }
  // A second object under a taken ID is damage: the first stays and no other is made. One
  // report per load, so that a stream repeating an ID a million times costs neither a million
  // objects nor a million lines.
  if (m_Loaded.Find(id)) {
    if (!m_DuplicateReported) {
      m_DuplicateReported = true;
      ErrorHandler(EN_STREAMERR_OBJECT, "Class with same id inserted twice %s", cs->m_ClassName);
    }
    return nullptr;
  }
  return MakeObject(cs);
}

bool cl_SerializeStream::IsClassAllowed(st_ObjectCreateStruct const* cs) const {
  if (m_AllowedClasses.empty()) return true;
  for (st_AllowedClass const& allowed : m_AllowedClasses) {
    if (cs == allowed.m_Class) return true;
    if (allowed.m_WithDerived && cl_Root::IsKindOf(cs, allowed.m_Class)) return true;
  }
  return false;
}

// Makes an object of a class named by the stream. The kind is checked on the create struct
// before anything is made: a stream can only ever bring serialisable objects to life.
cl_Serializeable* cl_SerializeStream::MakeObject(st_ObjectCreateStruct* cs) {
  // Both checks hold for every object of a class once they held for one (objects of one class
  // mostly come in runs).
  if (cs != m_pLastMadeClass) {
    if (!cl_Root::IsKindOf(cs, &cl_Serializeable::m_cs)) {
      ErrorHandler(EN_STREAMERR_CLASS, "class '%s' is not subclass of cl_Serializeable!",
                   cs->m_ClassName);
      return nullptr;
    }
    if (!IsClassAllowed(cs)) {
      ErrorHandler(EN_STREAMERR_CLASS, "class '%s' is not allowed in this stream", cs->m_ClassName);
      return nullptr;
    }
    m_pLastMadeClass = cs;
  }
  // The stream's classes come from the registry, so this is what making it by name would do.
  cl_Root* made = cs->m_CreateFunc ? cs->m_CreateFunc() : nullptr;
  if (!made) {
    ErrorHandler(EN_STREAMERR_CLASS, "class '%s' not found in class registrar!", cs->m_ClassName);
    return nullptr;
  }
  cl_Serializeable* object = ::yarvo::DynamicCast<cl_Serializeable>(made);
  if (!object) {
    ErrorHandler(EN_STREAMERR_CLASS, "class '%s' is not subclass of cl_Serializeable!",
                 ClassNameOf(made));
    delete made;
  }
  return object;
}

bool cl_SerializeStream::LoadObjectCollection() {
  int stored = 0;
  ReadField(stored, "object count");
  int count = BoundCount(stored, format::kMinObjectHeader, EN_STREAMERR_OBJECT, "objects");
  m_Loaded.Reserve(count);
  m_LoadOrder.reserve(static_cast<std::size_t>(count));
  m_LinkQueueStarts.reserve(static_cast<std::size_t>(count));
  m_LinkQueueEnds.reserve(static_cast<std::size_t>(count));
  // A header is a link ID and a class index in every layout, so the headers are read a block
  // at a time and taken from memory. A block the data stream cannot give whole is read header
  // by header from its start, which reports where the stream ends as any other read does.
  constexpr int kBlockHeaders = 4096;
  unsigned char block[kBlockHeaders * format::kMinObjectHeader];
  int i = 0;
  while (i < count) {
    int const headers = std::min(count - i, kBlockHeaders);
    int const bytes = headers * format::kMinObjectHeader;
    int const got = ReadBuffer(block, bytes);
    if (got != bytes) {
      if (got > 0) m_pStream->Seek(m_pStream->Tell() - got);
      break;
    }
    for (unsigned char const* header = block; header != block + bytes;
         header += format::kMinObjectHeader) {
      auto const id = static_cast<int32_t>(platform::os::GetLE32(header));
      auto const index = static_cast<int16_t>(platform::os::GetLE16(header + 4));
      if (cl_Serializeable* object = MakeListedObject(id, index)) m_Loaded.Insert(id, object);
    }
    i += headers;
  }
  for (; i < count; ++i) {
    int id = 0;
    if (cl_Serializeable* object = LoadObjectHeader(id)) m_Loaded.Insert(id, object);
  }
  return true;
}

// A size that points before the record or past the data is reported like any other mismatch;
// the stream then goes on from the nearest place inside the data.
void cl_SerializeStream::EndRecord(int start, int size, char const* className) {
  long long const want = static_cast<long long>(start) + size;
  long long const limit = m_pStream ? m_pStream->GetSize() : 0;
  if (Tell() != want) {
    int shown = static_cast<int>(want < INT_MIN ? INT_MIN : want > INT_MAX ? INT_MAX : want);
    if (!m_bRecordMismatch) {
      m_bRecordMismatch = true;
      m_MismatchWritten = shown;
      m_MismatchRead = Tell();
    }
    if (className) {
      ErrorHandler(EN_STREAMERR_POSITION, "Wrong stream position after load object '%s' (%d / %d)",
                   className, Tell(), shown);
    } else {
      ErrorHandler(EN_STREAMERR_POSITION, "Wrong stream position after load object (%d / %d)",
                   Tell(), shown);
    }
  }
  long long target = want < start ? start : want > limit ? limit : want;
  if (Tell() != target) Seek(static_cast<int>(target));
}

// The head of every object record: its link ID and, when the header says so, its size. False
// when there is no stream or the record is the null object (ID 0).
bool cl_SerializeStream::BeginRecord(int& id, bool& sized, int& size, int& start) {
  id = 0;
  if (!m_pStream) {
    ErrorHandler(EN_STREAMERR_NOSTREAM, "LoadObject is called without an open file");
    return false;
  }
  ReadField(id, "link ID");
  if (id == 0) return false;
  sized = (m_HeaderFlags & format::kHeaderSizes) != 0;
  if (sized) {
    ReadField(size, "record size");
    start = Tell();
  }
  return true;
}

cl_Serializeable* cl_SerializeStream::LoadObjectData(int& id) {
  bool sized = false;
  int size = 0, start = 0;
  if (!BeginRecord(id, sized, size, start)) return nullptr;
  cl_Serializeable* object = nullptr;
  char const* className = nullptr;
  cl_SmartPointer<cl_Serializeable>* entry = m_Loaded.Find(id);
  if (!entry || !*entry) {
    ErrorHandler(EN_STREAMERR_OBJECT,
                 "Unable to find object ID in object collection in LoadObjectData.");
  } else if (!m_Loaded.TakeRecord(id)) {
    ErrorHandler(EN_STREAMERR_OBJECT, "Object ID %d has a second data record", id);
  } else {
    object = entry->Get();
    if (!object->Load(*this)) {
      className = ClassNameOf(object);
      ErrorHandler(EN_STREAMERR_OBJECT, "Unable to load object in LoadObjectData. %s", className);
      *entry = nullptr;  // links to this ID now give null
      object = nullptr;
    }
  }
  if (sized) EndRecord(start, size, object ? ClassNameOf(object) : className);
  return object;
}

// Legacy records: link ID, class index, the object's data (sized when the header says so),
// then a short that is 0x5F41 when another record follows.
cl_Serializeable* cl_SerializeStream::LoadObject(int& id, bool& more) {
  more = false;
  bool sized = false;
  int size = 0, start = 0;
  if (!BeginRecord(id, sized, size, start)) return nullptr;
  short index = 0;
  ReadField(index, "class index");
  st_ObjectCreateStruct* cs = LoadedClass(index);
  if (!cs) {
    ErrorHandler(EN_STREAMERR_CLASS, "class '%d' not found in class collected map!", index);
    return nullptr;
  }
  cl_Serializeable* object = MakeObject(cs);
  if (!object) return nullptr;
  char const* className = ClassNameOf(object);
  if (!object->Load(*this)) ErrorHandler(EN_STREAMERR_OBJECT, "%s::Load returns false", className);
  if (sized) EndRecord(start, size, className);
  short marker = 0;
  ReadField(marker, "record marker");
  more = marker == format::kLegacyMoreMarker;
  return object;
}

void cl_SerializeStream::AddLegacyObject(int id, cl_Serializeable* object, int32_t linksStart,
                                         bool root) {
  cl_SmartPointer<cl_Serializeable> hold(object);
  m_Loaded.Insert(id, object);
  m_LoadOrder.push_back(hold);
  m_LinkQueueStarts.push_back(linksStart);
  m_LinkQueueEnds.push_back(static_cast<int32_t>(m_LinkQueue.size()));
  if (root) m_Serializeables.push_back(hold);
}

// The legacy object part: the root count, the root records, an unused int, then further
// records while each one says another follows. A root part that ends early makes the load
// fail; what was read is still linked.
bool cl_SerializeStream::LoadLegacyObjects() {
  int roots = 0;
  ReadField(roots, "root count");
  bool more = true;
  while (roots > 0 && more) {
    int id = 0;
    auto linksStart = static_cast<int32_t>(m_LinkQueue.size());
    cl_Serializeable* object = LoadObject(id, more);
    if (!object) break;
    AddLegacyObject(id, object, linksStart, true);
    --roots;
  }
  if (roots > 0) {
    ErrorHandler(EN_STREAMERR_OBJECT, "Legacy object part ends early: %d top level objects missing",
                 roots);
    return false;
  }
  int unused = 0;
  ReadField(unused, "unused word");
  while (more) {
    int id = 0;
    auto linksStart = static_cast<int32_t>(m_LinkQueue.size());
    cl_Serializeable* object = LoadObject(id, more);
    if (object) AddLegacyObject(id, object, linksStart, false);
  }
  return true;
}

// Each object links exactly the IDs its own Load read: the cursor starts at its first ID (IDs
// read by a record that failed to load belong to no object) and is set to the end of its IDs
// after its LinkObjects, whatever number it took.
void cl_SerializeStream::LinkAndPostLoad() {
  for (std::size_t k = 0; k < m_LoadOrder.size(); ++k) {
    cl_Serializeable* object = m_LoadOrder[k].Get();
    m_LinkCursor = m_LinkQueueStarts[k];
    m_LinkLimit = m_LinkQueueEnds[k];
    if (!object->LinkObjects(*this)) {
      ErrorHandler(EN_STREAMERR_LINKOBJECTS, "%s::LinkObjects returns false", ClassNameOf(object));
    }
    int32_t end = m_LinkQueueEnds[k];
    if (m_LinkCursor != end) {
      if (m_Version == 0) {
        ErrorHandler(EN_STREAMERR_POSITION, "Wrong link position after %s::LinkObjects (%d / %d)",
                     ClassNameOf(object), m_LinkCursor, end);
      }
      m_LinkCursor = end;
    }
  }
  m_LinkLimit = -1;
  // Post-load steps act on the running process (scripts attach to the script manager, objects
  // register with their world): a load that has failed by now runs none of them, and its caller
  // drops what it made. Every fault of a load records an error of a code other than 0, which
  // has been reported already.
  if (m_ReadFailed || m_LastError != EN_STREAMERR_POSITION) return;
  for (cl_SmartPointer<cl_Serializeable>& object : m_LoadOrder) {
    if (!object->PostLoadObjects(*this)) {
      ErrorHandler(EN_STREAMERR_PHASE, "%s::PostLoadObjects returns false", ClassNameOf(object));
    }
  }
}

void cl_SerializeStream::ReadRoots() {
  short stored = 0;
  ReadField(stored, "root count");
  int count =
      BoundCount(static_cast<uint16_t>(stored), format::kMinRoot, EN_STREAMERR_LINK, "roots");
  for (int i = 0; i < count; ++i) {
    int32_t id = 0;
    if (!ReadField(id, "root link ID")) break;
    if (cl_SmartPointer<cl_Serializeable>* entry = m_Loaded.Find(id)) {
      m_Serializeables.push_back(*entry);  // null when the object's Load failed
    } else if (id == 0) {
      m_Serializeables.emplace_back();  // a null root saved as such keeps its place
    } else {
      ErrorHandler(EN_STREAMERR_LINK, "Link Top Level Objects: Object '%d' not found!", id);
    }
  }
}

}  // namespace yarvo::kernel
