// The serialise stream: turns a graph of cl_Serializeable objects into bytes on an i_DataStream
// and back. It is the container of savegames, window layouts, styles, the world sent to a
// joining client and in-memory clones. Objects refer to each other by link IDs; the stream
// collects everything reachable from its roots, writes a table of the classes used, optionally
// each class's named members (so older layouts still load) and each object's size (so a reader
// can skip what it cannot load), and can compress everything after the header with zlib.
// A load never stops at the first fault: each is recorded and reported, and what can be loaded
// is loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/DataStream.h"
#include "kernel/PointerTable.h"
#include "kernel/PropertyHolder.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {

enum en_StreamingError : int32_t {
  EN_STREAMERR_POSITION = 0,     // a record or an object's links ended elsewhere; corrected
  EN_STREAMERR_NOSTREAM = 2,     // an operation that needs the data stream ran without one
  EN_STREAMERR_LINK = 3,         // a link cannot be written or resolved
  EN_STREAMERR_CLASS = 4,        // a class cannot be found, written or used
  EN_STREAMERR_OBJECT = 5,       // an object cannot be found or loaded
  EN_STREAMERR_LINKOBJECTS = 6,  // an object's LinkObjects returned false
  EN_STREAMERR_PHASE = 7,        // a protocol step failed
};

// Save options (SetSerializeFlags). 3 is the default and serves layouts, styles and files;
// 8 the world sent to a client and in-memory clones; 39 savegames.
enum : unsigned {
  EN_SERIALIZE_MEMBERTABLES = 0x01,  // named, sized members, so older layouts load
  EN_SERIALIZE_OBJECTSIZES = 0x02,   // each record's size, so a reader can skip it
  EN_SERIALIZE_ENDPOSITION = 0x04,   // with 0x02: the end position after the header
  EN_SERIALIZE_CLASSINDEX = 0x08,    // classes by registration index; ignored with 0x01
  EN_SERIALIZE_CLASSHANDLE = 0x10,   // classes by class handle; ignored with 0x01, wins over 0x08
  EN_SERIALIZE_COMPRESS = 0x20,      // zlib over everything after the metadata
  EN_SERIALIZE_DEFAULT = 0x03,
  // In-memory clones within one process: a registration index means nothing anywhere else.
  EN_SERIALIZE_CLONE = 0x08,
  // Streams to another process (peers): classes by their handle, the same in every build that
  // has the class.
  EN_SERIALIZE_WIRE = 0x10,
  EN_SERIALIZE_SAVEGAME = 0x27,
};

