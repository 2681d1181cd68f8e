// The script animation of one measure script: models attached to the scene under alias names,
// objects placed, turned and scaled, moved to a destination over time and particle effects
// started and stopped. The objects are named by aliases of the script's data holder. Motions
// advance in the physics event, so they are part of the lockstep simulation; attached models and
// motions survive a savegame and are rebuilt by the first physics event after loading.
#pragma once

#include <map>
#include <vector>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Particle3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_Position;

class cl_Animation : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  using cl_Vector3 = services::cl_Vector3;

  cl_Animation();
  ~cl_Animation() override;
  char const* NameOfClass() const override { return "cl_Animation"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // The operations the graphics script functions call are virtual, so that a game's animation
  // can stand in for them.

  // ---- setting up ----
  virtual void SetDataHolder(cl_AliasDataHolder* holder);
  cl_AliasDataHolder* GetDataHolder() const { return m_wpDataHolder.Get(); }
  // Null or the current scene changes nothing.
  void SetNextAnimationScene(drawcore::i_Scene3D* scene);
  // The animation scene; "\World3D\Terrain" when none was set, looked up once and kept.
  drawcore::i_Scene3D* GetAnimationScene();
  // Detaches every model and particle effect, then drops the data holder.
  virtual bool Deinit();

  // ---- models ----
  bool AttachObject(char const* alias, char const* fileName);
  // The file named by the record's "path" and "name" in "Models" (map type not 0) or
  // "Models_Vienna" (map type 0), with ".nif".
  virtual bool AttachObjectByID(char const* alias, int record);
  // Takes the model out of the scene and its alias out of the holder; it stays among the
  // attached models (and is made again after loading).
  bool DetachObject(kernel::cl_CoreNode* object);
  virtual bool DetachAllObjects();

  // ---- placing and measuring ----
  virtual bool SetPosition(kernel::cl_CoreNode* object, float x, float y, float z, bool absolute,
                           bool worldAxes);
  using cl_SimObject::SetPosition;
  virtual bool SetPositionTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target);
  virtual bool SetRotation(kernel::cl_CoreNode* object, float x, float y, float z, bool absolute);
  using cl_SimObject::SetRotation;
  virtual bool SetRotationTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target);
  virtual bool DropToFloor(kernel::cl_CoreNode* object);
  virtual bool Scale(kernel::cl_CoreNode* object, float factor);
  virtual int GetHeight(kernel::cl_CoreNode* object);

  // ---- motions: properties on the object, and its alias among the moving objects ----
  virtual bool Move(kernel::cl_CoreNode* object, float dx, float dy, float dz, float speed,
                    bool worldAxes);
  virtual bool MoveToPosition(kernel::cl_CoreNode* object, int x, int y, int z, float duration,
                              bool absolute);
  virtual bool MoveTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target, float duration);
  virtual bool IsMoving(kernel::cl_CoreNode* object);
  // The turns are only recorded on the object ("RotationAxis", "RotDestination",
  // "RotationSpeed"); nothing here turns it over time.
  virtual bool Rotate(kernel::cl_CoreNode* object, float ax, float ay, float az, float speed,
                      bool worldAxes);
  virtual bool RotateToAngle(kernel::cl_CoreNode* object, int x, int y, int z, float duration,
                             bool absolute);
  virtual bool RotateTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target, float duration);

  // ---- particles ----
  bool StartParticle(char const* effect, char const* fileName, cl_Position* position, float value);
  virtual bool StopParticle(char const* effect);

  // Restores loaded models and motions once, then advances every motion by a frame.
  bool ProcessPhysicsEvent(float time, float length) override;

  std::vector<kernel::cl_String> const& GetMovingObjects() const { return m_MovingObjects; }
  std::map<kernel::cl_String, kernel::cl_String> const& GetAttachedModels() const {
    return m_AttachedModels;
  }
  bool IsRestorePending() const { return m_bRestorePending; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for counts the record cannot hold.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pDestination;
  static kernel::cl_PropertyID const* ms_pSpeed;

 protected:
  bool CreateObject(char const* alias, char const* fileName);
  cl_SmartPointer<drawcore::i_Object3D> RecreateObject(char const* fileName);
  bool GetPosOfNode(kernel::cl_CoreNode* object, cl_Vector3& position);
  bool SetPosOfNode(kernel::cl_CoreNode* object, cl_Vector3 const& position);
  bool GetRotOfNode(kernel::cl_CoreNode* object, cl_Vector3& rotation);
  bool SetRotOfNode(kernel::cl_CoreNode* object, cl_Vector3 const& rotation);
  float GetScaleOfNode(kernel::cl_CoreNode* object);
  void SetScaleOfNode(kernel::cl_CoreNode* object, float scale);

 private:
  // The object the alias names, as a core node; null when it has gone.
  kernel::cl_CoreNode* AliasedNode(kernel::cl_String const& alias) const;
  // The object's alias name in the holder, or null.
  char const* AliasOf(kernel::cl_CoreNode* object) const;
  // Sets "Destination" and "Speed" and lists the object as moving; false when it has no alias.
  bool StartMotion(kernel::cl_CoreNode* object, cl_Vector3 const& destination, float speed);
  bool AddMoving(kernel::cl_CoreNode* object);
  void AdvanceMotions(float length);
  void Restore();

  cl_WeakPointer<cl_AliasDataHolder> m_wpDataHolder;
  cl_WeakPointer<drawcore::i_Scene3D> m_wpScene;
  bool m_bSceneLookedUp = false;
  bool m_bRestorePending = false;
  std::vector<kernel::cl_String> m_MovingObjects;
  std::map<kernel::cl_String, kernel::cl_String> m_AttachedModels;
  std::map<kernel::cl_String, cl_WeakPointer<drawcore::i_Particle3D>> m_Particles;
  // Between loading and the next physics event: the transforms of the attached models (map
  // order) and the motions of the moving objects (list order).
  std::vector<cl_Vector3> m_SavedPositions, m_SavedRotations;
  std::vector<float> m_SavedScales;
  std::vector<cl_Vector3> m_SavedDestinations;
  std::vector<float> m_SavedSpeeds;
};

}  // namespace yarvo::playcore
