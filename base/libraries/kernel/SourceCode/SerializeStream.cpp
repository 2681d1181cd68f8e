// The serialise stream: tables, typed transfer, the error report and saving. Loading is in
// SerializeStreamLoad.cpp.
#include "kernel/SerializeStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

#include "SerializeStreamFormat.h"
#include "SerializeStreamGather.h"
#include "kernel/LineGate.h"
#include "os/ByteOrder.h"
#include "os/Clock.h"
#include "os/Log.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PointerTable.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_SerializeStream, cl_PropertyHolder, 0)

cl_SerializeStream::cl_SerializeStream() = default;

cl_SerializeStream::~cl_SerializeStream() { ClearClassMembers(); }

int cl_SerializeStream::Tell() {
  if (m_Window.m_pBytes) return m_Window.m_Position;
  return m_pStream ? m_pStream->Tell() : 0;
}

bool cl_SerializeStream::Seek(int position) {
  if (m_Window.m_pBytes) {
    if (position >= 0 && position <= m_Window.m_Size) {
      m_Window.m_Position = position;
      return true;
    }
    CloseWindow();
  }
  return m_pStream ? m_pStream->Seek(position) : false;
}

int cl_SerializeStream::BytesLeft() {
  if (m_Window.m_pBytes) return m_Window.m_Size - m_Window.m_Position;
  if (!m_pStream) return 0;
  int left = m_pStream->GetSize() - m_pStream->Tell();
  return left > 0 ? left : 0;
}

// ---- roots and options ----

bool cl_SerializeStream::AddSerializeable(cl_Serializeable& object) {
  m_Serializeables.emplace_back(&object);
  return true;
}

bool cl_SerializeStream::RemoveSerializeable(cl_Serializeable& object) {
  for (std::size_t i = 0; i < m_Serializeables.size(); ++i) {
    if (m_Serializeables[i].Get() != &object) continue;
    m_Serializeables[i] = m_Serializeables.back();
    m_Serializeables.pop_back();
    return true;
  }
  return false;
}

cl_Serializeable* cl_SerializeStream::GetSerializeable(int i) const {
  if (i < 0 || i >= GetSerializeableCnt()) return nullptr;
  return m_Serializeables[static_cast<std::size_t>(i)].Get();
}

bool cl_SerializeStream::SetMetaData(void const* data, unsigned size) {
  m_pMetaData.reset();
  m_MetaDataSize = 0;
  if (data && size > 0) {
    m_pMetaData.reset(new unsigned char[size]);
    std::memcpy(m_pMetaData.get(), data, size);
    m_MetaDataSize = size;
  }
  return true;
}

en_StreamingError cl_SerializeStream::GetLastError(cl_String& text) const {
  text = m_LastErrorText;
  return m_LastError;
}

// ---- the error report ----

void cl_SerializeStream::ClearError() {
  m_LastError = EN_STREAMERR_POSITION;
  m_LastErrorText = "";
  m_bRecordMismatch = false;
  m_MismatchWritten = 0;
  m_MismatchRead = 0;
  m_ShownReports = 0;
  m_UnshownReports = 0;
}

void cl_SerializeStream::ReportUnshown() {
  if (m_UnshownReports == 0) return;
  if (!cl_LineGate::PassHere("more errors not shown", platform::os::MonotonicNs())) {
    m_UnshownReports = 0;
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%lld more errors not shown", m_UnshownReports);
  DebugOutput(text);
  m_UnshownReports = 0;
}

bool cl_SerializeStream::ErrorHandler(en_StreamingError code, char const* format, ...) {
  // Names in the texts may come from the stream: formatting is bounded, and the debugger line
  // shows control bytes escaped so that a text is always one line.
  char text[2048];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) std::snprintf(text, sizeof text, "%s", format);

  if (m_LastError == EN_STREAMERR_POSITION) {
    m_LastError = code;
    m_LastErrorText = text;
  }
  if (m_ShownReports < format::kMaxReportLines) {
    ++m_ShownReports;
    // A peer's stream: the line is one of its kind from that peer, within its gate's rate.
    if (cl_LineGate::PassHere(format, platform::os::MonotonicNs())) DebugOutput(text);
  } else {
    ++m_UnshownReports;
  }
  return true;
}

