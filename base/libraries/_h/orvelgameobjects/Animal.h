// A companion animal: a moving object that follows a character (a pet) or guards a building. The
// script API makes it by class name, initialises it as a companion and hands it to its owner; its
// owners are not saved but set again by them. It walks with the animal behaviour.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::drawcore {
class i_AnimatedObject3D;
class i_Object3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Sim;

class cl_Animal : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // A companion closer than this to its standing owner stands too.
  static constexpr float kStandNearOwner = 150.0f;
  // The companion follows its owner within this range.
  static constexpr float kFollowRange = 300.0f;
  static constexpr float kFollowSecondDistance = 100.0f;
  // The longest model or colour-part name a record may hold.
  static constexpr int kMaxNameBytes = 1024;

  cl_Animal();
  ~cl_Animal() override;
  char const* NameOfClass() const override { return "cl_Animal"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }

  // ---- inherited operations ----
  // After the moving object's record: bool initialised, model name, colour part, bool animated.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a damaged record, which then changes nothing of this class's members.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // False when already initialised; the movement controller gets an animal behaviour.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised.
  bool CleanUp() override;
  // Follows the owner and its stance in the simulation step, and steps the movement controller
  // while no task does.
  bool ProcessPhysicsEvent(float time, float step) override;
  bool SetupRenderData(float time, float length) override;
  // The model goes into the scene on the terrain; a pet's controller targets its owner.
  bool InitRenderData() override;
  // Made on first request from the model name; null without a 3D world.
  drawcore::i_Object3D* GetModel() override;
  // A new, separate object for the HUD's view, which nobody holds yet: the caller takes it.
  drawcore::i_Object3D* GetHUDModel(bool flag) override;
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override;

  // ---- companion ----
  // The animal of the kind follows the character; an empty kind keeps the model name.
  void InitCompanion(kernel::cl_String const& kind, cl_Sim* owner);
  // The animal of the kind guards the building and starts outside it, on the terrain.
  void InitCompanion(kernel::cl_String const& kind, cl_Building* owner);
  // The movement mode after the owner: standing while the owner stands less than 150 away.
  void ProcessCompanion(float dt);
  // The model name after its first "/": the kind.
  kernel::cl_String GetAnimalName() const;
  cl_Building* GetOwnerBuilding() const { return m_pOwnerBuilding; }
  cl_Sim* GetOwnerCharacter() const { return m_pOwnerSim; }
  // The colour part of the model takes the dynasty's colour.
  void UpdateDynastyColor();
  // The area the guard starts in (the terrain's ID), -1 for a pet; not saved.
  void SpawnOutside(int areaID) { m_iSpawnArea = areaID; }
  int GetSpawnArea() const { return m_iSpawnArea; }

  bool IsAnimalInitialized() const { return m_bInitialized; }
  kernel::cl_String const& GetModelName() const { return m_ModelName; }
  kernel::cl_String const& GetColorPart() const { return m_ColorPart; }
  void SetColorPart(kernel::cl_String const& part) { m_ColorPart = part; }
  bool IsAnimated() const { return m_bAnimated; }

 private:
  // A new 3D object of the model, which nobody holds yet; the HUD's animation cache for `hud`.
  drawcore::i_Object3D* MakeModelObject(bool hud);

  cl_Sim* m_pOwnerSim = nullptr;            // not counted, not saved
  cl_Building* m_pOwnerBuilding = nullptr;  // not counted, not saved
  bool m_bInitialized = false;
  kernel::cl_String m_ModelName;
  kernel::cl_String m_ColorPart;
  bool m_bAnimated = false;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
  int m_iSpawnArea = -1;
};

}  // namespace yarvo::orvelgameobjects
