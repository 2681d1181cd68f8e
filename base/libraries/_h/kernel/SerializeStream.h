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
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/DataStream.h"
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
  EN_SERIALIZE_COMPRESS = 0x20,      // zlib over everything after the metadata
  EN_SERIALIZE_DEFAULT = 0x03,
  EN_SERIALIZE_CLONE = 0x08,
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

  i_DataStream* GetStream() const { return m_pStream; }
  void SetStream(i_DataStream* stream) { m_pStream = stream; }

  // The code and text of the first error recorded by the last save or load.
  en_StreamingError GetLastError(cl_String& text) const;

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
  using cl_PropertyHolder::Save;
  using cl_PropertyHolder::Load;
  bool Save();

  // loading
  bool Load();
  void LoadMetaData();
  bool LoadObjectCollection();
  cl_Serializeable* LoadObjectHeader(int& id);
  cl_Serializeable* LoadObjectData(int& id);
  cl_Serializeable* LoadObject(int& id, bool& more);
  st_ClassMembers* ReadSubClassMembers(st_ObjectCreateStruct* cs);
  void ClearClassMembers();

 private:
  friend class cl_Serializeable;
  friend class cl_SerialPAutoSerialize;

  struct st_Collected {
    std::list<cl_Serializeable*>::iterator m_Position;
    int32_t m_LinkID;
  };

  void ClearSaveTables();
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

  i_DataStream* m_pStream = nullptr;
  cl_String m_LastErrorText;
  en_StreamingError m_LastError = EN_STREAMERR_POSITION;
  int m_ShownReports = 0;            // debug lines written since the save or load began
  long long m_UnshownReports = 0;    // reports past that bound, not written
  std::vector<cl_SmartPointer<cl_Serializeable>> m_Serializeables;

  // loading: link IDs in the order ReadLinkID read them, and per loaded object where its own
  // IDs start and end in that queue
  std::vector<int32_t> m_LinkQueue;
  std::vector<int32_t> m_LinkQueueStarts;
  std::vector<int32_t> m_LinkQueueEnds;
  int32_t m_LinkCursor = 0;
  int32_t m_LinkLimit = -1;  // during the link phase: the end of the linking object's IDs

  // saving: collected objects in collection order; link IDs from a per-save counter, so IDs
  // never depend on where objects sit in memory
  std::list<cl_Serializeable*> m_Objects;
  std::unordered_map<cl_Serializeable const*, st_Collected> m_Collected;
  int32_t m_NextLinkID = 0;
  // saving: the walk of CollectFrom; objects whose collection waits, next one last
  std::vector<cl_Serializeable*> m_CollectLater;
  cl_Serializeable* m_pCollecting = nullptr;  // the object the walk collects now
  bool m_CollectingStored = false;            // whether it has stored itself yet
  bool m_Walking = false;

  // loading: the loaded objects in load order (holding a reference while the load runs) and
  // the objects by link ID (an entry stays, emptied, when the object's Load failed)
  std::vector<cl_SmartPointer<cl_Serializeable>> m_LoadOrder;
  std::map<int32_t, cl_SmartPointer<cl_Serializeable>> m_Loaded;

  int16_t m_ClassCount = 0;
  std::unordered_map<st_ObjectCreateStruct const*, int16_t> m_SavedClasses;  // saving
  std::vector<st_ObjectCreateStruct*> m_SavedClassList;                     // saving, by index
  std::map<int16_t, st_ObjectCreateStruct*> m_LoadedClasses;                // loading
  std::vector<st_ObjectCreateStruct*> m_MemberClassList;                    // saving
  std::unordered_set<st_ObjectCreateStruct const*> m_MemberClassSet;        // saving
  std::unordered_map<uint32_t, int32_t> m_MemberClasses;                    // loading: handle
  std::vector<std::unique_ptr<st_ClassMembers>> m_ClassMembers;

  std::vector<st_AllowedClass> m_AllowedClasses;  // empty: any serialisable class
  unsigned m_SerializeFlags = EN_SERIALIZE_DEFAULT;
  unsigned m_HeaderFlags = 0;
  int m_Version = 0;
  bool m_ReadFailed = false;  // a structural field of the running load could not be read
  bool m_DuplicateReported = false;  // a taken link ID was met again in the running load
  unsigned m_MetaDataSize = 0;
  std::unique_ptr<unsigned char[]> m_pMetaData;
};

}  // namespace yarvo::kernel