void cl_SerializeStream::DebugOutput(char const* text) {
  static char const hex[] = "0123456789ABCDEF";
  std::string line;
  for (unsigned char const* p = reinterpret_cast<unsigned char const*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) {
      line += "\\x";
      line += hex[*p >> 4];
      line += hex[*p & 0x0F];
    } else {
      line += static_cast<char>(*p);
    }
  }
  platform::os::Log(platform::os::EN_LOG_ERROR, "kernel", "cl_SerializeStream Error: %s",
                    line.c_str());
}

// ---- typed transfer ----

// Through the gather the calls are direct (the class is final), not virtual.
#define YARVO_FORWARD_WRITE(type, as)                              \
  cl_SerializeStream& cl_SerializeStream::operator<<(type value) { \
    if (cl_WriteGather* gather = Writing()) {                      \
      *gather << static_cast<as>(value);                           \
    } else if (m_pStream) {                                        \
      *m_pStream << static_cast<as>(value);                        \
    }                                                              \
    return *this;                                                  \
  }
namespace {

// A value as the data streams encode it: little-endian, a bool any non-zero byte.
template <class T>
T DecodeLE(unsigned char const* bytes) {
  if constexpr (std::is_same_v<T, bool>) {
    return bytes[0] != 0;
  } else if constexpr (std::is_floating_point_v<T>) {
    T value;
    std::memcpy(&value, bytes, sizeof value);  // the IEEE bits, which are little-endian here
    return value;
  } else {
    return static_cast<T>(platform::os::GetLE(bytes, static_cast<int>(sizeof(T))));
  }
}

}  // namespace

#define YARVO_FORWARD_READ(type, as)                                \
  cl_SerializeStream& cl_SerializeStream::operator>>(type& value) { \
    as read{};                                                      \
    if (unsigned char const* bytes = Take(sizeof(as))) {            \
      read = DecodeLE<as>(bytes);                                   \
    } else if (m_pStream) {                                         \
      *m_pStream >> read;                                           \
    }                                                               \
    value = static_cast<type>(read);                                \
    return *this;                                                   \
  }

YARVO_FORWARD_WRITE(signed char, signed char)
YARVO_FORWARD_WRITE(unsigned char, signed char)
YARVO_FORWARD_WRITE(short, short)
YARVO_FORWARD_WRITE(unsigned short, short)
YARVO_FORWARD_WRITE(int, int)
YARVO_FORWARD_WRITE(unsigned int, int)
YARVO_FORWARD_WRITE(float, float)
YARVO_FORWARD_WRITE(double, double)
YARVO_FORWARD_WRITE(bool, bool)
YARVO_FORWARD_WRITE(char const*, char const*)
YARVO_FORWARD_READ(signed char, signed char)
YARVO_FORWARD_READ(unsigned char, signed char)
YARVO_FORWARD_READ(short, short)
YARVO_FORWARD_READ(unsigned short, short)
YARVO_FORWARD_READ(int, int)
YARVO_FORWARD_READ(unsigned int, int)
YARVO_FORWARD_READ(float, float)
YARVO_FORWARD_READ(double, double)
YARVO_FORWARD_READ(bool, bool)

#undef YARVO_FORWARD_WRITE
#undef YARVO_FORWARD_READ

cl_SerializeStream& cl_SerializeStream::operator<<(cl_String const& value) {
  if (cl_WriteGather* gather = Writing()) {
    *gather << value;
  } else if (m_pStream) {
    *m_pStream << value;
  }
  return *this;
}

cl_SerializeStream& cl_SerializeStream::operator<<(cl_UnicodeString const& value) {
  if (m_pStream) *m_pStream << value;
  return *this;
}

template <class T>
void cl_SerializeStream::ReadThroughWindow(T& value) {
  int const before = m_Window.m_Position;
  CloseWindow();
  *m_pStream >> value;
  if (m_pStream->Tell() != before) OpenWindow();
}

