/*
 * Carries two commands, one that asks for a measure to be started and one that reports input for a
 * measure named by its unique ID, through two separate encodings. For serialise streams, Save
 * writes plain values and link IDs, Load reads them in the same order, and LinkObjects then turns
 * the links into objects, relying on what Load stored. The network form has no links: NetSave
 * writes the data holder, and for the first command its init callbacks, in place, and NetLoad
 * rebuilds them. A load that returns false may already have changed some members, so such a
 * command should be dropped.
 */
#include "playcore/MeasureCommands.h"

#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/MessageAliasDataHolder.h"
#include "Wire.h"

namespace yarvo::playcore {

// The last argument is the class version that Load gets back from GetClassVersion. A change to
// what Save writes needs a higher number here and a branch in Load for the older form.
YARVO_IMPLEMENT_CLASS(cl_SimCreateMeasureCommand, cl_SimCommand, 3)
YARVO_IMPLEMENT_CLASS(cl_SimUserInputCommand, cl_SimResultCommand, 1)

using kernel::cl_SerializeStream;
using kernel::i_DataStream;

namespace {

// SetMeasureTarget and GetMeasureTarget meet through this alias: the target has no field of its
// own and travels inside the data holder.
constexpr char const* kTargetAlias = "__TARGET";

// The holder flag and, when it is 1, the holder's own form.
void NetSaveHolder(i_DataStream& stream, cl_MessageAliasDataHolder* holder) {
  stream << static_cast<signed char>(holder ? 1 : 0);
  if (holder) holder->NetSave(stream);
}

// A holder flag other than 0 brings a fresh holder; 0 leaves `holder` as it was.
bool NetLoadHolder(i_DataStream& stream, cl_SmartPointer<cl_MessageAliasDataHolder>& holder) {
  signed char flag = 0;
  stream >> flag;
  // A failed read would leave the flag at 0, which the next line takes for a valid command without
  // a holder.
  if (wire::Failed(stream)) return false;
  if (flag == 0) return true;
  // The new holder replaces the old one only after it has loaded completely, so a failure halfway
  // leaves `holder` untouched.
  cl_SmartPointer<cl_MessageAliasDataHolder> fresh = new cl_MessageAliasDataHolder();
  if (!fresh->NetLoad(stream) || wire::Failed(stream)) return false;
  holder = fresh;
  return true;
}

// The largest record of one init callback in the network form.
constexpr int kMaxCallbackBytes = 64 * 1024;

// The class a peer names for an init callback: a registered class that can be made and derives
// from the callback interface. Checked before anything is made.
st_ObjectCreateStruct* CallbackClass(uint32_t handle) {
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::GetCreateStructByHandle(handle);
  // The interface's own class is turned away here, ahead of the derivation test, because only a
  // class derived from it can stand for a callback.
  if (!cs || cs == &cl_MeasureInitCallback::m_cs || !cs->m_CreateFunc) return nullptr;
  return cl_Root::IsKindOf(cs, &cl_MeasureInitCallback::m_cs) ? cs : nullptr;
}

// One callback: its class handle, the byte length of its record, and the record (a serialise
// stream holding the callback alone; the measure it may know is left out).
bool NetSaveCallback(i_DataStream& stream, cl_MeasureInitCallback& callback) {
  cl_Measure* measure = callback.GetMeasure();
  // The measure is detached only while the record is saved. The result is kept in `saved` instead
  // of returning at once, so the measure is put back on the failure path too.
  callback.SetMeasure(nullptr);
  kernel::cl_SerializeStream record;
  record.SetSerializeFlags(kernel::EN_SERIALIZE_WIRE);
  record.AddSerializeable(callback);
  services::cl_MemStream bytes;
  bool const saved = record.Save(bytes);
  callback.SetMeasure(measure);
  // NetLoadCallback applies the same bound, so the sender refuses what the other end would drop:
  // 65536 bytes still pass, 65537 do not. Nothing of this callback has reached the stream yet.
  if (!saved || bytes.GetSize() > kMaxCallbackBytes) {
    wire::Log().LogError("@network SimCreateMeasureCommand: init callback %s cannot be sent",
                         callback.GetCreateStruct()->m_ClassName);
    return false;
  }
  stream << static_cast<int>(*callback.GetCreateStruct()) << static_cast<int>(bytes.GetSize());
  stream.WriteBuffer(bytes.GetData(), bytes.GetSize());
  return true;
}

// Null, with a log line, for a class that is no init callback, a record over the bound or past
// the bytes left, or a record that does not hold exactly that class.
cl_SmartPointer<cl_MeasureInitCallback> NetLoadCallback(i_DataStream& stream) {
  int handle = 0;
  int size = 0;
  stream >> handle >> size;
  if (wire::Failed(stream)) return nullptr;
  st_ObjectCreateStruct* cs = CallbackClass(static_cast<uint32_t>(handle));
  if (!cs) {
    wire::Log().LogError(
        "@network SimCreateMeasureCommand: class %08x is no init callback; command dropped",
        handle);
    return nullptr;
  }
  // Checked before the buffer is allocated, so a length from the wire cannot ask for more memory
  // than the stream can fill. A size of 100 with 60 bytes left ends here.
  if (size <= 0 || size > kMaxCallbackBytes || size > wire::BytesLeft(stream)) return nullptr;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (stream.ReadBuffer(bytes.data(), size) != size) return nullptr;
  services::cl_MemStream source(bytes.data(), size);
  kernel::cl_SerializeStream record;
  // Both limits have to be in place before Load, since Load is the step that makes the objects.
  record.LimitClasses({{cs, false}});
  record.SetPeerStream(kMaxCallbackBytes);
  if (!record.Load(source) || record.GetSerializeableCnt() != 1) return nullptr;
  kernel::cl_Serializeable* object = record.GetSerializeable(0);
  // The record must hold exactly the class named in front of it; a class merely derived from that
  // one is refused as well.
  if (!object || object->GetCreateStruct() != cs) return nullptr;
  cl_SmartPointer<cl_MeasureInitCallback> callback =
      yarvo::DynamicCast<cl_MeasureInitCallback>(object);
  if (callback) {
    // Who the callback acts for is the command's sender stamp, set when a measure takes it.
    callback->SetMeasure(nullptr);
    callback->SetPeer(cl_MeasureInitCallback::kNoPeer);
  }
  return callback;
}

}  // namespace

// ---- create measure

cl_SimCreateMeasureCommand::cl_SimCreateMeasureCommand() = default;
cl_SimCreateMeasureCommand::cl_SimCreateMeasureCommand(int measureDBID)
    : m_MeasureDBID(measureDBID) {}
cl_SimCreateMeasureCommand::cl_SimCreateMeasureCommand(char const* measureName) {
  // The result is dropped here, so after an unknown name the only sign is a measure ID of -1.
  SetMeasureName(measureName);
}
cl_SimCreateMeasureCommand::cl_SimCreateMeasureCommand(cl_SimCreateMeasureCommand const& other) =
    default;
cl_SimCreateMeasureCommand& cl_SimCreateMeasureCommand::operator=(
    cl_SimCreateMeasureCommand const& other) = default;
cl_SimCreateMeasureCommand::~cl_SimCreateMeasureCommand() = default;

bool cl_SimCreateMeasureCommand::SetMeasureName(char const* measureName) {
  // The ID is overwritten even when the name is unknown; an earlier valid ID is not kept.
  m_MeasureDBID = lookup::measure::Name2ID(measureName);
  return m_MeasureDBID != -1;
}

cl_MessageAliasDataHolder* cl_SimCreateMeasureCommand::GetDataHolder() const {
  return m_spDataHolder;
}
void cl_SimCreateMeasureCommand::SetDataHolder(cl_MessageAliasDataHolder* holder) {
  m_spDataHolder = holder;
}

bool cl_SimCreateMeasureCommand::SetMeasureTarget(kernel::cl_CoreNode* target) {
  // The target lives in the data holder, so SetDataHolder has to come first. Replacing the holder
  // later also replaces the target.
  if (!m_spDataHolder) return false;
  m_spDataHolder->AddAlias(kTargetAlias, target, true);
  return true;
}

kernel::cl_CoreNode* cl_SimCreateMeasureCommand::GetMeasureTarget() const {
  if (!m_spDataHolder) return nullptr;
  return yarvo::DynamicCast<kernel::cl_CoreNode>(m_spDataHolder->GetAlias(kTargetAlias));
}

void cl_SimCreateMeasureCommand::AddInitCallback(cl_MeasureInitCallback* callback) {
  if (callback) m_InitCallbacks.emplace_back(callback);
}

bool cl_SimCreateMeasureCommand::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_SimCommand::CollectObjects(stream)) return false;
  // Save writes only link IDs for the holder and the callbacks; the objects themselves are
  // gathered here, so both methods must cover the same members.
  if (m_spDataHolder) m_spDataHolder->CollectObjects(stream);
  for (auto& callback : m_InitCallbacks) {
    if (callback) callback->CollectObjects(stream);
  }
  return true;
}

