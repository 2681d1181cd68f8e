// Property names, interned once per process. Every property, property map and callback table
// refers to a name through the pointer to its one cl_PropertyID, so lookups compare pointers
// rather than texts. The factory owns the table; identifiers live until the process ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "kernel/Serializeable.h"
#include "kernel/String.h"

namespace yarvo::kernel {

class cl_PropertyID : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  // Saved as its name and key: a map links its entries to these objects by name.
  YARVO_DECLARE_AUTOSERIALIZE()
  friend class cl_PropertyIDFactory;

 public:
  // An identifier made by a stream: its name and key arrive with its saved members. Only the
  // factory makes identifiers that properties use.
  cl_PropertyID();
  cl_PropertyID(cl_PropertyID const& other);
  cl_PropertyID& operator=(cl_PropertyID const& other);
  ~cl_PropertyID() override;

  // The property name, case-sensitive.
  char const* GetName(bool printable = false) const override;
  cl_String const& GetNameString() const { return m_Name; }
  int32_t GetHashKey() const { return m_HashKey; }
  // A name whose values mean something in the running process only (the node ID of a model
  // this process shows): maps save such a value as the empty value of its kind, so that what a
  // save holds does not depend on whether the saving process has a display.
  bool IsProcessLocal() const { return m_bProcessLocal; }
  // The factory's one identifier of its name (not one that a stream or a copy made): another
  // identifier of the name is never interned.
  bool IsInterned() const { return m_bInterned; }

  // The sum over i of (i + 1) * c[i], each byte taken as signed, wrapping; 0 for empty text.
  static int32_t GenerateHashKey(char const* name);

 protected:
  cl_PropertyID(char const* name, int32_t hashKey);

  cl_String m_Name;
  int32_t m_HashKey = 0;
  // Set through the factory; not saved (a stream's identifiers only carry the name).
  mutable bool m_bProcessLocal = false;
  bool m_bInterned = false;  // set by the factory only, never copied
};

// The order of identifiers in property maps and callback tables: by hash key, then by name.
// It depends on the names alone, so every process walks a map in the same order (an order by
// address would differ between peers and between runs).
struct st_PropertyIDLess {
  bool operator()(cl_PropertyID const* a, cl_PropertyID const* b) const {
    if (a == b) return false;
    if (!a || !b) return a == nullptr;
    if (a->GetHashKey() != b->GetHashKey()) return a->GetHashKey() < b->GetHashKey();
    return std::strcmp(a->GetName(), b->GetName()) < 0;
  }
};

class cl_PropertyIDFactory : public cl_Root {
 public:
  // Made on first use; null only once it has been destroyed at process exit.
  static cl_PropertyIDFactory* GetInstance();
  // Interns through the factory; null for a null name or once the factory is gone.
  static cl_PropertyID const* Intern(char const* name);
  // Interns the name and marks it process-local (cl_PropertyID::IsProcessLocal) for good.
  static cl_PropertyID const* InternProcessLocal(char const* name);

  ~cl_PropertyIDFactory() override;
  char const* NameOfClass() const override { return "cl_PropertyIDFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The one identifier of the name, made on the first request; null for a null name or when
  // memory runs out.
  cl_PropertyID const* GetPropertyID(char const* name);
  // The identifier named by the decimal text of the number ("7", "-12").
  cl_PropertyID const* GetPropertyID(int number);
  int GetCount() const { return static_cast<int>(m_IDs.size()); }

 protected:
  cl_PropertyIDFactory() = default;
  cl_PropertyIDFactory(cl_PropertyIDFactory const&) = delete;
  cl_PropertyIDFactory& operator=(cl_PropertyIDFactory const&) = delete;

 private:
  // Several identifiers may share a key; equal keys keep the order of interning.
  std::multimap<int32_t, cl_PropertyID*> m_IDs;
  // The same identifiers by their name's text (views into the names, which never change): the
  // lookup that every access by name makes.
  std::unordered_map<std::string_view, cl_PropertyID*> m_ByName;
};

}  // namespace yarvo::kernel
