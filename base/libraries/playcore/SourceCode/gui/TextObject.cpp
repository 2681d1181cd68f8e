/*
 * Holds the common state of a parsed text, such as its variant index, sound label and arguments,
 * and saves and loads it. Save and Load must keep the same fields in the same order, because the
 * stream is read back purely by position. A new field needs a higher class version and a check in
 * Load, as the sound sample has.
 */
#include "kernel/SerializeStream.h"
#include "playcore/TextSystem.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_TextObject, kernel::cl_CoreNode, 1)
YARVO_IMPLEMENT_INTERFACE(i_TextSystemParser, cl_RootRef, 0)

using services::cl_Variant;

void i_TextObject::SetSoundLabel(char const* soundLabel) {
  if (!soundLabel) return;
  m_SoundLabel = soundLabel;
  // A label without a variant mark gets the current index: "hello" with index 2 becomes
  // "hello_+2". The index must therefore be set before the label.
  if (m_SoundLabel.Find("_+") < 0) {
    m_SoundLabel += "_+";
    m_SoundLabel += static_cast<int>(m_TextIdx);
  }
}

// Arguments are saved as their type with a placeholder value: a loaded text keeps its shown
// text, and its arguments only say what kind they were.
bool i_TextObject::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_LocalizedText << static_cast<int>(m_TextIdx) << m_SoundLabel << m_SoundSample
         << static_cast<unsigned>(m_Params.size());
  for (cl_Variant const& param : m_Params) {
    int const type = param.GetType();
    // The type goes first, because Load chooses from it what kind of value to read next.
    stream << type;
    switch (type) {
      case services::EN_VT_INT32:
        stream << -1;
        break;
      case services::EN_VT_FLOAT:
        stream << 0.0f;
        break;
      case services::EN_VT_STRING:
        stream << kernel::cl_String();
        break;
      case services::EN_VT_USTRING:
        stream << kernel::cl_UnicodeString();
        break;
      default:
        // Other types still write an integer, which Load reads and drops so that the next argument
        // starts at the right place.
        stream << 0;
        break;
    }
  }
  return true;
}

// Class version 0 records have no sound sample.
bool i_TextObject::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  int index = 0;
  stream >> m_LocalizedText >> index >> m_SoundLabel;
  m_TextIdx = index;
  if (stream.GetClassVersion(m_cs) >= 1) stream >> m_SoundSample;
  int count = 0;
  stream >> count;
  m_Params.clear();
  // No arguments is a valid record, and a negative count is treated the same way.
  if (count < 1) return true;
  // Each argument takes at least its four-byte type: a larger count is a damaged record.
  if (count > stream.BytesLeft() / 4) return false;
  // Comes after the count check, so a damaged count cannot ask for a huge block of memory.
  m_Params.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int type = 0;
    stream >> type;
    switch (type) {
      case services::EN_VT_INT32: {
        int value = 0;
        stream >> value;
        m_Params.emplace_back(static_cast<int32_t>(value));
        break;
      }
      case services::EN_VT_FLOAT: {
        float value = 0.0f;
        stream >> value;
        m_Params.emplace_back(value);
        break;
      }
      case services::EN_VT_STRING: {
        kernel::cl_String value;
        stream >> value;
        m_Params.emplace_back(value);
        break;
      }
      case services::EN_VT_USTRING: {
        kernel::cl_UnicodeString value;
        stream >> value;
        m_Params.emplace_back(value);
        break;
      }
      default: {
        int value = 0;
        stream >> value;
        // An empty argument keeps the later ones at their old positions.
        m_Params.emplace_back();
        break;
      }
    }
  }
  return true;
}

}  // namespace yarvo::playcore