bool cl_SimCreateMeasureCommand::Save(cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << static_cast<int>(m_MeasureDBID) << static_cast<int>(m_HostID)
         << static_cast<int>(m_PriorityModifier) << static_cast<int>(m_MeasureDriver);
  // The holder's link comes first and the callbacks' links follow. Load and LinkObjects depend on
  // this order.
  stream.WriteLinkID(m_spDataHolder);
  stream << static_cast<int>(m_InitCallbacks.size());
  for (auto& callback : m_InitCallbacks) stream.WriteLinkID(callback);
  stream << m_UseValidCheck;
  return true;
}

bool cl_SimCreateMeasureCommand::Load(cl_SerializeStream& stream) {
  // Both values steer LinkObjects. They are cleared first so that a load that fails early, or on
  // an old version, leaves no links to ask for from a previous load.
  m_LoadedVersion = 0;
  m_LinkCallbacks = 0;
  if (!cl_SimCommand::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  m_LoadedVersion = version;
  // Version 0 kept only the properties and the target.
  if (version < 1) return true;
  int id = 0;
  int host = 0;
  int priority = 0;
  int driver = 0;
  stream >> id >> host >> priority >> driver;
  m_MeasureDBID = id;
  m_HostID = host;
  m_PriorityModifier = priority;
  m_MeasureDriver = driver;
  // The ID is not kept here: the stream hands the object back later, when LinkObjects calls
  // LinkSerializeable in the same order.
  stream.ReadLinkID();
  int count = 0;
  stream >> count;
  if (count < 0 || static_cast<long>(count) * 4 > static_cast<long>(stream.BytesLeft()))
    return false;
  for (int i = 0; i < count; ++i) stream.ReadLinkID();
  // Set only after the link IDs have been read, so LinkObjects asks for exactly as many callbacks
  // as were taken from the stream.
  m_LinkCallbacks = count;
  // Version 3 added the validity check flag.
  if (version >= 3) stream >> m_UseValidCheck;
  return true;
}

bool cl_SimCreateMeasureCommand::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_SimCommand::LinkObjects(stream)) return false;
  if (m_LoadedVersion < 1) return true;
  kernel::cl_Serializeable* holder = stream.LinkSerializeable();
  // Before version 2 the holder was of another kind: its link is read and dropped.
  if (m_LoadedVersion >= 2) m_spDataHolder = yarvo::DynamicCast<cl_MessageAliasDataHolder>(holder);
  m_InitCallbacks.clear();
  for (int i = 0; i < m_LinkCallbacks; ++i) {
    // A link that resolves to nothing or to another class is used up but not stored, so the list
    // can end up shorter than m_LinkCallbacks.
    if (auto* callback = yarvo::DynamicCast<cl_MeasureInitCallback>(stream.LinkSerializeable())) {
      m_InitCallbacks.emplace_back(callback);
    }
  }
  return true;
}

