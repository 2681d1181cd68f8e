// The save and load protocol of every object that can be saved: collect what it refers to,
// save, load, link pointers, post-load. Members declared once in InitAutoSerialize are handled
// by the kernel (base class first, each class in the order it registered them); further data is
// written by hand in Save and read back in the same order in Load.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kernel/AutoSerialize.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"

namespace yarvo::kernel {

class cl_SerializeStream;
class cl_String;

class cl_Serializeable : public cl_RootRef {
  YARVO_DECLARE_CLASS()
  friend class cl_SerializeStream;

 public:
  using t_AutoSerializeList = std::vector<cl_AutoSerialize*>;

  cl_Serializeable() = default;
  cl_Serializeable(cl_Serializeable const& other) = default;
  cl_Serializeable& operator=(cl_Serializeable const& other) = default;
  ~cl_Serializeable() override = default;

 protected:
  // Fills the class's descriptor list once per process; every override calls its base first.
  virtual void InitAutoSerialize();

 public:
  // Notes this object in the stream and collects what its members refer to; false when the
  // object was collected already (cycles end there).
  virtual bool CollectObjects(cl_SerializeStream& stream);
  virtual bool Save(cl_SerializeStream& stream);
  virtual bool Load(cl_SerializeStream& stream);
  // Binds the link IDs that Load read, in the same order.
  virtual bool LinkObjects(cl_SerializeStream& stream);
  virtual bool PostLoadObjects(cl_SerializeStream& stream);
  virtual bool AutoCollectObjects(cl_SerializeStream& stream);
  virtual bool AutoSave(cl_SerializeStream& stream);
  virtual bool AutoLoad(cl_SerializeStream& stream);
  virtual bool AutoLinkObjects(cl_SerializeStream& stream);
  virtual cl_Serializeable* Clone(bool deep);

 protected:
  // Run the descriptors of class `cs` over this object; always true.
  bool DoAutoCollectObjects(cl_SerializeStream& stream, st_ObjectCreateStruct* cs);
  bool DoAutoSave(cl_SerializeStream& stream, st_ObjectCreateStruct* cs);
  bool DoAutoLoad(cl_SerializeStream& stream, st_ObjectCreateStruct* cs);
  bool DoAutoLinkObjects(cl_SerializeStream& stream, st_ObjectCreateStruct* cs);

  // True once per registry life for `filled` (a class's fill mark): the caller then fills the
  // class's member list. False while the list filled under the current registry stands.
  // Every Save, Load and CollectObjects asks, so the answer for a filled list is inline.
  static bool ClaimAutoSerializeFill(uint32_t& filled) {
    uint32_t const life = cl_ClassRegistrar::GetGeneration();
    if (filled == life) return false;
    filled = life;
    return true;
  }

  // Append one descriptor for a member of this object to `list` (the class's m_AutoSerialize).
  void RegisterAutoSerializeable(t_AutoSerializeList& list, cl_Serializeable* member,
                                 char const* name);
  void RegisterAutoSerializeable(t_AutoSerializeList& list,
                                 cl_SmartPointer<cl_Serializeable>* member, char const* name);
  void RegisterAutoSerializeable(t_AutoSerializeList& list, cl_String* member, char const* name);

  // A smart pointer to a class derived from cl_Serializeable: linked objects must be of it.
  template <class T>
  requires std::is_base_of_v<cl_Serializeable, T>
  void RegisterAutoSerializeable(t_AutoSerializeList& list, cl_SmartPointer<T>* member,
                                 char const* name) {
    list.push_back(new cl_SerialPAutoSerialize(OffsetOf(member), name, &T::m_cs));
  }

  // Any other member: a plain value moved as its bytes. Only types that are plain bytes
  // qualify; a pointer would be saved as an address that means nothing when loaded.
  template <class T>
  requires(!std::is_base_of_v<cl_Serializeable, T> &&
           !std::is_same_v<T, cl_String>) void RegisterAutoSerializeable(t_AutoSerializeList& list,
                                                                         T* member,
                                                                         char const* name) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>,
                  "a plain saved member must be trivially copyable and not a pointer");
    list.push_back(new cl_StdAutoSerialize(OffsetOf(member), static_cast<int32_t>(sizeof(T)), name,
                                           std::is_same_v<T, bool>));
  }

 private:
  int32_t OffsetOf(void const* member) const {
    return static_cast<int32_t>(static_cast<unsigned char const*>(member) -
                                reinterpret_cast<unsigned char const*>(this));
  }
};

}  // namespace yarvo::kernel

// The four Auto operations of a class with saved members: its base's first, then its own.
// Declare in the class body; implement beside the class's InitAutoSerialize.
#define YARVO_DECLARE_AUTOSERIALIZE()                                            \
 protected:                                                                      \
  static uint32_t ms_AutoSerializeInit;                                          \
  void InitAutoSerialize() override;                                             \
                                                                                 \
 public:                                                                         \
  bool AutoCollectObjects(::yarvo::kernel::cl_SerializeStream& stream) override; \
  bool AutoSave(::yarvo::kernel::cl_SerializeStream& stream) override;           \
  bool AutoLoad(::yarvo::kernel::cl_SerializeStream& stream) override;           \
  bool AutoLinkObjects(::yarvo::kernel::cl_SerializeStream& stream) override;

#define YARVO_IMPLEMENT_AUTOSERIALIZE(cls, base)                              \
  uint32_t cls::ms_AutoSerializeInit = 0;                                     \
  bool cls::AutoCollectObjects(::yarvo::kernel::cl_SerializeStream& stream) { \
    base::AutoCollectObjects(stream);                                         \
    DoAutoCollectObjects(stream, &cls::m_cs);                                 \
    return true;                                                              \
  }                                                                           \
  bool cls::AutoSave(::yarvo::kernel::cl_SerializeStream& stream) {           \
    base::AutoSave(stream);                                                   \
    DoAutoSave(stream, &cls::m_cs);                                           \
    return true;                                                              \
  }                                                                           \
  bool cls::AutoLoad(::yarvo::kernel::cl_SerializeStream& stream) {           \
    base::AutoLoad(stream);                                                   \
    DoAutoLoad(stream, &cls::m_cs);                                           \
    return true;                                                              \
  }                                                                           \
  bool cls::AutoLinkObjects(::yarvo::kernel::cl_SerializeStream& stream) {    \
    base::AutoLinkObjects(stream);                                            \
    DoAutoLinkObjects(stream, &cls::m_cs);                                    \
    return true;                                                              \
  }

// Opens a class's InitAutoSerialize: the list is filled once per registry life (the registry's
// CleanUp frees the lists, so a later use fills them again), its base class's members first.
// One YARVO_AUTOSERIALIZE_MEMBER line per saved member follows.
#define YARVO_AUTOSERIALIZE_ONCE(base)                       \
  if (!ClaimAutoSerializeFill(ms_AutoSerializeInit)) return; \
  base::InitAutoSerialize()

// One line of a class's member table in InitAutoSerialize: the member saved under its own name.
#define YARVO_AUTOSERIALIZE_MEMBER(member) \
  RegisterAutoSerializeable(m_cs.m_AutoSerialize, &member, #member)