cl_SerializeStream& cl_SerializeStream::operator>>(char* value) {
  if (m_Window.m_pBytes) {
    ReadThroughWindow(value);
  } else if (m_pStream) {
    *m_pStream >> value;
  }
  return *this;
}

cl_SerializeStream& cl_SerializeStream::operator>>(cl_String& value) {
  if (m_Window.m_pBytes) {
    ReadThroughWindow(value);
  } else if (m_pStream) {
    *m_pStream >> value;
  } else {
    value = "";
  }
  return *this;
}

cl_SerializeStream& cl_SerializeStream::operator>>(cl_UnicodeString& value) {
  if (m_Window.m_pBytes) {
    ReadThroughWindow(value);
  } else if (m_pStream) {
    *m_pStream >> value;
  } else {
    value = u"";
  }
  return *this;
}

int cl_SerializeStream::ReadBuffer(unsigned char* buffer, int count) {
  if (m_Window.m_pBytes) {
    if (buffer && count > 0) {
      if (unsigned char const* bytes = Take(count)) {
        std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
        return count;
      }
    }
    CloseWindow();
  }
  return m_pStream ? m_pStream->ReadBuffer(buffer, count) : 0;
}

void cl_SerializeStream::OpenWindow() {
  if (!m_pStream || m_Window.m_pBytes) return;
  unsigned char const* bytes = m_pStream->GetData();
  if (!bytes) return;
  int const size = m_pStream->GetSize();
  int const position = m_pStream->Tell();
  if (size <= 0 || position < 0 || position > size) return;
  m_Window = st_ReadWindow{bytes, size, position};
}

void cl_SerializeStream::CloseWindow() const {
  if (!m_Window.m_pBytes) return;
  m_Window.m_pBytes = nullptr;
  if (m_pStream) m_pStream->Seek(m_Window.m_Position);
}

int cl_SerializeStream::WriteBuffer(unsigned char* buffer, int count) {
  if (cl_WriteGather* gather = Writing()) return gather->WriteBuffer(buffer, count);
  return m_pStream ? m_pStream->WriteBuffer(buffer, count) : 0;
}

void cl_SerializeStream::_LocalMapSaveSize(unsigned count) {
  *this << ((count & 0x00FFFFFFu) | 0xCA000000u);
}

unsigned cl_SerializeStream::_LocalMapLoadSize() {
  unsigned word = 0;
  *this >> word;
  return (word >> 24) == 0xCA ? (word & 0x00FFFFFFu) : 0xFFFFFFFFu;
}

// ---- helpers shared by saving and loading ----

void cl_SerializeStream::ClearClassMembers() {
  m_ClassMembers.clear();
  m_MemberClasses.clear();
  m_MembersByClass.Clear();
}

i_DataStream* cl_SerializeStream::MakeMemStream() {
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_MemStream");
  i_DataStream* stream = ::yarvo::DynamicCast<i_DataStream>(made);
  if (!stream) delete made;
  return stream;
}

namespace {

// The classes whose descriptors were filled under the current registry. A class without saved
// members of its own keeps an empty list however often it is filled, and a stream names every
// class of an object's chain: without the mark, each load would make a throwaway object of it
// (a window builds dozens of properties) for nothing. Nothing walks the table, so its order
// reaches nothing; streams may load on several threads at once.
struct st_FilledClasses {
  std::mutex m_Lock;
  tc_PointerTable<uint32_t, st_SpreadHome> m_Generation;  // the registry life of the fill
};

st_FilledClasses& FilledClasses() {
  static st_FilledClasses* const filled = new st_FilledClasses();  // outlives every static stream
  return *filled;
}

// True once per registry life for `cs`: the caller then fills its descriptors.
bool ClaimDescriptorFill(st_ObjectCreateStruct const* cs) {
  uint32_t const life = cl_ClassRegistrar::GetGeneration();
  st_FilledClasses& filled = FilledClasses();
  std::lock_guard<std::mutex> const hold(filled.m_Lock);
  bool added = false;
  uint32_t& mark = filled.m_Generation.FindOrInsert(cs, life, added);
  if (added) return true;
  if (mark == life) return false;
  mark = life;
  return true;
}

}  // namespace

