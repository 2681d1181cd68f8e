/*
 * Carries a command for a target object in two forms, one for savegames and one for the network.
 * On the wire a command starts with a class index byte and the target ID, followed by what its
 * class adds: properties for the plain command, a source ID for the result command. NetLoadObject
 * is the receiving entry: it reads the index, creates the matching class and lets its NetLoad read
 * the rest. Writer and reader carry no field tags beyond the property kinds, so their order must
 * match exactly.
 */
#include "playcore/SimCommand.h"

#include <cstring>

#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "playcore/CommandDispatcher.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimCommand, cl_Command, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_SimCommand, cl_Command)
YARVO_IMPLEMENT_CLASS(cl_SimResultCommand, cl_SimCommand, 1)

using kernel::cl_PropertyMap;
using kernel::i_DataStream;

void cl_SimCommand::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Command);
  YARVO_AUTOSERIALIZE_MEMBER(m_TargetID);
}

// ---- network form

bool cl_SimCommand::NetSaveHead(i_DataStream& stream) {
  unsigned char const index = cl_CommandDispatcher::GetNetClassIdx(*GetCreateStruct());
  // The cast keeps the bit pattern, so index 200 goes out as -56 and NetLoadObject, reading an
  // unsigned byte, gets 200 again.
  stream << static_cast<signed char>(index);
  stream << static_cast<int>(m_TargetID);
  // Index 0 stands for no class. The head is already in the stream by now, so after a false the
  // caller must not use what was written.
  if (index == 0) {
    wire::Log().LogError("@network SimCommand: %s has no net class index and cannot travel",
                         NameOfClass());
    return false;
  }
  return true;
}

// Reads only the target ID, because NetLoadObject has already taken the index byte to choose the
// class.
bool cl_SimCommand::NetLoadHead(i_DataStream& stream) {
  int target = 0;
  stream >> target;
  if (wire::Failed(stream)) return false;
  m_TargetID = target;
  return true;
}

bool cl_SimCommand::NetSave(i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  // Only the plain class carries its properties; a derived class that keeps this form (set
  // position, set transform) travels without them.
  if (GetCreateStruct() != &m_cs) return true;
  return NetSaveProperties(stream);
}

bool cl_SimCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  // Must be the same test as in NetSave: otherwise a derived class would take the bytes of
  // whatever follows as its property count.
  if (GetCreateStruct() != &m_cs) return true;
  return NetLoadProperties(stream);
}