bool cl_SimCreateMeasureCommand::NetSave(i_DataStream& stream) {
  // Tested before anything is written. Cast to a short, a measure ID of 40000 would arrive as
  // -25536.
  if (m_MeasureDBID < kWireMin || m_MeasureDBID > kWireMax || m_PriorityModifier < kWireMin ||
      m_PriorityModifier > kWireMax) {
    // The 16-bit wire would deliver another measure or priority than the one asked for.
    wire::Log().LogError(
        "@network SimCreateMeasureCommand: measure ID %d or priority %d does not fit the wire; "
        "refused",
        m_MeasureDBID, m_PriorityModifier);
    return false;
  }
  if (!NetSaveHead(stream)) return false;
  int callbacks = 0;
  // Empty entries are left out of the count because the writing loop below skips them too; the
  // count must match the number of records that follow.
  for (auto const& callback : m_InitCallbacks) callbacks += callback ? 1 : 0;
  // The count travels as one unsigned byte, so ms_MaxInitCallbacks has to stay at 255 or below.
  if (callbacks > cl_Measure::ms_MaxInitCallbacks) {
    wire::Log().LogError(
        "@network SimCreateMeasureCommand: %d init callbacks, at most %d travel; refused",
        callbacks, cl_Measure::ms_MaxInitCallbacks);
    return false;
  }
  stream << static_cast<short>(m_MeasureDBID) << static_cast<int>(m_HostID)
         << static_cast<short>(m_PriorityModifier);
  NetSaveHolder(stream, m_spDataHolder);
  stream << static_cast<unsigned char>(callbacks);
  for (auto const& callback : m_InitCallbacks) {
    // A failure at this point leaves the stream with a partly written command, so the caller must
    // not send what it holds.
    if (callback && !NetSaveCallback(stream, *callback)) return false;
  }
  return true;
}

