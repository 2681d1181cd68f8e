// Descriptors of the saved members of a class. A class lists its members once, by name, in its
// InitAutoSerialize; the kernel then saves, loads, collects and links them. The class's create
// struct owns its descriptors; the registry deletes them in CleanUp.
#pragma once

#include <bit>
#include <cstdint>

#include "kernel/RootRef.h"

namespace yarvo::kernel {

class cl_Serializeable;
class cl_SerializeStream;

// Plain members are stored as their bytes in memory order, which is the format's little-endian
// order only on little-endian machines.
static_assert(std::endian::native == std::endian::little,
              "plain saved members are written in memory order, which must be little-endian");

class cl_AutoSerialize : public cl_RootRef {
 public:
  // `name` must outlive the descriptor (a string literal); `versionCompareSize` is the member's
  // byte size, -1 when its length varies.
  cl_AutoSerialize(char const* name, int32_t versionCompareSize)
      : m_Name(name), m_VersionCompareSize(versionCompareSize) {}
  cl_AutoSerialize(cl_AutoSerialize const& other) = default;
  ~cl_AutoSerialize() override = default;

  // The member's name (cl_Root's name query answers with it).
  char const* GetName(bool printable = false) const override {
    (void)printable;
    return m_Name;
  }
  int32_t GetVersionCompareSize() const { return m_VersionCompareSize; }
  // True when a LoadMember that answers true has read exactly GetVersionCompareSize bytes, so
  // a loader need not ask the stream where it ended.
  bool LoadsExactSize() const { return m_LoadsExactSize; }

  // Each is given the object that owns the member.
  virtual bool CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) = 0;
  virtual bool SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) = 0;
  virtual bool LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) = 0;
  virtual bool LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) = 0;

 protected:
  bool m_LoadsExactSize = false;

 private:
  char const* m_Name;
  int32_t m_VersionCompareSize;
};

// A descriptor of a member at a fixed byte offset inside its owner.
class cl_MemberAutoSerialize : public cl_AutoSerialize {
 public:
  cl_MemberAutoSerialize(int32_t offset, char const* name, int32_t versionCompareSize)
      : cl_AutoSerialize(name, versionCompareSize), m_Offset(offset) {}

  int32_t GetOffset() const { return m_Offset; }

 protected:
  template <class T>
  T* MemberOf(cl_Serializeable* owner) const {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(owner) + m_Offset);
  }

 private:
  int32_t m_Offset;
};

// A plain value of fixed size, moved as raw bytes. A bool reads any non-zero byte as true.
class cl_StdAutoSerialize : public cl_MemberAutoSerialize {
 public:
  cl_StdAutoSerialize(int32_t offset, int32_t size, char const* name, bool isBool = false)
      : cl_MemberAutoSerialize(offset, name, size), m_Size(size), m_IsBool(isBool) {
    m_LoadsExactSize = true;
  }

  bool CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;

 private:
  int32_t m_Size;
  bool m_IsBool;
};

// A cl_String.
class cl_StringAutoSerialize : public cl_MemberAutoSerialize {
 public:
  cl_StringAutoSerialize(int32_t offset, char const* name)
      : cl_MemberAutoSerialize(offset, name, -1) {}

  bool CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
};

// An embedded cl_Serializeable: the member runs the protocol itself.
class cl_SerialAutoSerialize : public cl_MemberAutoSerialize {
 public:
  cl_SerialAutoSerialize(int32_t offset, char const* name)
      : cl_MemberAutoSerialize(offset, name, -1) {}

  bool CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
};

// A cl_SmartPointer to a cl_Serializeable, saved as a link ID. When the pointer's class is
// known, a linked object of another class is refused (the pointer stays null), so a damaged or
// hostile stream cannot put an object of the wrong class behind a typed pointer.
class cl_SerialPAutoSerialize : public cl_MemberAutoSerialize {
 public:
  cl_SerialPAutoSerialize(int32_t offset, char const* name,
                          st_ObjectCreateStruct const* pointeeClass = nullptr)
      : cl_MemberAutoSerialize(offset, name, -1), m_pPointeeClass(pointeeClass) {}

  bool CollectMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool SaveMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LoadMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;
  bool LinkMember(cl_Serializeable* owner, cl_SerializeStream& stream) override;

 private:
  st_ObjectCreateStruct const* m_pPointeeClass;
};

}  // namespace yarvo::kernel
