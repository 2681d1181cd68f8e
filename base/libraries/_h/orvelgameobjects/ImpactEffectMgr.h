// The effect icons of one game object's active impacts: small models stacked one above the other
// over the object's model, one per row of "AnimationEffects" that an impact value switched on.
// The object owns its manager and feeds it from its impact changes; its owner shows, hides and
// places it with the model.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_ImpactEffectMgr : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // The row's "behaviour": when an effect exists and shows.
  enum en_Behaviour : uint8_t {
    EN_BEHAVIOUR_FLAG_NUMBER = 3,  // the value, truncated, is the local player's flag number
    EN_BEHAVIOUR_FLAG_BIT = 4,     // the flag number's bit is set in the value's own float bits
  };

  // One active effect: its row, the row's behaviour, a saved flag, its stacking offset and its
  // model while shown.
  struct st_EffectData {
    uint32_t m_EffectIdx = 0;
    uint8_t m_Behaviour = 0;
    uint8_t m_Flag = 0;
    float m_fOffset = 0.0f;
    cl_SmartPointer<drawcore::i_Object3D> m_spObject;
  };

  cl_ImpactEffectMgr();
  ~cl_ImpactEffectMgr() override;
  cl_ImpactEffectMgr(cl_ImpactEffectMgr const&) = delete;
  cl_ImpactEffectMgr& operator=(cl_ImpactEffectMgr const&) = delete;
  char const* NameOfClass() const override { return "cl_ImpactEffectMgr"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Stacking distance and model scale; nothing moves until the next Show or UpdateObjects, and
  // existing offsets stay.
  void SetModelStats(float spacing, float scale);
  // The spacing and scale a peer that shows the object draws the icons at (smaller inside a room
  // than outdoors): the offsets are drawn in this spacing's steps instead of the model stats'.
  // They are this peer's view only: no entry changes and the record does not hold them, so a peer
  // that shows the object and one that does not save the same bytes. 0 draws at the model stats.
  void SetViewStats(float spacing, float scale);
  // The flag number every manager shows effects of behaviours 3 and 4 for; existing entries are
  // not looked at again.
  static void SetLocalPlayerDynastyFlagID(uint32_t flag);
  static uint32_t GetLocalPlayerDynastyFlagID();
  // Creates, updates or removes the entry of that effect; 0.0 always removes.
  void SetEffectValue(uint32_t index, float value);
  void Show();
  // Drops the models; entries and offsets stay.
  void Hide();
  // Drops every model and entry; the next offset stays.
  void RemoveEffects();
  // Takes the scene and the point the effects stack above, and places every shown model there;
  // with `time` above 0.001 the models move over 1.5 × time.
  void UpdateObjects(drawcore::i_Scene3D* scene, services::cl_Vector3 const& anchor, float time);

  bool IsShown() const { return m_bShown; }
  float GetNextOffset() const { return m_fNextOffset; }
  float GetSpacing() const { return m_fSpacing; }
  float GetScale() const { return m_fScale; }
  float GetViewSpacing() const { return m_fViewSpacing; }
  float GetViewScale() const { return m_fViewScale; }
  drawcore::i_Scene3D* GetScene() const { return m_spScene; }
  std::vector<st_EffectData*> const& GetEffects() const { return m_Effects; }

  // The record: next offset, spacing, scale, then each entry's behaviour, index, flag and offset.
  // Scene, anchor and models are not saved: a loaded manager is hidden until its owner shows it.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;

 protected:
  st_EffectData* GetEffectByIdx(uint32_t index);
  // Applies a value to an existing entry: removes it when the value no longer shows it, else
  // loads its model when the manager is shown.
  void SetEffectValue(st_EffectData& effect, float value);
  void ShowObject(st_EffectData& effect);
  void HideObject(st_EffectData& effect);
  // The last entry takes the removed one's place and offset.
  void RemoveEffect(st_EffectData& effect);

 private:
  services::cl_Vector3 PlaceOf(st_EffectData const& effect) const;
  float ShownScale() const { return m_fViewScale > 0.0f ? m_fViewScale : m_fScale; }

  std::vector<st_EffectData*> m_Effects;  // owned
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  services::cl_Vector3 m_Anchor;
  bool m_bShown = false;
  float m_fNextOffset = 0.0f;
  float m_fSpacing = 200.0f;
  float m_fScale = 1.0f;
  float m_fViewSpacing = 0.0f;
  float m_fViewScale = 0.0f;

  static uint32_t ms_LocalPlayerDynastyFlagID;
};

}  // namespace yarvo::orvelgameobjects
