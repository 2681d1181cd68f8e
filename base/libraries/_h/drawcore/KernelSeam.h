// The render interfaces are core nodes and property holders of the kernel. Until the kernel's
// node tree and property holders exist, the
// small classes here stand in for them with the part of their interface that the renderer and
// its callers use: named nodes with children, and named int, float, text and vector values
// whose kind is fixed by the first setting. When the kernel's classes come, this header becomes
// two aliases, and ChangeProperty reactions become the kernel's property callbacks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kernel/Array.h"
#include "kernel/RootRef.h"
#include "kernel/String.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

using kernel::cl_String;

// One named value of a property holder.
struct st_PropertyValue {
  enum en_Kind { EN_INT, EN_FLOAT, EN_STRING, EN_VECTOR };
  en_Kind m_Kind = EN_INT;
  int m_Int = 0;
  float m_Float = 0.0f;
  std::string m_String;
  services::cl_Vector3 m_Vector;

  static st_PropertyValue Int(int v);
  static st_PropertyValue Float(float v);
  static st_PropertyValue String(char const* v);
  static st_PropertyValue Vector(services::cl_Vector3 const& v);
};

class cl_PropertyHolder : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_PropertyHolder() = default;
  cl_PropertyHolder(cl_PropertyHolder const&) = default;
  cl_PropertyHolder& operator=(cl_PropertyHolder const&) = default;
  ~cl_PropertyHolder() override = default;

  // The setters build a value and pass it to ChangeProperty.
  void SetValueInt(char const* name, int value);
  void SetValueFloat(char const* name, float value);
  void SetValueString(char const* name, char const* value);
  void SetValueVector(char const* name, services::cl_Vector3 const& value);

  // The first setting of a name fixes its kind; later settings convert between int and float
  // (float to int truncates) and fail between numbers and text or vectors. Answers false when
  // nothing was stored.
  virtual bool ChangeProperty(char const* name, st_PropertyValue const& value);

  bool GetValueInt(char const* name, int& value) const;
  int GetValueInt(char const* name) const;
  bool GetValueFloat(char const* name, float& value) const;
  float GetValueFloat(char const* name) const;
  char const* GetValueString(char const* name) const;
  bool GetValueVector(char const* name, services::cl_Vector3& value) const;
  bool RemoveProperty(char const* name);
  int GetPropertyCount() const { return static_cast<int>(m_Properties.size()); }
  void CopyAllProperties(cl_PropertyHolder const& other) { m_Properties = other.m_Properties; }

 protected:
  st_PropertyValue const* Find(char const* name) const;

 private:
  std::map<std::string, st_PropertyValue> m_Properties;  // ordered: a defined order for saving
};

class cl_CoreNode : public cl_PropertyHolder {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_CoreNode();
  explicit cl_CoreNode(char const* name);
  cl_CoreNode(cl_CoreNode const& other);
  cl_CoreNode& operator=(cl_CoreNode const& other);
  ~cl_CoreNode() override;

  char const* GetName(bool printable = false) const override;
  virtual void SetName(char const* name);
  virtual int ProcessCustomCommand(unsigned int command, void* data);

  int GetUniqueID() const { return m_UniqueID; }
  cl_CoreNode* GetParent() const { return m_pParent; }
  int GetChildCnt() const { return m_Children.GetSize(); }
  cl_CoreNode* GetChildAt(int index) const;
  // Moves the child here from its old parent; answers true.
  bool AddChild(cl_CoreNode& child);
  // Empties the child's slot; false when it is not a child of this node.
  bool RemoveChild(cl_CoreNode& child);
  void RemoveAllChilds();
  void Remove();
  // The first child of that name, ignoring case; null for a null name.
  cl_CoreNode* FindChild(char const* name) const;
  // A path below this node, components separated by backslashes; empty gives this node.
  cl_CoreNode* FindNode(char const* path);

 private:
  cl_CoreNode* m_pParent = nullptr;
  kernel::cl_Array<cl_SmartPointer<cl_CoreNode>> m_Children;
  std::string m_Name;
  bool m_HasName = false;
  int m_UniqueID;
};

}  // namespace yarvo::drawcore