void cl_SerializeStream::FillDescriptors(st_ObjectCreateStruct* cs) {
  if (!cs || !cs->m_CreateFunc || !cs->m_AutoSerialize.empty()) return;
  if (!cl_Root::IsKindOf(cs, &cl_Serializeable::m_cs)) return;
  if (!ClaimDescriptorFill(cs)) return;
  cl_Root* made = cs->m_CreateFunc();
  cl_SmartPointer<cl_Serializeable> object(::yarvo::DynamicCast<cl_Serializeable>(made));
  if (!object) {
    delete made;
    return;
  }
  object->InitAutoSerialize();
}

// ---- saving ----

bool cl_SerializeStream::Save(i_DataStream& stream) {
  m_pStream = &stream;
  ClearError();
  Save();
  m_pStream = nullptr;
  ReportUnshown();
  return m_LastError == EN_STREAMERR_POSITION;
}

void cl_SerializeStream::ClearSaveTables() {
  m_ClassCount = 0;
  m_SavedClasses.Clear();
  m_pLastSavedClass = nullptr;
  m_LastSavedClassIndex = -1;
  m_SavedClassList.clear();
  m_Objects.clear();
  m_Objects.shrink_to_fit();
  m_ObjectCount = 0;
  m_Collected.Clear();
  m_NextLinkID = 0;
  m_MemberClassList.clear();
  m_MemberClassSet.clear();
}

bool cl_SerializeStream::Save() {
  ClearSaveTables();
  i_DataStream* const caller = m_pStream;
  if (!m_spGather) m_spGather = new cl_WriteGather();
  m_spGather->Attach(caller);
  if (caller) m_pStream = m_pWriting = m_spGather.Get();

  unsigned header = format::kHeaderMarker | format::kHeaderVersion | format::kHeaderCheckLinks;
  if (m_SerializeFlags & EN_SERIALIZE_OBJECTSIZES) {
    header |= format::kHeaderSizes;
    if (m_SerializeFlags & EN_SERIALIZE_ENDPOSITION) header |= format::kHeaderEndPosition;
  }
  if (m_SerializeFlags & EN_SERIALIZE_MEMBERTABLES) {
    header |= format::kHeaderMemberTables;
  } else if (m_SerializeFlags & EN_SERIALIZE_CLASSHANDLE) {
    header |= format::kHeaderClassHandle;
  } else if (m_SerializeFlags & EN_SERIALIZE_CLASSINDEX) {
    header |= format::kHeaderClassIndex;
  }
  if (m_pMetaData && m_MetaDataSize > 0) header |= format::kHeaderMetaData;

  // The header must not claim compression that cannot be done: without a memory stream the
  // save is written plain.
  cl_SmartPointer<i_DataStream> memory;
  if (m_SerializeFlags & EN_SERIALIZE_COMPRESS) {
    memory = MakeMemStream();
    if (memory) {
      header |= format::kHeaderCompressed;
    } else {
      DebugOutput("cl_MemStream cannot be made: the stream is saved without compression");
    }
  }

  m_HeaderFlags = header;
  *this << header;
  int endPositionAt = -1;
  if (header & format::kHeaderEndPosition) {
    endPositionAt = Tell();
    *this << 0;
  }
  m_Version = format::kVersion;
  *this << m_Version;
  if (header & format::kHeaderMetaData) {
    *this << m_MetaDataSize;
    WriteBuffer(m_pMetaData.get(), static_cast<int>(m_MetaDataSize));
  }

  if (memory) m_spGather->Attach(memory.Get());

  int beforeCollect = Tell();
  for (cl_SmartPointer<cl_Serializeable>& root : m_Serializeables) {
    if (root) CollectFrom(*root);
  }
  if (Tell() != beforeCollect) {
    ErrorHandler(EN_STREAMERR_PHASE, "Stream write within collect objects occured!");
  }

  // Class table, in index order.
  *this << m_ClassCount;
  for (std::size_t i = 0; i < m_SavedClassList.size(); ++i) {
    st_ObjectCreateStruct* cs = m_SavedClassList[i];
    *this << static_cast<short>(i);
    if (header & format::kHeaderClassHandle) {
      *this << cs->GetClassHandle();
    } else if (header & format::kHeaderClassIndex) {
      *this << cs->m_RegIndex;
    } else {
      *this << cs->m_ClassName;
    }
  }

  if (header & format::kHeaderMemberTables) {
    for (st_ObjectCreateStruct* cs : m_SavedClassList) {
      for (st_ObjectCreateStruct* c = cs; c; c = c->m_pBaseCS) StoreSubClass(c);
    }
    *this << format::kMemberTablesMarker;
    *this << static_cast<int>(m_MemberClassList.size());
    for (st_ObjectCreateStruct* cs : m_MemberClassList) {
      *this << cs->m_ClassName;
      SaveClassSerializeMembers(cs);
      *this << cs->m_ClassVersion;
    }
  }

  SaveObjectCollection();

  // Records from the end of the collection to its start: what an object refers to is loaded
  // before the object itself.
  *this << static_cast<int>(m_ObjectCount);
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
    if (it->m_pObject) SaveRecord(*it);
  }

  int roots = static_cast<int>(m_Serializeables.size());
  if (roots > format::kMaxRoots) {
    ErrorHandler(EN_STREAMERR_PHASE, "Too many top level objects: %d, only %d are saved", roots,
                 format::kMaxRoots);
    roots = format::kMaxRoots;
  }
  *this << static_cast<unsigned short>(roots);
  for (int i = 0; i < roots; ++i) WriteLinkID(m_Serializeables[static_cast<std::size_t>(i)].Get());

  if (memory && caller) {
    m_spGather->Attach(caller);
    memory->Seek(0);
    if (!Compress(*memory, *caller)) {
      ErrorHandler(EN_STREAMERR_PHASE, "Compressing the stream failed");
    }
  }

  if (endPositionAt >= 0) {
    int end = Tell();
    unsigned char bytes[4];
    platform::os::PutLE32(bytes, static_cast<uint32_t>(end));
    Seek(endPositionAt);
    WriteBuffer(bytes, 4);
    Seek(end);
  }

  m_spGather->Attach(nullptr);
  m_pWriting = nullptr;
  m_pStream = caller;
  ClearSaveTables();
  return true;
}

