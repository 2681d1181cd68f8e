// The model that stands for a sim in a scene: its look (CharacterDesc.h, a value saved with the
// model), its place and its sim, saved with the sim. While shown it borrows a render model from
// the character model factory (CharacterModelFactory.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class i_Game;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_CharacterModel : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharacterModel() = default;
  ~cl_CharacterModel() override = default;
  char const* NameOfClass() const override { return "cl_CharacterModel"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Brings the model's render data up to `timeIndex`, blending over `length` seconds.
  virtual void SetupRenderData(float /*timeIndex*/, float /*length*/) {}
  // Hands a changed description to the render model of a shown model. Render models come with
  // drawing: until then no model has one, and the description stays marked changed for it.
  void UpdateRenderModel();

  cl_CharacterDesc& GetDesc() { return m_Desc; }
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  void SetWorld(cl_OrvelWorld* world) { m_pWorld = world; }
  void SetSimID(int id) { m_SimID = id; }
  int GetSimID() const { return m_SimID; }
  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  void SetRotation(services::cl_Vector3 const& rotation) { m_Rotation = rotation; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  bool IsVisible() const { return m_Visible; }
  void SetOverrideVisibility(bool visible) { m_OverrideVisibility = visible; }
  bool GetOverrideVisibility() const { return m_OverrideVisibility; }

  // ---- scene (least form until the render model lands) ----
  // The scene the model is drawn in (a room's while its sim is inside and viewed); a 3D object
  // made already moves from its present scene into that one at the model's place.
  void SetScene(drawcore::i_Scene3D* scene);
  drawcore::i_Scene3D* GetScene() const { return m_pScene; }
  void SetVisible(bool visible) { m_Visible = visible; }
  bool GetVisible() const { return m_Visible; }

  // ---- animation (movement) ----
  // The model's 3D object, made on first request by the world's model world from the sims'
  // model description (not saved: made again after loading); null where none can be made.
  drawcore::i_Object3D* GetObject3D();
  // The 3D object's animated interface; null without one.
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D();

  // The serialisable's record; the world (link), position, rotation, a reserved 0, the
  // description, the sim, in-terrain and the visibility override. A load leaves it hidden.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- detail levels (read by the render models) ----
  // 0 asks for low-detail models; 1 by default.
  static uint32_t GetDetailLevel() { return ms_CharacterModelDetailLevel; }
  static void SetDetailLevel(uint32_t level) { ms_CharacterModelDetailLevel = level; }
  // The levels of detail a loaded model skips ("SkipLOD"); 0 by default.
  static uint32_t GetSkipLOD() { return ms_SkipLODLevel; }
  static void SetSkipLOD(uint32_t level) { ms_SkipLODLevel = level; }

 private:
  static uint32_t ms_CharacterModelDetailLevel;
  static uint32_t ms_SkipLODLevel;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  bool m_Visible = false;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_Reserved = 0;
  cl_CharacterDesc m_Desc;
  int32_t m_SimID = -1;
  bool m_InTerrain = false;
  bool m_OverrideVisibility = true;
  // ---- animation (movement) ----
  cl_SmartPointer<drawcore::i_Object3D> m_spObject3D;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
  bool m_bObjectTried = false;
  // ---- scene ----
  drawcore::i_Scene3D* m_pScene = nullptr;  // not counted: the room holding it clears it first
};

}  // namespace yarvo::orvelgameobjects
