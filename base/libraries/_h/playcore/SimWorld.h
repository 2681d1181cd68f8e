// The simulated world: everything the lockstep simulation changes. It holds the simulated objects
// by identifier, hands the identifiers out, owns the spatial index, the event manager and the
// seeded generator, and is the one door through which simulation commands reach objects. Every
// peer runs the same commands in the same order on identical worlds, so all it does inside
// ProcessCommand and ProcessUpdate is deterministic.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/NodeIDTable.h"
#include "kernel/PointerTable.h"
#include "playcore/AliasDataHolder.h"
#include "services/Maths.h"
#include "services/Random.h"

namespace yarvo::playcore {

class cl_AIBase;
class cl_SimCommand;
class cl_SimEventManager;
class cl_SimObject;
class cl_PathTerrainTypeInfo;
class cl_SimWorld;
class cl_SimulationController;
class cl_SpacialObjectIndex;
class cl_StateMachineMsgRouter;
class i_SimEvent;

// What the world asks of its path finder (made by class name "cl_PathFinder", declared in
// playcore/PathFinder.h).
class i_SimPathFinder : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual bool Init() { return true; }
  virtual bool CleanUp() { return true; }
  // Once per simulation frame.
  virtual bool Update() { return false; }
  // The path map of that identifier (its position types), or null.
  virtual cl_PathTerrainTypeInfo* GetTerrainTypeInfo(int mapID) = 0;
};