bool cl_SerializeStream::Compress(i_DataStream& source, i_DataStream& target) {
  z_stream zip;
  std::memset(&zip, 0, sizeof zip);
  if (deflateInit(&zip, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  std::vector<unsigned char> in(format::kZipChunk), out(format::kZipChunk);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  do {
    int got = source.ReadBuffer(in.data(), format::kZipChunk);
    flush = got > 0 ? Z_NO_FLUSH : Z_FINISH;
    zip.next_in = in.data();
    zip.avail_in = got > 0 ? static_cast<uInt>(got) : 0;
    do {
      zip.next_out = out.data();
      zip.avail_out = format::kZipChunk;
      if (deflate(&zip, flush) == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      int produced = format::kZipChunk - static_cast<int>(zip.avail_out);
      if (produced > 0 && target.WriteBuffer(out.data(), produced) != produced) ok = false;
    } while (zip.avail_out == 0);
  } while (flush != Z_FINISH && ok);
  deflateEnd(&zip);
  return ok;
}

void cl_SerializeStream::StoreSubClass(st_ObjectCreateStruct* cs) {
  if (m_MemberClassSet.insert(cs).second) m_MemberClassList.push_back(cs);
}

bool cl_SerializeStream::RegisterClassA(cl_Root const& object) { return CollectClass(object) >= 0; }

int16_t cl_SerializeStream::CollectClass(cl_Root const& object) {
  st_ObjectCreateStruct* cs = object.GetCreateStruct();
  // Objects of one class mostly come in runs.
  if (cs == m_pLastSavedClass) return m_LastSavedClassIndex;
  if (int16_t const* index = m_SavedClasses.Find(cs)) {
    m_pLastSavedClass = cs;
    m_LastSavedClassIndex = *index;
    return *index;
  }
  if (m_ClassCount == format::kMaxClasses) {
    ErrorHandler(EN_STREAMERR_CLASS, "Class '%s' not collected in Writeclass", cs->m_ClassName);
    return -1;
  }
  m_SavedClasses.Insert(cs, m_ClassCount);
  m_SavedClassList.push_back(cs);
  m_pLastSavedClass = cs;
  m_LastSavedClassIndex = m_ClassCount;
  return m_ClassCount++;
}

short cl_SerializeStream::FindClassCollected(st_ObjectCreateStruct const* cs) const {
  int16_t const* index = m_SavedClasses.Find(cs);
  return index ? *index : -1;
}

// The objects a graph refers to are collected by a walk with a work list, not by each
// object's CollectObjects calling into the next: a chain of objects may be as long as memory
// allows. While the walk runs an object's CollectObjects, the first StoreObject of that object
// is done at once; every other object that asks to be stored (one that the object's
// CollectObjects hands on to) is noted and answers false, so the call returns without walking
// into it. After the object, the noted ones are run in the order they asked, each with all it
// hands on before the next. That is the order in which nested calls would have stored them,
// as long as an object stores itself (its base's CollectObjects) before it hands on others,
// as every class does; an object that never stores itself (a container of other objects) runs
// where it is called.
void cl_SerializeStream::CollectFrom(cl_Serializeable& root) {
  m_Walking = true;
  cl_Serializeable* object = &root;
  std::size_t mark = m_CollectLater.size();
  for (;;) {
    m_pCollecting = object;
    m_CollectingStored = false;
    object->CollectObjects(*this);
    std::reverse(m_CollectLater.begin() + static_cast<std::ptrdiff_t>(mark), m_CollectLater.end());
    if (m_CollectLater.empty()) break;
    object = m_CollectLater.back();
    m_CollectLater.pop_back();
    mark = m_CollectLater.size();
  }
  m_pCollecting = nullptr;
  m_Walking = false;
}

bool cl_SerializeStream::StoreObject(cl_Serializeable& object) {
  if (m_Walking) {
    if (&object != m_pCollecting || m_CollectingStored) {
      m_CollectLater.push_back(&object);
      return false;
    }
    m_CollectingStored = true;
  }
  // One probe: the object's entry, made for it as the next one when it has none.
  bool added = false;
  st_Collected* collected = &m_Collected.FindOrInsert(
      &object, st_Collected{static_cast<uint32_t>(m_Objects.size()), m_NextLinkID + 1}, added);
  if (!added) {
    // Met again: to the end of the collection order.
    if (collected->m_Position + 1 != m_Objects.size()) {
      st_Listed listed = m_Objects[collected->m_Position];
      m_Objects[collected->m_Position].m_pObject = nullptr;
      collected->m_Position = static_cast<uint32_t>(m_Objects.size());
      m_Objects.push_back(listed);
      if (m_Objects.size() > 4 * m_ObjectCount + 64) CompactObjects();
    }
    return false;
  }
  int32_t const id = ++m_NextLinkID;
  m_Objects.push_back(st_Listed{&object, id, CollectClass(object)});
  ++m_ObjectCount;
  return true;
}

// Drops the emptied places, so the order never takes more than four times the objects' room.
void cl_SerializeStream::CompactObjects() {
  std::size_t kept = 0;
  for (st_Listed const& listed : m_Objects) {
    if (!listed.m_pObject) continue;
    m_Collected.Find(listed.m_pObject)->m_Position = static_cast<uint32_t>(kept);
    m_Objects[kept++] = listed;
  }
  m_Objects.resize(kept);
}

bool cl_SerializeStream::WriteLinkID(cl_Serializeable const* object) {
  if (!m_pStream) {
    ErrorHandler(EN_STREAMERR_NOSTREAM, "WriteLinkID is called outside from save/load");
    return false;
  }
  int32_t id = 0;
  if (object) {
    if (st_Collected const* collected = m_Collected.Find(object)) {
      id = collected->m_LinkID;
    } else {
      ErrorHandler(EN_STREAMERR_LINK, "WriteLinkID: Object '%s' not correctly collected!",
                   object->GetCreateStruct()->m_ClassName);
    }
  }
  if (cl_WriteGather* gather = Writing()) {
    gather->PutLE(static_cast<uint32_t>(id), 4);
  } else {
    *this << id;
  }
  return true;
}

bool cl_SerializeStream::WriteClass(cl_Root const& object) {
  st_ObjectCreateStruct const* cs = object.GetCreateStruct();
  short index = FindClassCollected(cs);
  *this << index;  // -1 keeps the layout and reads back as an unknown class
  if (index >= 0) return true;
  if (cs) {
    ErrorHandler(EN_STREAMERR_CLASS, "Class '%s' not collected in Writeclass", cs->m_ClassName);
  } else {
    ErrorHandler(EN_STREAMERR_CLASS, "Class not collected in Writeclass");
  }
  return false;
}

bool cl_SerializeStream::SaveObjectHeader(cl_Serializeable& object) {
  WriteLinkID(&object);
  return WriteClass(object);
}

bool cl_SerializeStream::SaveObjectCollection() {
  *this << static_cast<int>(m_ObjectCount);
  for (st_Listed const& listed : m_Objects) {
    if (!listed.m_pObject) continue;
    // What SaveObjectHeader writes, with the ID and class noted at collection.
    if (cl_WriteGather* gather = Writing(); gather && listed.m_ClassIndex >= 0) {
      gather->PutLE(static_cast<uint32_t>(listed.m_LinkID), 4);
      gather->PutLE(static_cast<uint16_t>(listed.m_ClassIndex), 2);
      continue;
    }
    *this << listed.m_LinkID;
    if (listed.m_ClassIndex >= 0) {
      *this << listed.m_ClassIndex;
    } else {
      WriteClass(*listed.m_pObject);
    }
  }
  return true;
}

bool cl_SerializeStream::SaveObject(cl_Serializeable& object) {
  if (!m_pStream) {
    ErrorHandler(EN_STREAMERR_NOSTREAM, "SaveObject is called without an open file");
    return false;
  }
  WriteLinkID(&object);
  SaveObjectData(object);
  return true;
}

void cl_SerializeStream::SaveRecord(st_Listed const& listed) {
  if (cl_WriteGather* gather = Writing()) {
    gather->PutLE(static_cast<uint32_t>(listed.m_LinkID), 4);
  } else {
    *this << listed.m_LinkID;
  }
  SaveObjectData(*listed.m_pObject);
}

void cl_SerializeStream::SaveObjectData(cl_Serializeable& object) {
  if (!(m_HeaderFlags & format::kHeaderSizes)) {
    object.Save(*this);
    return;
  }
  st_SizedAt const at = BeginSized();
  object.Save(*this);
  EndSized(at);
}

cl_SerializeStream::st_SizedAt cl_SerializeStream::BeginSized() {
  if (cl_WriteGather* gather = Writing()) {
    int const sizeAt = gather->Tell();
    gather->PutLE(0, 4);
    return st_SizedAt{sizeAt, sizeAt + 4};
  }
  st_SizedAt at;
  at.m_SizeAt = Tell();
  *this << 0;
  at.m_DataAt = Tell();
  return at;
}

void cl_SerializeStream::EndSized(st_SizedAt const& at) {
  if (cl_WriteGather* gather = Writing()) {
    gather->PatchInt(at.m_SizeAt, gather->Tell() - at.m_DataAt);
    return;
  }
  int const end = Tell();
  Seek(at.m_SizeAt);
  *this << (end - at.m_DataAt);
  Seek(end);
}

void cl_SerializeStream::SaveClassSerializeMembers(st_ObjectCreateStruct* cs) {
  *this << cs->m_ClassVersion;
  *this << static_cast<int>(cs->m_AutoSerialize.size());
  for (cl_AutoSerialize* member : cs->m_AutoSerialize) {
    *this << member->GetName();
    *this << member->GetVersionCompareSize();
  }
}

}  // namespace yarvo::kernel
