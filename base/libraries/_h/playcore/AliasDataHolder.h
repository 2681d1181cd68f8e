// The working memory of a measure and of the scripts that run for it: named aliases (weak
// references to objects of the world) and named data values (the holder's own properties).
// Measures own holders, script contexts point at them, commands carry them, and the simulated
// world owns the one global holder that takes every name beginning with "#" from the others.
#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/CoreNode.h"
#include "kernel/RecordPool.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {

class cl_AliasDataHolder : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The order of alias names: ASCII letters compare as lower case, every other byte by value,
  // so a name is present at most once whatever the case of its letters.
  struct st_AliasStringCompare {
    using is_transparent = void;
    static std::string_view ViewOf(std::string_view text) { return text; }
    static std::string_view ViewOf(kernel::cl_String const& text) {
      return text.GetBuffer()
                 ? std::string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength()))
                 : std::string_view();
    }
    // As CompareNoCase(a, b) < 0, but equal bytes are equal once folded: only where the bytes
    // differ are both folded. A name looked up is most often present, and then the map's search
    // compares it with itself to its end. Inline: every alias looked up compares two or three
    // times.
    static bool Less(std::string_view a, std::string_view b) {
      std::size_t const common = a.size() < b.size() ? a.size() : b.size();
      for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        int const x = static_cast<unsigned char>(kernel::AsciiLower(a[i]));
        int const y = static_cast<unsigned char>(kernel::AsciiLower(b[i]));
        if (x != y) return x < y;
      }
      return a.size() < b.size();
    }
    template <class A, class B>
    bool operator()(A const& a, B const& b) const {
      return Less(ViewOf(a), ViewOf(b));
    }
  };
  // Every measure start makes two holders and an alias entry or two, and its end frees them:
  // holders and entries take their memory from the record free lists.
  using t_AliasMap =
      std::map<kernel::cl_String, cl_WeakPointer<kernel::cl_Serializeable>, st_AliasStringCompare,
               kernel::tc_RecordAllocator<
                   std::pair<kernel::cl_String const, cl_WeakPointer<kernel::cl_Serializeable>>>>;

  cl_AliasDataHolder();
  ~cl_AliasDataHolder() override;
  YARVO_RECORD_MEMORY()
  char const* NameOfClass() const override { return "cl_AliasDataHolder"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Below 0, 0 or above 0 as `a` sorts before, with or after `b` in the alias order.
  static int AliasStringCompare(char const* a, char const* b);

  // ---- the process-wide global holder (held weakly; the world owns it) ----
  static void SetGlobalDataHolder(cl_AliasDataHolder* holder);
  static cl_AliasDataHolder* GetGlobalDataHolder();
  // Whether an operation on `name` goes to the global holder instead of this one: a global
  // holder is installed, it is not this holder, and the name begins with "#".
  bool IsGlobal(char const* name) const;

  // ---- aliases; the operations marked (#) follow IsGlobal ----
  // (#) Sets or replaces the alias; positions are also kept alive by the holder. With `system`
  // false the name "owner" (any case) raises a script error, else a warning, and is still set.
  void AddAlias(char const* name, kernel::cl_Serializeable* object, bool system);
  // (#) Null for a null or unknown name and for an object that has gone.
  kernel::cl_Serializeable* GetAlias(char const* name);
  // (#) True, also for a null name or one that is not present.
  bool RemoveAlias(char const* name);
  // Removes every entry of this holder (no redirection) that names the object; false for null.
  bool RemoveAlias(kernel::cl_Serializeable* object);
  // False when a name is null or the old name has no living object; else renames (the new
  // name is set as an ordinary alias, so "owner" warns).
  bool ChangeAlias(char const* oldName, char const* newName);
  // The first name in map order that names the node, then the same in the global holder.
  char const* FindAliasByObject(kernel::cl_CoreNode& node);
  // Entries whose object has gone count.
  bool HasAlias() const { return !m_Aliases.empty(); }
  // (#) For each link i of the node that is a saved object: "name" (for i 0) and "name<i>".
  void AddAliasByNode(char const* name, kernel::cl_CoreNode* node);
  // The alias's node emptied of its links, or a new empty node made a child of this holder and
  // set as the alias; null for a null name.
  kernel::cl_CoreNode* ObtainAliasedList(char const* name);
  t_AliasMap const& GetAliasMap() const { return m_Aliases; }

  // ---- data values; all (#) but HasData() ----
  // A float value of the same name is removed first; nothing when either text is null.
  void SetDataString(char const* name, char const* value);
  // By the property holder's rules: an existing value keeps its kind.
  void SetDataFloat(char const* name, float value);
  // Null when missing or not a string value.
  char const* GetDataString(char const* name);
  bool GetDataString(char const* name, kernel::cl_String& value);
  // 0 when missing or not readable as a number.
  float GetDataFloat(char const* name);
  bool GetDataFloat(char const* name, float& value);
  bool HasData(char const* name);
  bool HasData() const { return GetPropertyCount() > 0; }
  // A float, an integer, a boolean or a string that reads as a number.
  bool IsDataFloat(char const* name);
  void RemoveData(char const* name);

  // ---- the whole holder ----
  // Aliases: the child nodes and the alias map (the kept objects stay); data: every value.
  void Clear(bool aliases, bool data);
  // Adds the source's aliases (as system aliases, in its map order) and copies its values;
  // what this holder has and the source lacks stays.
  void Clone(cl_AliasDataHolder* source);
  // A new holder of this class filled from this one, sharing this holder's child nodes (it
  // holds them counted; they stay children of this holder).
  cl_SmartPointer<cl_AliasDataHolder> Clone();
  // Becomes what Clone() of the source would be, in place: its own aliases, lists and values go
  // first. Whoever points at this holder sees the copy.
  void Refill(cl_AliasDataHolder& source);
  using kernel::cl_Serializeable::Clone;

  int GetKeptObjectCount() const { return static_cast<int>(m_KeptObjects.size()); }

  // After the core node's part: an int32 count, then per alias its name and the link ID of its
  // object (0 when gone).
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  void ClearAlias() { m_Aliases.clear(); }
  // The global holder when `name` is redirected, else this holder.
  cl_AliasDataHolder& Target(char const* name);
  // Sets the alias in this holder only, when the name is not present yet.
  void AddAliasIfAbsent(char const* name, kernel::cl_Serializeable* object);
  // Sets on this holder, without redirection.
  void SetLocalDataString(char const* name, char const* value);
  void SetLocalDataFloat(char const* name, float value);
  // Appends a counted reference that lives as long as the holder.
  void KeepObject(kernel::cl_Serializeable* object);
  // No aliases, kept objects, child nodes or values.
  bool IsEmptyHolder() const;
  // What Refill(source) makes of an empty holder, without the clearing first.
  void FillEmpty(cl_AliasDataHolder& source);
  static bool IsPosition(kernel::cl_Serializeable* object);

  t_AliasMap m_Aliases;
  std::vector<cl_SmartPointer<kernel::cl_Serializeable>> m_KeptObjects;

 private:
  cl_AliasDataHolder(cl_AliasDataHolder const&) = delete;
  cl_AliasDataHolder& operator=(cl_AliasDataHolder const&) = delete;

  // Load: the names whose link IDs LinkObjects resolves, in order.
  std::vector<kernel::cl_String> m_LoadedNames;
};

}  // namespace yarvo::playcore