class cl_SimWorld : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  struct t_SearchPoint {
    services::cl_Vector3 m_Center;
    float m_fRadius = -1.0f;  // negative: an unused second point
    int m_PosType = 0;
    float m_fClearance = 0.0f;  // below 1: no clearance test
    int m_Mode = 0;             // 0 find a point of the type, 1 every ring point is of it
    services::cl_Vector3 m_Result;
    float m_fAngle = 0.0f;  // degrees
  };

  cl_SimWorld();
  ~cl_SimWorld() override;
  char const* NameOfClass() const override { return "cl_SimWorld"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual bool Init();
  virtual bool Exit();
  virtual cl_SimObject* GetObjectByID(int id);
  virtual bool ProcessCommand(cl_SimCommand& command);
  virtual bool ProcessUpdate(float time, float length);
  virtual bool SetupRenderData(float time, float length);
  virtual bool InitRenderData();
  virtual bool InitPhysicsData();

  // Makes only the global alias data holder; the name is not used.
  bool Init(char const* name);
  int GetNextObjectID() { return ++m_NextObjectID; }
  int PeekNextObjectID() const { return m_NextObjectID; }
  // Refused with a log line when the identifier is present already.
  void AttachObject(cl_SimObject& object);
  // Null for a class that is not a sim object, or a failing Init.
  cl_SimObject* CreateNewObject(char const* className, kernel::cl_PropertyHolder* properties);
  // The object ID of the world's terrain, which is also the number of its outdoor path map: the
  // map whose terrain types FindPosition and the searches for water read. Every world that
  // makes a terrain makes it through CreateTerrainObject.
  static constexpr int kTerrainObjectID = 4;
  // CreateNewObject with the ID kTerrainObjectID (the IDs below it that are not given yet stay
  // unused); null, with a log line, when that ID is given already or the object is not made.
  cl_SimObject* CreateTerrainObject(char const* className, kernel::cl_PropertyHolder* properties);
  // Queued for removal at the end of the frame.
  void DetachObject(cl_SimObject& object);
  void RemoveObjects();
  cl_SimObject* GetObjectByName(char const* name);
  int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
  std::map<int, cl_SmartPointer<cl_SimObject>> const& GetObjects() const { return m_Objects; }
  // Grows whenever the object table changes (an object filed or removed, the table loaded or
  // emptied): a walk that keeps its own view of the table knows when to make it anew.
  uint64_t GetObjectTableChanges() const { return m_ObjectTableChanges; }

  int WorldRand(int max, char const* file, unsigned line);
  int WorldRand(int min, int max, char const* file, unsigned line);
  float WorldRandf(float max, char const* file, unsigned line);
  void SetRandomSeed(unsigned seed) { m_Random.Seed(seed); }
  unsigned GetRandomSeed() const { return m_Random.GetSeed(); }
  services::cl_Random& GetRandom() { return m_Random; }

  float GetTimeIndex() const { return m_TimeIndex; }
  void SetTimeIndex(float time) { m_TimeIndex = time; }
  // A world that is shown prepares every object's render data in its frame: none sleeps.
  void SetRenderable(bool renderable);
  bool GetRenderable() const { return m_bRenderable; }
  void SetSimCtrl(cl_SimulationController* controller) { m_pSimCtrl = controller; }
  cl_SimulationController* GetSimCtrl() const { return m_pSimCtrl; }
  bool Shutdown() const { return m_bShutdown; }
  bool IsInitialized() const { return m_bInitialized; }

  cl_SpacialObjectIndex* GetSpacialObjIndex() const { return m_spSpacialObjIndex; }
  cl_SimEventManager* GetEventManager() const { return m_spEventManager; }
  i_SimPathFinder* GetPathFinder() const { return m_spPathFinder; }
  // The child node "AIBase" a loaded world found, as the computer player's AI base; null when
  // there is none or it is of another class.
  cl_AIBase* GetAIBase() const;
  // The global alias data holder: made by Init and by a load that finds none, and installed.
  cl_AliasDataHolder* GetDataHolder() const { return m_spDataHolder; }
  cl_SmartPointer<cl_StateMachineMsgRouter> GetStateMachineMsgRouter();

  bool RegisterPhysicsEventReceiver(cl_SimObject* object);
  bool UnregisterPhysicsEventReceiver(cl_SimObject* object);
  bool RegisterTimerEventReceiver(cl_SimObject* object, float interval, bool once);
  bool UnregisterTimerEventReceiver(cl_SimObject* object);
  bool RegisterSimEventReceiver(cl_SimObject* object, int eventKey, int priority);
  bool UnregisterSimEventReceiver(cl_SimObject* object, int eventKey);
  bool DispatchSimEvent(i_SimEvent* event);

  // A point of a terrain position type on rings around the first point's centre.
  bool FindPosition(t_SearchPoint* first, t_SearchPoint* second);
  bool CleanUpRenderData();
  // Final: SetValueIntInPlace relies on what this one watches.
  bool ChangeProperty(kernel::cl_Property const& property) final;
  using cl_PropertyHolder::ChangeProperty;
  // SetValueInt without the temporary that ChangeProperty is handed, for a stored integer this
  // ChangeProperty does not watch (the measures' counter, set at every start): the same value,
  // callback and object IDs; any other property goes through SetValueInt.
  void SetValueIntInPlace(kernel::cl_PropertyID const* id, int value);

  static bool IsEditor() { return m_bIsEditor; }
  static void SetEditor(bool editor) { m_bIsEditor = editor; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Files the objects in the index, once every object of the stream is linked.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pName;
  static kernel::cl_PropertyID const* ms_pPath;
  static kernel::cl_PropertyID const* ms_pClassName;
  static kernel::cl_PropertyID const* ms_pRenderable;

 private:
  // A helper made by class name; null, with one log line, while its class is not registered.
  template <class T>
  T* MakeHelper(char const* className);
  // Makes the holder when there is none, and installs it as the global one.
  void MakeDataHolder();

  bool m_bInitialized = false;
  bool m_bRenderDataInit = false;
  bool m_bPhysicsDataInit = false;
  int32_t m_NextObjectID = 1;
  float m_TimeIndex = 0.0f;
  bool m_bRenderable = true;
  bool m_bShutdown = false;
  cl_SmartPointer<cl_SpacialObjectIndex> m_spSpacialObjIndex;
  using t_Objects = std::map<int, cl_SmartPointer<cl_SimObject>>;
  // Files and forgets the entry of an object in m_ObjectEntries (see there).
  void FileEntry(t_Objects::iterator entry);
  void ForgetEntry(t_Objects::iterator entry);

  t_Objects m_Objects;
  // The objects of m_Objects by ID, for GetObjectByID: found in a step or two where the map
  // walks its tree (a game day asks by ID some million times at 25 times the towns, and the
  // tree's nodes are seldom in the caches). Only looked up, never walked; an entry without
  // an object (a load before its links) is not filed.
  kernel::cl_NodeIDTable m_ObjectsByID;
  // Files `object` under `id` in m_ObjectsByID in place of whatever was filed there; null
  // files nothing.
  void FileByID(int id, cl_SimObject* object);
  uint64_t m_ObjectTableChanges = 0;
  // Each object's entry in m_Objects by the object's address, so that a removal finds it in
  // one step where the map walks its tree. Only looked up, never walked; an object filed
  // twice keeps its latest entry here, and a miss asks the map.
  kernel::tc_PointerTable<t_Objects::iterator, kernel::st_SpreadHome> m_ObjectEntries;
  std::vector<cl_SmartPointer<cl_SimObject>> m_RemoveList;
  cl_SimulationController* m_pSimCtrl = nullptr;
  services::cl_Random m_Random;
  cl_SmartPointer<cl_SimEventManager> m_spEventManager;
  cl_SmartPointer<cl_AliasDataHolder> m_spDataHolder;
  cl_SmartPointer<i_SimPathFinder> m_spPathFinder;
  cl_SmartPointer<kernel::cl_CoreNode> m_spAIBase;
  cl_SmartPointer<cl_StateMachineMsgRouter> m_spMsgRouter;
  cl_SmartPointer<kernel::cl_CoreNode> m_spWorld3D;
  bool m_bNoRendererLogged = false;
  unsigned m_LinkVersion = 0;  // the class version Load found, for LinkObjects
  bool m_bRefileObjects =
      false;  // LinkObjects kept the world's own index: PostLoadObjects files anew

  static bool m_bIsEditor;
};

}  // namespace yarvo::playcore
