#include "playcore/InputIdentifierMapping.h"

#include "kernel/SerializeStream.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_InputIdentifierMapping, kernel::cl_CoreNode, 0)

namespace {

// Key-map records: a marker byte, then the identifier, the device class and the input number.
constexpr unsigned char kBindingFollows = 255;
constexpr unsigned char kEndOfBindings = 0;
// More bindings than any set of devices has inputs: a file that claims more is damaged.
constexpr int kMaxBindings = 65536;

}  // namespace

bool cl_InputIdentifierMapping::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  for (auto const& [key, identifier] : m_mapIdentifiers) {
    stream << kBindingFollows << identifier << static_cast<unsigned>(key) / 65536u << (key & 65535);
  }
  stream << kEndOfBindings;
  return true;
}

bool cl_InputIdentifierMapping::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // Any marker but 255 ends the list; a read past the end gives 0, so a cut file ends it too.
  for (int count = 0; count < kMaxBindings; ++count) {
    unsigned char marker = 0;
    stream >> marker;
    if (marker != kBindingFollows) return true;
    kernel::cl_String identifier;
    int deviceClass = 0;
    int inputNumber = 0;
    stream >> identifier >> deviceClass >> inputNumber;
    SetInputMapping(identifier, deviceClass, inputNumber);
  }
  return true;
}

// A key map holds bindings only, yet its file carries the node record with child and link slots:
// a damaged or hostile file may fill them so that the mapping links itself, or a child links back,
// which counted references would never free once the module lets go. The slots are resolved (the
// stream expects each object to take its own links) and then emptied.
bool cl_InputIdentifierMapping::LinkObjects(kernel::cl_SerializeStream& stream) {
  bool const linked = cl_CoreNode::LinkObjects(stream);
  RemoveAllLinks();
  RemoveAllChilds();
  return linked;
}

bool cl_InputIdentifierMapping::SetInputMapping(kernel::cl_String const& identifier,
                                                int deviceClass, int inputNumber) {
  m_mapIdentifiers[MakeKey(deviceClass, inputNumber)] = identifier;
  return true;
}

char const* cl_InputIdentifierMapping::GetInputIdentifier(int deviceClass, int inputNumber) const {
  auto it = m_mapIdentifiers.find(MakeKey(deviceClass, inputNumber));
  return it == m_mapIdentifiers.end() ? nullptr : it->second.GetBuffer();
}

bool cl_InputIdentifierMapping::GetIdentifierBinding(kernel::cl_String const& identifier,
                                                     int& deviceClass, int& inputNumber) const {
  for (auto const& [key, bound] : m_mapIdentifiers) {
    if (!(bound == identifier)) continue;
    deviceClass = static_cast<int>(static_cast<unsigned>(key) >> 16);
    inputNumber = key & 65535;
    return true;
  }
  return false;
}

}  // namespace yarvo::playcore
