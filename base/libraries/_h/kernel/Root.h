// The root of every engine object: identity, class name queries and the create struct by
// which a class announces itself to the class registry. Casts and kind-of tests walk the
// chain of base create structs, never the compiler's type information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace yarvo {

namespace kernel {
class cl_AutoSerialize;
}

class cl_Root;
class cl_ClassRegistrar;

using fn_CreateInstance = cl_Root* (*)();

// The static record of one class. Constructed by a static initialiser of the class's library,
// it registers itself at once and lives until the process exits.
struct st_ObjectCreateStruct {
  char const* m_ClassName;
  fn_CreateInstance m_CreateFunc;
  st_ObjectCreateStruct* m_pBaseCS;
  uint32_t m_ClassVersion;
  std::vector<kernel::cl_AutoSerialize*>
      m_AutoSerialize;  // owned; deleted by the registry's CleanUp
  uint32_t m_RegIndex;
  // Bytes of one instance as its class was compiled; 0 for an interface or a struct made by
  // hand. What a report of class sizes reads, never the memory behind an object.
  std::size_t m_InstanceSize;

  st_ObjectCreateStruct(char const* className, fn_CreateInstance createFunc,
                        st_ObjectCreateStruct* baseCS, uint32_t classVersion,
                        std::size_t instanceSize = 0);
  // A copy owns no descriptors: it starts with an empty list.
  st_ObjectCreateStruct(st_ObjectCreateStruct const& other);
  st_ObjectCreateStruct& operator=(st_ObjectCreateStruct const& other);
  // Deletes the descriptors still held (a process that ends without the registry's CleanUp).
  ~st_ObjectCreateStruct();

  void Register();
  static uint32_t GetClassNameHash(char const* name);

  // The class handle passed where an int stands for a class: keys of maps, event and net class
  // tables, even savegames. An address would differ between processes and does not fit 32 bits,
  // so the handle is a 32-bit hash of the class name: the same in every process and every later
  // build. The registry refuses to hide a collision between two names (it reports it loudly).
  operator int() const { return static_cast<int>(m_ClassHandle); }
  uint32_t GetClassHandle() const { return m_ClassHandle; }
  static uint32_t CalcClassHandle(char const* name);

 protected:
  st_ObjectCreateStruct();

 private:
  uint32_t m_ClassHandle;
};

class cl_Root {
 public:
  cl_Root();
  // Copies keep the object ID, so a copy compares equal to its source.
  cl_Root(cl_Root const& other) = default;
  cl_Root& operator=(cl_Root const& other) = default;
  virtual ~cl_Root();

  virtual char const* GetName(bool printable = false) const;
  virtual bool operator==(cl_Root const& other) const;
  virtual bool operator!=(cl_Root const& other) const;
  virtual char const* NameOfClass() const;
  virtual char const* NameOfBaseClass() const;
  virtual st_ObjectCreateStruct* GetCreateStruct() const;

  uint32_t GetOID() const { return m_OID; }

  // Hands out the counter's current value and advances it: no object will carry that ID.
  static uint32_t CreateOID();

  // Inline: the casts run millions of times a game day (every script function's arguments,
  // every alias kept), and two calls around a short walk cost more than the walk itself.
  static bool IsKindOf(st_ObjectCreateStruct const* cs, st_ObjectCreateStruct const* base) {
    for (; cs; cs = cs->m_pBaseCS) {
      if (cs == base) return true;
    }
    return false;
  }
  static bool IsExactKindOf(st_ObjectCreateStruct const* cs, st_ObjectCreateStruct const* other);
  static cl_Root* DynamicCast(cl_Root* object, st_ObjectCreateStruct const* cs) {
    return object && IsKindOf(object->GetCreateStruct(), cs) ? object : nullptr;
  }
  static cl_Root const* DynamicCastConst(cl_Root const* object, st_ObjectCreateStruct const* cs) {
    return object && IsKindOf(object->GetCreateStruct(), cs) ? object : nullptr;
  }

  static cl_Root* CreateInstance();
  static st_ObjectCreateStruct m_cs;

 protected:
  uint32_t m_OID;
};

// The typed form of cl_Root::DynamicCast used throughout the libraries.
template <class T>
T* DynamicCast(cl_Root* object) {
  return static_cast<T*>(cl_Root::DynamicCast(object, &T::m_cs));
}
template <class T>
T const* DynamicCast(cl_Root const* object) {
  return static_cast<T const*>(cl_Root::DynamicCastConst(object, &T::m_cs));
}

}  // namespace yarvo

// The class pattern: a static CreateInstance, the static create struct m_cs and the virtual
// GetCreateStruct. Interfaces that cannot be made use the INTERFACE forms.
#define YARVO_DECLARE_INTERFACE()             \
 public:                                      \
  static ::yarvo::st_ObjectCreateStruct m_cs; \
  ::yarvo::st_ObjectCreateStruct* GetCreateStruct() const override { return &m_cs; }

#define YARVO_DECLARE_CLASS() \
  YARVO_DECLARE_INTERFACE()   \
  static ::yarvo::cl_Root* CreateInstance();

// Class names are registered without their namespace: use these inside the class's namespace.
#define YARVO_IMPLEMENT_CLASS(cls, base, version)                                            \
  ::yarvo::cl_Root* cls::CreateInstance() { return new (std::nothrow) cls(); }               \
  ::yarvo::st_ObjectCreateStruct cls::m_cs(#cls, &cls::CreateInstance, &base::m_cs, version, \
                                           sizeof(cls));

#define YARVO_IMPLEMENT_INTERFACE(cls, base, version) \
  ::yarvo::st_ObjectCreateStruct cls::m_cs(#cls, nullptr, &base::m_cs, version);
