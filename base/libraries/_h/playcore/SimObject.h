// The base of everything that lives in the simulated world: identity, type and state flags,
// position and rotation, the world link, the place in the spatial index, the assigned and move
// areas, and the hooks through which the world and its event manager drive it. The world holds
// each attached object by its identifier.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "playcore/FrameReads.h"
#include "kernel/WeakPointer.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_Command;
class cl_SimCommand;
class cl_SimWorld;
class i_SimEvent;
class i_StateMachine;

class cl_SimObject : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_SimObject();
  ~cl_SimObject() override;
  char const* NameOfClass() const override { return "cl_SimObject"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Stores the world; true. `properties` are the initial properties (may be null).
  virtual bool Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties);
  // Render clean-up if prepared; leaves the spatial index. True.
  virtual bool CleanUp();
  // Destroyed state, no type flags, out of the parent.
  virtual void Remove();
  // Stores the position; the spatial index refiles the object only in its UpdatePos, but a filed
  // object's entry takes the new position at once.
  virtual bool SetPosition(services::cl_Vector3 const& position);
  virtual bool SetRotation(services::cl_Vector3 const& rotation);
  virtual services::cl_Vector3 const& GetPosition() const;
  virtual services::cl_Vector3 const& GetRotation() const;
  virtual void SetInit();
  virtual void SetDestroyed();
  virtual void SetReady();
  virtual bool ProcessCommand(cl_SimCommand& command);
  virtual bool ProcessDirectCommand(cl_Command& command);
  // Render set-up in a renderable world; a destroyed object asks the world to detach it.
  virtual bool ProcessPhysicsEvent(float time, float length);
  // Where the object's next frame will read beyond its first cache line (st_FrameReads): adds the
  // lines of the framework part that every frame reads (the life flags, the world, the time
  // noted); a derived frame adds its own after its base's.
  virtual void NoteFrameReads(st_FrameReads& reads) const;
  virtual bool ProcessTimerEvent(float time, float length);
  virtual bool ProcessSimEvent(i_SimEvent* event);
  // Once per object: marks it and passes the call to the sim objects among its descendants.
  virtual bool InitPhysicsData(float time);
  virtual bool SetupRenderData(float time, float length);
  virtual bool InitRenderData();
  virtual void FakeInitRenderData();
  virtual bool CleanUpRenderData();
  // "Object3D": the unique node ID of the model the object shows (0 without one), by which
  // scripts and animations address the model. It names a node of this process only, so it is
  // process-local: a save holds 0, the same with and without a display.
  static kernel::cl_PropertyID const* Object3DPropertyID();
  void SetObject3DID(int uniqueID) { SetValueInt(Object3DPropertyID(), uniqueID); }
  // Leaves the old world's spatial index when the world changes.
  virtual void SetWorld(cl_SimWorld* world);
  // The child node "Sims", made on first use.
  virtual kernel::cl_CoreNode* GetSimsNode();
  virtual i_StateMachine* GetStateMachine();
  virtual bool UseSpacialObjectIndex();
  // Called on the area: links the entering object under "Sims"; the area that took it, or null.
  virtual cl_SimObject* EnterAssignedArea(cl_SimObject* object);
  virtual bool LeaveAssignedArea(cl_SimObject* object);
  virtual bool EnterMoveArea(cl_SimObject* object, bool flag);
  virtual bool LeaveMoveArea(cl_SimObject* object);

  int GetID() const { return m_ID; }
  void SetID(int id) { m_ID = id; }
  int GetTypeFlags() const { return m_TypeFlags; }
  void SetTypeFlags(int flags) { m_TypeFlags = flags; }
  void SetTypeFlag(int bits) { m_TypeFlags |= bits; }
  void ClearTypeFlag(int bits) { m_TypeFlags &= ~bits; }
  // Equality of the whole value, not a bit test.
  bool IsTypeFlag(int flags) const { return m_TypeFlags == flags; }
  bool IsInit() const { return (m_StateFlags & 1) != 0; }
  bool IsReady() const { return (m_StateFlags & 2) != 0; }
  bool IsDestroyed() const { return (m_StateFlags & 4) != 0; }
  bool IsRenderDataInit() const { return m_bRenderDataInit; }
  bool IsPhysicsDataInit() const { return m_bPhysicsDataInit; }
  // The physics step leaves out an object whose frame has nothing to do but note the time (see
  // cl_SimEventManager). Whatever gives such an object work wakes it first, before the frame in
  // which that work would run.
  bool IsPhysicsAsleep() const { return m_bPhysicsAsleep; }
  void WakePhysics() {
    if (m_bPhysicsAsleep) WakePhysicsNow();
  }
  // The time of the last physics step that reached the object, also while it sleeps.
  float GetLastPhysicsTime() const;
  cl_SimWorld* GetWorld() const { return m_pWorld; }
  cl_SimObject* GetAssignedArea() const { return m_wpAssignedArea.Get(); }
  int GetAssignedAreaID() const;
  cl_SimObject* GetMoveArea() const { return m_wpMoveArea.Get(); }
  int GetMoveAreaID() const;
  void SetAssignedArea(cl_SimObject* area);
  // False, with the areas unchanged, when the old area keeps the object or the new one refuses.
  bool SetMoveArea(cl_SimObject* area, bool flag);
  bool RegisterForPhysicsEvent();
  bool RegisterForTimerEvent(float interval, bool once);
  bool RegisterForSimEvent(int eventKey, int priority);
  bool UnregisterFromPhysicsEvent();
  bool UnregisterFromTimerEvent();
  bool UnregisterFromSimEvent(int eventKey);

  // The spatial index's bookkeeping: the cell holding the object and its place in that cell.
  int GetCellIndex() const { return m_CellIndex; }
  void SetCellIndex(int index) { m_CellIndex = index; }
  int GetCellEntryIndex() const { return m_CellEntryIndex; }
  void SetCellEntryIndex(int index) { m_CellEntryIndex = index; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pPos;
  static kernel::cl_PropertyID const* ms_pRot;

 protected:
  kernel::cl_CoreNode* GetOrCreateCoreNode(char const* name);
  void TraverseInitPhysicsData(kernel::cl_CoreNode& node, float time);
  void LeaveSpacialIndex();
  // The code of class T's own physics frame. Only an object whose frame is exactly that one (no
  // override adding work of its own, as weather or polls do) is known to be idle when T's
  // frame finds nothing to do. (GCC's extension for a member function's address.)
  // Other compilers (clang builds only the fuzz targets) have no such address: there every
  // receiver stays in the walk, which gives the same results with more visits.
  template <class T>
  static void const* FrameOf() {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    return reinterpret_cast<void const*>((bool (*)(T*, float, float))(&T::ProcessPhysicsEvent));
#pragma GCC diagnostic pop
#else
    return nullptr;
#endif
  }
  // Called by the frame of the class whose frame is `frame` once it knows it has nothing of its
  // own to do now or in the frames to come: leaves the object out of the next steps if its frame
  // is that one (a test of the object's table, first: most objects have frames of their own) and
  // the base frame has nothing to do either (a world without display, not destroyed).
  // True when the object now sleeps.
  bool SleepPhysicsIfIdle([[maybe_unused]] void const* frame) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    auto const own =
        (bool (*)(cl_SimObject*, float, float))(this->*(&cl_SimObject::ProcessPhysicsEvent));
#pragma GCC diagnostic pop
    if (reinterpret_cast<void const*>(own) == frame) return SleepPhysicsIfIdleNow();
#endif
    return false;
  }
  // Called at the wake-up with the steps that passed the object while it slept, all of
  // `length` seconds: an object whose frames while asleep would have counted them counts them
  // now. Nothing else may have read the count in between (whatever reads it wakes the object).
  virtual void CatchUpSleptSteps(uint64_t steps, float length) {
    (void)steps;
    (void)length;
  }

  bool m_bRenderDataInit = false;
  bool m_bPhysicsDataInit = false;
  int32_t m_ID = 0;
  int32_t m_TypeFlags = 0;
  int32_t m_StateFlags = 1;
  cl_SimWorld* m_pWorld = nullptr;  // not counted: the world holds the object
  // Noted by each frame of a measure-running object, saved with it; the event manager writes
  // back the time of the steps that passed it while it slept. Beside the state flags and the
  // world, which every frame reads too: the frame's walk touches one line of them per object.
  float m_fLastPhysicsTime = 0.0f;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_CellIndex = -1;
  int32_t m_CellEntryIndex = -1;
  cl_WeakPointer<cl_SimObject> m_wpAssignedArea;
  cl_WeakPointer<cl_SimObject> m_wpMoveArea;
  kernel::cl_CoreNode* m_pSimsNode = nullptr;  // a child, counted by this node
  bool m_bAreaLinksRead = false;               // Load read the area links; LinkObjects binds them

 private:
  friend class cl_SimEventManager;
  void WakePhysicsNow();
  bool SleepPhysicsIfIdleNow();
  bool m_bPhysicsAsleep = false;  // kept by the event manager
  // While asleep, the one slot it sleeps in (kept by the event manager): a wake-up finds its slot
  // here, without a lookup in the manager's table of thousands.
  int32_t m_PhysicsSleepSlot = -1;
};

}  // namespace yarvo::playcore