// The property list: a count byte, then per property its kind (the property map's kind codes),
// its name and its value. Properties of other kinds (objects, lists) do not travel.
bool cl_SimCommand::NetSaveProperties(i_DataStream& stream) {
  int count = 0;
  // Counted in a pass of its own because the count goes ahead of the entries. Both passes must
  // skip the same properties, null ones and objects, or the reader would lose its place.
  for (auto it = PropertyMapConstBegin(); it != PropertyMapConstEnd(); ++it) {
    if (it->second && cl_PropertyMap::KindOf(*it->second) != cl_PropertyMap::EN_KIND_OBJECT)
      ++count;
  }
  // The count travels in one byte, so kMaxNetProperties must not exceed 255.
  if (count > kMaxNetProperties) {
    wire::Log().LogError("@network SimCommand: %d properties are more than a command carries (%d)",
                         count, kMaxNetProperties);
    return false;
  }
  stream << static_cast<unsigned char>(count);
  for (auto it = PropertyMapConstBegin(); it != PropertyMapConstEnd(); ++it) {
    kernel::cl_Property const* property = it->second;
    if (!property) continue;
    auto const kind = cl_PropertyMap::KindOf(*property);
    char const* name = property->GetName();
    if (kind == cl_PropertyMap::EN_KIND_OBJECT) {
      wire::Log().LogWarning("@network SimCommand: property %s is no plain value and stays behind",
                             name ? name : "");
      continue;
    }
    stream << static_cast<signed char>(kind);
    stream << name;
    switch (kind) {
      case cl_PropertyMap::EN_KIND_INT: {
        int value = 0;
        property->GetValueInt(value);
        stream << value;
        break;
      }
      case cl_PropertyMap::EN_KIND_BOOL: {
        int value = 0;
        property->GetValueInt(value);
        stream << (value != 0);
        break;
      }
      case cl_PropertyMap::EN_KIND_FLOAT: {
        float value = 0.0f;
        property->GetValueFloat(value);
        stream << value;
        break;
      }
      case cl_PropertyMap::EN_KIND_STRING: {
        kernel::cl_String value;
        property->GetValueString(value);
        // Refused rather than cut short, as NetLoadProperties applies the same limit. Earlier
        // properties are already written, so a false leaves half a command in the stream.
        if (value.GetLength() > kMaxNetTextBytes) {
          wire::Log().LogError(
              "@network SimCommand: the text of %s is longer than a command carries", name);
          return false;
        }
        stream << value;
        break;
      }
      case cl_PropertyMap::EN_KIND_UNICODE: {
        kernel::cl_UnicodeString value;
        property->GetValueUnicodeString(value);
        // The limit is in bytes and each character counts as two: 40 characters count as 80.
        if (value.GetLength() * 2 > kMaxNetTextBytes) {
          wire::Log().LogError(
              "@network SimCommand: the text of %s is longer than a command carries", name);
          return false;
        }
        stream << value;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool cl_SimCommand::NetLoadProperties(i_DataStream& stream) {
  unsigned char count = 0;
  stream >> count;
  // The sender keeps to the same limit, so a greater count means a damaged or foreign stream and
  // is refused before any entry is read.
  if (wire::Failed(stream) || count > kMaxNetProperties) return false;
  for (int i = 0; i < count; ++i) {
    signed char kind = 0;
    stream >> kind;
    kernel::cl_String name;
    // ReadText is given the limit, so the length named in the stream cannot run past it. A
    // property without a name is refused as well.
    if (wire::Failed(stream) || !wire::ReadText(stream, name, kMaxNetTextBytes) || name.IsEmpty())
      return false;
    // A name is a C text: a zero byte inside would make another name than the one sent.
    if (std::strlen(name.GetBuffer()) != static_cast<size_t>(name.GetLength())) return false;
    char const* key = name.GetBuffer();
    switch (kind) {
      case cl_PropertyMap::EN_KIND_INT: {
        int value = 0;
        stream >> value;
        if (wire::Failed(stream)) return false;
        SetValueInt(key, value);
        break;
      }
      case cl_PropertyMap::EN_KIND_BOOL: {
        bool value = false;
        stream >> value;
        if (wire::Failed(stream)) return false;
        // Stored through a property object of its own type, so a bool does not turn into an int on
        // the receiving side.
        kernel::cl_BoolProperty property(key, value);
        ChangeProperty(property);
        break;
      }
      case cl_PropertyMap::EN_KIND_FLOAT: {
        float value = 0.0f;
        stream >> value;
        if (wire::Failed(stream)) return false;
        SetValueFloat(key, value);
        break;
      }
      case cl_PropertyMap::EN_KIND_STRING: {
        kernel::cl_String value;
        if (!wire::ReadText(stream, value, kMaxNetTextBytes)) return false;
        // A text without a buffer is set as an empty one.
        SetValueString(key, value.GetBuffer() ? value.GetBuffer() : "");
        break;
      }
      case cl_PropertyMap::EN_KIND_UNICODE: {
        kernel::cl_UnicodeString value;
        if (!wire::ReadText(stream, value, kMaxNetTextBytes)) return false;
        kernel::cl_UnicodeStringProperty property(key, value);
        ChangeProperty(property);
        break;
      }
      default:
        // An unknown kind has no length: the rest of the command cannot be read.
        return false;
    }
  }
  return true;
}

// Returns null for an index without a class, a class that cannot be created, or one that is no
// command.
cl_SmartPointer<cl_SimCommand> cl_SimCommand::CreateByNetIndex(unsigned char index) {
  int const handle = cl_CommandDispatcher::GetNetClassRTTITypeID(index);
  if (handle == 0) return nullptr;
  st_ObjectCreateStruct* cs =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(handle));
  if (!cs || !cs->m_CreateFunc) return nullptr;
  cl_Root* object = cs->m_CreateFunc();
  auto* command = yarvo::DynamicCast<cl_SimCommand>(object);
  if (!command) {
    // The index led to some other kind of object. No smart pointer holds it yet, so it has to be
    // deleted here.
    delete object;
    return nullptr;
  }
  return cl_SmartPointer<cl_SimCommand>(command);
}

cl_SmartPointer<cl_SimCommand> cl_SimCommand::NetLoadObject(i_DataStream& stream) {
  unsigned char index = 0;
  stream >> index;
  if (wire::Failed(stream)) return nullptr;
  cl_SmartPointer<cl_SimCommand> command = CreateByNetIndex(index);
  if (!command) {
    // Index 0 is what a sender writes for a class without an index, and it gets no warning here.
    if (index != 0)
      wire::Log().LogWarning("@network SimCommand: no command class at net index %d", index);
    return nullptr;
  }
  // NetLoad may have set some members before it failed. The half-read command is dropped with its
  // smart pointer and never reaches the caller.
  if (!command->NetLoad(stream) || wire::Failed(stream)) {
    wire::Log().LogWarning("@network SimCommand: a %s could not be read whole",
                           command->NameOfClass());
    return nullptr;
  }
  return command;
}

// ---- result command

bool cl_SimResultCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_SourceCoreID;
  return true;
}

bool cl_SimResultCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 carried no source: nobody hears of the result.
  if (stream.GetClassVersion(m_cs) >= 1) stream >> m_SourceCoreID;
  return true;
}

// Sends the source ID in place of the property list, so properties set on a result command stay
// behind.
bool cl_SimResultCommand::NetSave(i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_SourceCoreID);
  return true;
}

bool cl_SimResultCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  int source = 0;
  stream >> source;
  // Tested before the member is set, so a failed read leaves m_SourceCoreID alone.
  if (wire::Failed(stream)) return false;
  m_SourceCoreID = source;
  return true;
}

}  // namespace yarvo::playcore