// Derives from cl_PropertyHolder: a stream carries properties like any other holder.
class cl_SerializeStream : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  // The member table of one class as read from a stream.
  struct st_ClassMembers {
    struct st_Member {
      int32_t m_Index;  // position of the matching descriptor now, -1 when the class has none
      int32_t m_Size;   // stored version-compare size, -1 for a member preceded by its length
    };
    uint32_t m_Version = 0;
    std::vector<st_Member> m_Members;
  };

  cl_SerializeStream();
  ~cl_SerializeStream() override;
  cl_SerializeStream(cl_SerializeStream const&) = delete;
  cl_SerializeStream& operator=(cl_SerializeStream const&) = delete;

  // The data stream's position; 0, respectively false, outside a save or load.
  virtual int Tell();
  virtual bool Seek(int position);

  // Roots: saved in the order added; after a load the top-level objects are appended.
  bool AddSerializeable(cl_Serializeable& object);
  // Drops the first root that is `object`; the last root takes its place.
  bool RemoveSerializeable(cl_Serializeable& object);
  int GetSerializeableCnt() const { return static_cast<int>(m_Serializeables.size()); }
  cl_Serializeable* GetSerializeable(int i) const;

  // One class a load may create: the class itself, or with `m_WithDerived` every class that
  // derives from it in the class registry.
  struct st_AllowedClass {
    st_ObjectCreateStruct const* m_Class;
    bool m_WithDerived;
  };
  // Limits the classes later loads may create (and make passing objects of to read their
  // member tables) to these; a record of any other class is refused as an unknown class would
  // be. An empty list lifts the limit, which is the default. Streams from files and peers that
  // may hold only a few kinds of objects (styles, layouts, network streams) set it.
  void LimitClasses(std::vector<st_AllowedClass> allowed) { m_AllowedClasses = std::move(allowed); }
  bool IsClassAllowed(st_ObjectCreateStruct const* cs) const;
  // Marks later loads as reading bytes from another process: a stream naming its classes by
  // registration index is refused, a compressed part inflates to at most `inflateLimit` bytes,
  // and a class table naming a class that is unknown or outside LimitClasses refuses the whole
  // stream before any object is made. Such a load either loads whole or makes nothing.
  void SetPeerStream(long long inflateLimit) {
    m_PeerStream = true;
    m_InflateLimit = inflateLimit;
  }

  void SetSerializeFlags(unsigned flags) { m_SerializeFlags = flags; }
  unsigned GetSerializeFlags() const { return m_SerializeFlags; }
  unsigned GetHeaderFlags() const { return m_HeaderFlags; }
  int GetVersion() const { return m_Version; }

  // A copy of the bytes is kept; null or a size of 0 removes the block.
  bool SetMetaData(void const* data, unsigned size);
  unsigned GetMetaDataSize() const { return m_MetaDataSize; }
  void const* GetMetaData() const { return m_pMetaData.get(); }

  // True when no error other than a corrected position was recorded.
  bool Save(i_DataStream& stream);
  bool Load(i_DataStream& stream);
  // Reads only the header and the metadata block; the bytes stay owned by this stream.
  bool LoadMetaData(i_DataStream& stream, unsigned& size, void const*& data);

  // During a save, the stream the save writes through: bytes written to it keep their place
  // among the stream's own. During a load, the data stream stands where the load stands.
  i_DataStream* GetStream() const {
    if (m_Window.m_pBytes) CloseWindow();
    return m_pStream;
  }
  void SetStream(i_DataStream* stream) {
    if (m_Window.m_pBytes) CloseWindow();
    m_pStream = stream;
  }

  // The code and text of the first error recorded by the last save or load.
  en_StreamingError GetLastError(cl_String& text) const;
  // Of the last load, the first sized record whose Load read other than its Save wrote: where
  // the record ended when written and where its reading stopped. False when every record read
  // what was written (the load corrects the position either way).
  bool GetRecordMismatch(int& written, int& read) const {
    if (!m_bRecordMismatch) return false;
    written = m_MismatchWritten;
    read = m_MismatchRead;
    return true;
  }

  // ---- inside the protocol ----
  bool WriteLinkID(cl_Serializeable const* object);
  bool WriteClass(cl_Root const& object);
  short FindClassCollected(st_ObjectCreateStruct const* cs) const;
  // During Load: one link ID, and its object where it is known already.
  cl_Serializeable* ReadLinkID();
  // During LinkObjects: the object of the next link ID that Load read.
  cl_Serializeable* LinkSerializeable();
  // The class is passed as its handle (st_ObjectCreateStruct::operator int). The version
  // stored with the class's member table, else the class's current version.
  unsigned GetClassVersion(int cs) const;
  st_ClassMembers const* GetSerializedClassMembers(int cs) const;

  // Reads a link ID into a smart pointer of class T: true when the pointer is null because the
  // ID was 0, or when it now holds an object of class T.
  template <class T>
  bool ReadLink(cl_SmartPointer<T>& pointer) {
    cl_Serializeable* object = ReadLinkID();
    if (!object) {
      pointer = nullptr;
      return true;
    }
    pointer = static_cast<T*>(cl_Root::DynamicCast(object, &T::m_cs));
    return pointer.Get() != nullptr;
  }

  // Typed transfer through the data stream; without one, writes do nothing and reads give 0.
  cl_SerializeStream& operator<<(signed char value);
  cl_SerializeStream& operator<<(unsigned char value);
  cl_SerializeStream& operator<<(short value);
  cl_SerializeStream& operator<<(unsigned short value);
  cl_SerializeStream& operator<<(int value);
  cl_SerializeStream& operator<<(unsigned int value);
  cl_SerializeStream& operator<<(float value);
  cl_SerializeStream& operator<<(double value);
  cl_SerializeStream& operator<<(bool value);
  cl_SerializeStream& operator<<(char const* value);
  cl_SerializeStream& operator<<(cl_String const& value);
  cl_SerializeStream& operator<<(cl_UnicodeString const& value);
  cl_SerializeStream& operator>>(signed char& value);
  cl_SerializeStream& operator>>(unsigned char& value);
  cl_SerializeStream& operator>>(short& value);
  cl_SerializeStream& operator>>(unsigned short& value);
  cl_SerializeStream& operator>>(int& value);
  cl_SerializeStream& operator>>(unsigned int& value);
  cl_SerializeStream& operator>>(float& value);
  cl_SerializeStream& operator>>(double& value);
  cl_SerializeStream& operator>>(bool& value);
  cl_SerializeStream& operator>>(char* value);
  cl_SerializeStream& operator>>(cl_String& value);
  cl_SerializeStream& operator>>(cl_UnicodeString& value);
  int ReadBuffer(unsigned char* buffer, int count);
  int WriteBuffer(unsigned char* buffer, int count);

  // Container counts tagged 0xCA in the top byte (at most 16777215 elements); an untagged
  // word reads as 0xFFFFFFFF, which callers take for an older layout.
  void _LocalMapSaveSize(unsigned count);
  unsigned _LocalMapLoadSize();

  // Bytes still to read in the data stream (0 without one): the bound for every count read.
  int BytesLeft();

 protected:
  // Records the first error with a non-zero code (a code-0 record is replaced by any later
  // one) and logs the report (the OS layer's log: the services log once attached, else
  // stderr), up to a bound of lines per save or load (the rest are counted); always true, so
  // the save or load goes on.
  bool ErrorHandler(en_StreamingError code, char const* format, ...)
      __attribute__((format(printf, 3, 4)));
  // Forgets the recorded error, as a save or load does when it starts.
  void ClearError();
  // Writes how many reports were past the bound of debug lines, if any (at the end of a save
  // or load).
  void ReportUnshown();

  // saving
  bool StoreObject(cl_Serializeable& object);
  bool RegisterClassA(cl_Root const& object);
  void StoreSubClass(st_ObjectCreateStruct* cs);
  bool SaveObjectHeader(cl_Serializeable& object);
  bool SaveObjectCollection();
  bool SaveObject(cl_Serializeable& object);
  void SaveClassSerializeMembers(st_ObjectCreateStruct* cs);
  // The whole-stream Save and Load below sit beside the object's own, which they must not hide.
  using cl_PropertyHolder::Load;
  using cl_PropertyHolder::Save;
  bool Save();

  // loading
  bool Load();
  void LoadMetaData();
  bool LoadObjectCollection();
  cl_Serializeable* LoadObjectHeader(int& id);
  cl_Serializeable* LoadObjectData(int& id);
  cl_Serializeable* LoadObject(int& id, bool& more);
  st_ClassMembers* ReadSubClassMembers(st_ObjectCreateStruct* cs);
  // GetSerializedClassMembers by class record, as every object's Load and LinkObjects ask.
  st_ClassMembers const* SerializedMembersOf(st_ObjectCreateStruct const* cs) const;
  void ClearClassMembers();

 private:
  friend class cl_Serializeable;
  friend class cl_SerialPAutoSerialize;

  struct st_Collected {
    uint32_t m_Position;  // in m_Objects
    int32_t m_LinkID;
  };
  // An object in collection order, with what its header and record write.
  struct st_Listed {
    cl_Serializeable* m_pObject;  // null: the object moved on to a later place
    int32_t m_LinkID;
    int16_t m_ClassIndex;  // -1: the class could not be collected
  };

  void ClearSaveTables();
  void CompactObjects();
  // The class's index in the class table, collecting it first; -1 when the table is full.
  int16_t CollectClass(cl_Root const& object);
  // A record's or member's byte length, which goes before its data: BeginSized writes a
  // placeholder, EndSized (given what BeginSized answered) the length of what came after it.
  struct st_SizedAt {
    int m_SizeAt;
    int m_DataAt;
  };
  st_SizedAt BeginSized();
  void EndSized(st_SizedAt const& at);
  // An object's record: its link ID, then its data (sized when the header says so).
  void SaveRecord(st_Listed const& listed);
  void SaveObjectData(cl_Serializeable& object);
  // Collects everything reachable from `root` (see StoreObject).
  void CollectFrom(cl_Serializeable& root);
  void ClearLoadTables();
  bool ReadMetaDataBlock();
  void ReadClassTable();
  void ReadMemberTables();
  bool LoadLegacyObjects();
  void AddLegacyObject(int id, cl_Serializeable* object, int32_t linksStart, bool root);
  void LinkAndPostLoad();
  void ReadRoots();
  cl_Serializeable* MakeObject(st_ObjectCreateStruct* cs);
  // The object of a header of the object collection: its class by the stream's index.
  cl_Serializeable* MakeListedObject(int id, short index);
  int BoundCount(int count, int minBytes, en_StreamingError code, char const* what);
  template <class T>
  bool ReadField(T& value, char const* what);
  bool Compress(i_DataStream& source, i_DataStream& target);
  bool Inflate(i_DataStream& source, i_DataStream& target);
  static i_DataStream* MakeMemStream();
  // Makes a passing object of a class whose descriptor list is still empty, so that the list
  // gets filled; only classes of the serialisable kind are ever made.
  static void FillDescriptors(st_ObjectCreateStruct* cs);
  // The debugger output: one log line per report, control bytes escaped.
  static void DebugOutput(char const* text);
  st_ObjectCreateStruct* LoadedClass(int index);
  // Reads a record's link ID and size; false for no stream or the null object.
  bool BeginRecord(int& id, bool& sized, int& size, int& start);
  // Seeks to the end of a sized record, never before its start nor past the data.
  void EndRecord(int start, int size, char const* className);

  // During a save the data stream is a gather over the caller's (SerializeStreamGather.h).
  class cl_WriteGather;
  // The gather while the save writes through it (SetStream may put another stream in its
  // place), else null: the stream's own writes then skip the data stream's virtual calls.
  cl_WriteGather* Writing() const;
  i_DataStream* m_pStream = nullptr;
  cl_SmartPointer<cl_WriteGather> m_spGather;  // made with the first save, kept for the next
  cl_WriteGather* m_pWriting = nullptr;        // the gather during a save into a data stream
  cl_String m_LastErrorText;
  en_StreamingError m_LastError = EN_STREAMERR_POSITION;
  bool m_bRecordMismatch = false;
  int m_MismatchWritten = 0;
  int m_MismatchRead = 0;
  int m_ShownReports = 0;          // debug lines written since the save or load began
  long long m_UnshownReports = 0;  // reports past that bound, not written
  std::vector<cl_SmartPointer<cl_Serializeable>> m_Serializeables;

  // loading: link IDs in the order ReadLinkID read them, and per loaded object where its own
  // IDs start and end in that queue
  std::vector<int32_t> m_LinkQueue;
  std::vector<int32_t> m_LinkQueueStarts;
  std::vector<int32_t> m_LinkQueueEnds;
  int32_t m_LinkCursor = 0;
  int32_t m_LinkLimit = -1;  // during the link phase: the end of the linking object's IDs

  // saving: collected objects in collection order; link IDs from a per-save counter, so IDs
  // never depend on where objects sit in memory. An object met again moves to the end: its
  // old place is emptied (null) and it is appended.
  std::vector<st_Listed> m_Objects;
  std::size_t m_ObjectCount = 0;  // the objects in m_Objects, not counting emptied places
  tc_PointerTable<st_Collected> m_Collected;
  int32_t m_NextLinkID = 0;
  // saving: the walk of CollectFrom; objects whose collection waits, next one last
  std::vector<cl_Serializeable*> m_CollectLater;
  cl_Serializeable* m_pCollecting = nullptr;  // the object the walk collects now
  bool m_CollectingStored = false;            // whether it has stored itself yet
  bool m_Walking = false;

  // loading: while the data stream holds its bytes in memory, the load reads them here, without
  // a virtual call into the data stream per value. The window is the only cursor while it is
  // open and moves the data stream to where it stands when it closes: before anything reads
  // the data stream itself (GetStream, SetStream), before a read the window cannot satisfy
  // (the data stream then fails it as it fails any such read) and at the end of the load.
  struct st_ReadWindow {
    unsigned char const* m_pBytes = nullptr;  // null: closed
    int m_Size = 0;
    int m_Position = 0;
  };
  mutable st_ReadWindow m_Window;
  void OpenWindow();
  void CloseWindow() const;
  // The next `count` bytes in the window, passed over; null when the window is closed or
  // holds fewer (it is closed then, and the data stream reads them).
  unsigned char const* Take(int count) {
    if (!m_Window.m_pBytes) return nullptr;
    if (count <= 0 || count > m_Window.m_Size - m_Window.m_Position) {
      CloseWindow();
      return nullptr;
    }
    unsigned char const* bytes = m_Window.m_pBytes + m_Window.m_Position;
    m_Window.m_Position += count;
    return bytes;
  }
  // A read the window passes to the data stream (a string): the data stream reads at the
  // window's place, and the window goes on after it. A read that moves nothing failed and
  // may have left the data stream failed, so the window stays closed then.
  template <class T>
  void ReadThroughWindow(T& value);

  // loading: the objects by link ID. An entry stays, emptied, when the object's Load failed.
  // A stream's own link IDs run 1..N (N its object count): those are held by index, so each
  // lookup is one step; any other ID a stream names is held aside.
  class cl_LoadedObjects {
   public:
    // Index slots for the IDs 1..count, on an empty table.
    void Reserve(int count);
    // The entry of `id`, null when `id` has none.
    cl_SmartPointer<cl_Serializeable>* Find(int32_t id) {
      if (id >= 1 && static_cast<std::size_t>(id) <= m_ByID.size()) {
        st_Slot& slot = m_ByID[static_cast<std::size_t>(id) - 1];
        return slot.m_Taken ? &slot.m_pObject : nullptr;
      }
      if (m_Other.empty()) return nullptr;
      auto it = m_Other.find(id);
      return it == m_Other.end() ? nullptr : &it->second;
    }
    // False when `id` has an entry already, which stays as it is.
    bool Insert(int32_t id, cl_Serializeable* object);
    // True the first time the data record of `id` is read: a second record of one object
    // would load and link it twice (a damaged stream can build loops that way).
    bool TakeRecord(int32_t id);
    // Lets every entry go, the highest ID first.
    void Clear();

   private:
    struct st_Slot {
      cl_SmartPointer<cl_Serializeable> m_pObject;
      bool m_Taken = false;
      bool m_RecordRead = false;
    };
    std::vector<st_Slot> m_ByID;  // ID 1 at index 0
    std::map<int32_t, cl_SmartPointer<cl_Serializeable>> m_Other;
    std::unordered_set<int32_t> m_OtherRecordsRead;
  };

  // loading: the loaded objects in load order (holding a reference while the load runs)
  std::vector<cl_SmartPointer<cl_Serializeable>> m_LoadOrder;
  cl_LoadedObjects m_Loaded;
  st_ObjectCreateStruct const* m_pLastMadeClass = nullptr;  // the class MakeObject last checked

  int16_t m_ClassCount = 0;
  tc_PointerTable<int16_t> m_SavedClasses;                   // saving
  st_ObjectCreateStruct const* m_pLastSavedClass = nullptr;  // saving: CollectClass's last class
  int16_t m_LastSavedClassIndex = -1;                        // and its index
  std::vector<st_ObjectCreateStruct*> m_SavedClassList;      // saving, by index
  // loading: the classes by the stream's class index; 0..count-1, as streams number them, by
  // position, any other index aside
  std::vector<st_ObjectCreateStruct*> m_LoadedClassList;
  std::map<int16_t, st_ObjectCreateStruct*> m_LoadedClasses;
  std::vector<st_ObjectCreateStruct*> m_MemberClassList;              // saving
  std::unordered_set<st_ObjectCreateStruct const*> m_MemberClassSet;  // saving
  std::unordered_map<uint32_t, int32_t> m_MemberClasses;              // loading: handle
  std::vector<std::unique_ptr<st_ClassMembers>> m_ClassMembers;
  // loading: the answers of SerializedMembersOf so far, null for a class without a table
  mutable tc_PointerTable<st_ClassMembers const*> m_MembersByClass;

  std::vector<st_AllowedClass> m_AllowedClasses;  // empty: any serialisable class
  unsigned m_SerializeFlags = EN_SERIALIZE_DEFAULT;
  unsigned m_HeaderFlags = 0;
  int m_Version = 0;
  bool m_ReadFailed = false;  // a structural field of the running load could not be read
  bool m_PeerStream = false;  // SetPeerStream
  long long m_InflateLimit = 0;
  bool m_Refused = false;            // the running peer load stops before making anything
  bool m_DuplicateReported = false;  // a taken link ID was met again in the running load
  unsigned m_MetaDataSize = 0;
  std::unique_ptr<unsigned char[]> m_pMetaData;
};

}  // namespace yarvo::kernel