bool cl_SimCreateMeasureCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  short id = 0;
  int host = 0;
  short priority = 0;
  stream >> id >> host >> priority;
  if (wire::Failed(stream)) return false;
  m_MeasureDBID = id;
  m_HostID = host;
  m_PriorityModifier = priority;
  // The driver and the validity check are not part of the network form. They get fixed values
  // here, so a received command counts as a player's and is checked, whatever the sender had set.
  m_MeasureDriver = kDriverPlayer;
  m_UseValidCheck = true;
  m_InitCallbacks.clear();
  if (!NetLoadHolder(stream, m_spDataHolder)) return false;
  unsigned char count = 0;
  stream >> count;
  if (wire::Failed(stream) || count > cl_Measure::ms_MaxInitCallbacks) return false;
  // Gathered in a local list and moved over only when all have loaded. If one fails, the member
  // list stays empty from the clear above.
  std::vector<cl_SmartPointer<cl_MeasureInitCallback>> callbacks;
  for (unsigned i = 0; i < count; ++i) {
    cl_SmartPointer<cl_MeasureInitCallback> callback = NetLoadCallback(stream);
    if (!callback) return false;
    callbacks.push_back(callback);
  }
  m_InitCallbacks = std::move(callbacks);
  return true;
}

// ---- user input

cl_SimUserInputCommand::cl_SimUserInputCommand()
    : m_spDataHolder(new cl_MessageAliasDataHolder()) {}
cl_SimUserInputCommand::cl_SimUserInputCommand(cl_SimUserInputCommand const& other) = default;
cl_SimUserInputCommand& cl_SimUserInputCommand::operator=(cl_SimUserInputCommand const& other) =
    default;
cl_SimUserInputCommand::~cl_SimUserInputCommand() = default;

// The constructor makes a holder, LinkObjects replaces a missing one, and NetLoad keeps the
// present one when none was sent, so loading does not leave this null.
cl_MessageAliasDataHolder* cl_SimUserInputCommand::GetDataHolder() const { return m_spDataHolder; }

bool cl_SimUserInputCommand::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::CollectObjects(stream)) return false;
  if (m_spDataHolder) m_spDataHolder->CollectObjects(stream);
  return true;
}

bool cl_SimUserInputCommand::Save(cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Save(stream)) return false;
  stream.WriteLinkID(m_spDataHolder);
  stream << static_cast<unsigned>(m_MeasureUniqueID) << m_Check << m_Result;
  return true;
}

bool cl_SimUserInputCommand::Load(cl_SerializeStream& stream) {
  // Tells LinkObjects whether a link was read. Without the reset, a version 0 load into a used
  // command would ask the stream for a link it does not have.
  m_LinkHolder = false;
  if (!cl_SimResultCommand::Load(stream)) return false;
  // Version 0 held nothing of its own.
  if (stream.GetClassVersion(m_cs) < 1) return true;
  stream.ReadLinkID();
  m_LinkHolder = true;
  unsigned id = 0;
  stream >> id >> m_Check >> m_Result;
  m_MeasureUniqueID = id;
  return true;
}

bool cl_SimUserInputCommand::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::LinkObjects(stream)) return false;
  if (!m_LinkHolder) return true;
  m_spDataHolder = yarvo::DynamicCast<cl_MessageAliasDataHolder>(stream.LinkSerializeable());
  // A link to no object leaves the command with an empty holder.
  if (!m_spDataHolder) m_spDataHolder = new cl_MessageAliasDataHolder();
  return true;
}

bool cl_SimUserInputCommand::NetSave(i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  // Bit 0 carries m_Check and bit 1 carries m_Result: both set gives 3, the result alone gives 2.
  // NetLoad ignores the other bits.
  unsigned char const flags = static_cast<unsigned char>((m_Check ? 1 : 0) | (m_Result ? 2 : 0));
  stream << static_cast<int>(m_SourceCoreID) << static_cast<int>(m_MeasureUniqueID) << flags;
  NetSaveHolder(stream, m_spDataHolder);
  return true;
}

bool cl_SimUserInputCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  int source = 0;
  int id = 0;
  unsigned char flags = 0;
  stream >> source >> id >> flags;
  // Tested before the members are set, so a short stream leaves the source, the ID and both flags
  // as they were.
  if (wire::Failed(stream)) return false;
  m_SourceCoreID = source;
  // The unsigned ID crosses the wire as an int. 4000000000 is sent as -294967296, and this cast
  // restores it.
  m_MeasureUniqueID = static_cast<uint32_t>(id);
  m_Check = (flags & 1) != 0;
  m_Result = (flags & 2) != 0;
  return NetLoadHolder(stream, m_spDataHolder);
}

}  // namespace yarvo::playcore
