/*
 * Ties a running script to the object it runs for, its alias data holder, its measure and at most
 * one animation. Object, holder and measure are looked up through pointers that may come back
 * null, so their users test them first. SetGfx swaps the animation and ends the one it replaces.
 * ProcessCustomCommand answers debug queries from the object and the holder. For savegames, Save,
 * Load and LinkObjects must agree on the same four links in the same order.
 */
#include "playcore/ScriptRunContext.h"

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/SimWorld.h"
#include "shellkit/Message.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_ScriptRunContext, kernel::cl_CoreNode, 0)

namespace {

// Ends an animation the context lets go of: it leaves its world and is removed as a simulated
// object.
void EndAnimation(cl_Animation& animation) {
  animation.Deinit();
  // GetWorld must still find the world here, which is why SetWorld(nullptr) comes last.
  if (cl_SimWorld* world = animation.GetWorld()) world->DetachObject(animation);
  animation.Remove();
  animation.SetWorld(nullptr);
}

}  // namespace

cl_ScriptRunContext::cl_ScriptRunContext() = default;

cl_ScriptRunContext::cl_ScriptRunContext(kernel::cl_Serializeable* object,
                                         cl_AliasDataHolder* holder, cl_Measure* measure)
    : m_wpObject(object), m_wpDataHolder(holder), m_wpMeasure(measure) {}

cl_ScriptRunContext::~cl_ScriptRunContext() {
  if (m_spAnimation) m_spAnimation->Deinit();
}

cl_AliasDataHolder* cl_ScriptRunContext::GetDataHolder() const { return m_wpDataHolder.Get(); }

cl_Measure* cl_ScriptRunContext::GetMeasure() const { return m_wpMeasure.Get(); }

// Passing null ends the current animation and leaves the slot empty; passing the animation already
// held ends nothing.
void cl_ScriptRunContext::SetGfx(cl_Animation* animation) {
  if (m_spAnimation && m_spAnimation.Get() != animation) {
    // The local reference keeps the old animation alive after the member is cleared, so code that
    // runs during EndAnimation already sees an empty slot.
    cl_SmartPointer<cl_Animation> const ending = m_spAnimation;
    m_spAnimation = nullptr;
    EndAnimation(*ending);
  }
  m_spAnimation = animation;
}

cl_Animation* cl_ScriptRunContext::GetGfx() const { return m_spAnimation; }

int cl_ScriptRunContext::ProcessCustomCommand(unsigned command, void* data) {
  switch (command) {
    case EN_DEBUG_OBJECT_NAME: {
      auto* out = static_cast<kernel::cl_String*>(data);
      if (!out) return 1;
      kernel::cl_Serializeable* object = m_wpObject.Get();
      *out = object ? object->GetName(true) : "unknown context";
      return 1;
    }
    case EN_DEBUG_OBJECT_ID: {
      // An object that is gone or is no cl_SimObject yields -1, not the 0 that stands for an
      // unhandled command.
      auto* sim = yarvo::DynamicCast<cl_SimObject>(m_wpObject.Get());
      return sim ? sim->GetID() : -1;
    }
    case EN_DEBUG_DATA_VALUES:
      return GetDataValues(data) ? 1 : 0;
    default:
      return 0;
  }
}

// Writes each property as the number 1, its name and its value as text, and ends the list with a
// 0. Two properties give 1, name, text, 1, name, text, 0. Without a holder or a message it returns
// false and writes nothing, not even the 0.
bool cl_ScriptRunContext::GetDataValues(void* message) {
  auto* out = static_cast<shellkit::CMessage*>(message);
  if (!m_wpDataHolder || !out) return false;
  for (auto it = m_wpDataHolder->PropertyMapConstBegin();
       it != m_wpDataHolder->PropertyMapConstEnd(); ++it) {
    kernel::cl_Property const* value = it->second;
    if (!value || !it->first) continue;
    char const* text = value->GetValueString();
    out->WriteInt(1);
    out->WriteString(it->first->GetName());
    out->WriteString(text ? text : "");
  }
  out->WriteInt(0);
  return true;
}

// ---- savegame: the core node's part, then the links of object, holder, measure, animation

bool cl_ScriptRunContext::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (kernel::cl_Serializeable* object = m_wpObject.Get()) object->CollectObjects(stream);
  if (m_wpDataHolder) m_wpDataHolder->CollectObjects(stream);
  if (m_wpMeasure) m_wpMeasure->CollectObjects(stream);
  if (m_spAnimation) m_spAnimation->CollectObjects(stream);
  return true;
}

bool cl_ScriptRunContext::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // Links are written even when null, so the record has four of them in every case and Load can
  // count on that.
  stream.WriteLinkID(m_wpObject.Get());
  stream.WriteLinkID(m_wpDataHolder.Get());
  stream.WriteLinkID(m_wpMeasure.Get());
  stream.WriteLinkID(m_spAnimation);
  return true;
}

bool cl_ScriptRunContext::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  if (!cl_CoreNode::Load(stream)) return false;
  for (int i = 0; i < 4; ++i) stream.ReadLinkID();
  m_bLinksRead = true;
  return true;
}

bool cl_ScriptRunContext::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // Links are taken only after a Load that reached its end. Clearing the flag keeps a second call
  // from taking links that belong to other objects.
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_wpObject = stream.LinkSerializeable();
  m_wpDataHolder = yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
  m_wpMeasure = yarvo::DynamicCast<cl_Measure>(stream.LinkSerializeable());
  m_spAnimation = yarvo::DynamicCast<cl_Animation>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
