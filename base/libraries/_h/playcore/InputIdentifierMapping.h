// The key mapping of the input module: which action name (identifier) each input of each device
// is bound to. A binding's key is the device class in the upper 16 bits and the input number in
// the lower 16. Saved in a serialise stream as a key-map file; owned by the input module.
#pragma once

#include <map>

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_InputIdentifierMapping : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_InputIdentifierMapping() = default;
  char const* NameOfClass() const override { return "cl_InputIdentifierMapping"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Reads past the child and link slots of the node record and keeps none of them.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Replaces the identifier an earlier binding of that input had. True.
  bool SetInputMapping(kernel::cl_String const& identifier, int deviceClass, int inputNumber);
  // The bound identifier, or null.
  char const* GetInputIdentifier(int deviceClass, int inputNumber) const;
  // The binding with the lowest key whose identifier equals `identifier` exactly.
  bool GetIdentifierBinding(kernel::cl_String const& identifier, int& deviceClass,
                            int& inputNumber) const;
  int GetBindingCount() const { return static_cast<int>(m_mapIdentifiers.size()); }

  static int MakeKey(int deviceClass, int inputNumber) {
    return static_cast<int>((static_cast<unsigned>(deviceClass) << 16) +
                            static_cast<unsigned>(inputNumber));
  }

 private:
  std::map<int, kernel::cl_String> m_mapIdentifiers;  // ascending by key
};

}  // namespace yarvo::playcore
