// The world's decoration presets (child "PresetManager" of the world): prepared arrangements of
// small objects around buildings, one file each in "Objects/Presets/" named after the building
// model ("<model>_preset..."). It picks the preset that fits between the neighbours, places its
// objects as models or terrain decorator instances, cuts them into the path grid, takes them
// away with the building and saves which building shows which preset. Placing and removing
// change the path grid, so it is simulation: its one random draw is the world's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_SimObject;
class cl_SimWorld;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_PresetManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The newest layout of the record: the class version.
  static constexpr unsigned kRecordVersion = 2;
  // Where the preset files lie, and what their names hold after the model's name.
  static constexpr char kFolder[] = "Objects/Presets/";
  static constexpr char kMarker[] = "_preset";
  // The decorator ID of a record that is a separate model.
  static constexpr uint16_t kNoDecorator = 0xFFFF;

  // One object placed for a building.
  struct st_PresetObject {
    bool m_bDecorator = false;  // a decorator instance of the terrain, else a separate model
    services::cl_Vector3 m_Position;
    services::cl_Vector3 m_Rotation;  // degrees
    uint16_t m_DecoratorID = kNoDecorator;
    int32_t m_ModelID = -1;                           // row of "Models"; -1 for decorator instances
    cl_SmartPointer<drawcore::i_Object3D> m_spModel;  // models only; none after loading
    bool m_bShown = false;  // its model or decorator instance was made (not saved)
  };

  cl_PresetManager();
  ~cl_PresetManager() override;
  char const* NameOfClass() const override { return "cl_PresetManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False when initialised already; the parent is the world when it is a game world; lists the
  // preset files.
  bool Init();
  bool CleanUp();
  bool IsInitialised() const { return m_bInitialised; }
  // The preset files per building model from the folder listing (sorted on every machine).
  bool ConstructPresetPairs();

  // Places around the building one of its presets that fits between the neighbours, drawn with
  // the world's generator. False without world, building, presets or a fitting one.
  bool AddBestFittingPreset(int buildingID, playcore::cl_SimWorld* world);
  // Replaces the building's preset by its preset `number` (1-based; 0: none). "" on success,
  // else the reason.
  char const* CreatePreset(int buildingID, int number, bool keepModels);
  // Takes the building's preset objects away and gives their ground back; true.
  bool RemovePresetObjects(int buildingID, bool keepModels);
  // The editor's cycling through the building's presets (forward, or backward), none between
  // the last and the first.
  char const* SwitchPreset(bool forward, int buildingID);
  // The editor's deletion of the building's current preset file; always false.
  bool RemoveCurrentPreset(int buildingID);
  int GetCurrentPresetNumber(int buildingID) const;
  // After loading (the terrain's render set-up): the recorded objects are shown again as they
  // were, without checks or cuts; the records stay as every peer has them.
  bool LoadDecosAfterLoading(playcore::cl_SimWorld* world);
  // The editor's export: every preset placed again with its cuts, no decorator instances.
  bool PrepareForExport(playcore::cl_SimWorld* world);
  // Logs the current presets, the preset files and the placed objects.
  void OutputDebugList();

  // What the lists hold, for those that inspect them.
  std::multimap<int, kernel::cl_String> const& GetPresetPairs() const { return m_PresetPairs; }
  std::multimap<int, st_PresetObject> const& GetPresetObjects() const { return m_PresetObjects; }
  std::map<int, int> const& GetCurrentPresets() const { return m_CurrentPresets; }
  // The key of a model's presets: the hash of the name after the path's last "/" (0 without one).
  static int GetHashKeyFromModelPath(char const* modelPath);

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 protected:
  int GetHashKeyFromBuildingID(int buildingID);
  bool GetNearBuildings(services::cl_Vector3 const& position);
  bool PosIsAllowed(services::cl_Vector3 const& position);
  bool FillPresetWithDecoratorInfo(kernel::cl_CoreNode* preset);
  char const* InsertPresetObjects(int buildingID, kernel::cl_CoreNode* preset, int number);

 private:
  playcore::cl_SimWorld* World() const;
  // The preset files of a key, in list order.
  std::vector<kernel::cl_String> FilesOf(int key) const;
  // The root node of "Objects/Presets/<file>"; null when it cannot be read.
  cl_SmartPointer<kernel::cl_CoreNode> LoadPreset(kernel::cl_String const& file) const;
  // The "Min" and "Max" of that node (zero where missing); false when LoadPreset gives null.
  bool PresetBounds(kernel::cl_String const& file, services::cl_Vector3& min,
                    services::cl_Vector3& max) const;
  // Forgets the building's records, taking their models out of the scene; the ground is left.
  void DropRecords(int buildingID);

  bool m_bInitialised = false;
  cl_WeakPointer<playcore::cl_SimWorld> m_wpWorld;
  bool m_bExporting = false;
  bool m_bGuardedPlacement = true;
  std::multimap<int, st_PresetObject> m_PresetObjects;
  std::multimap<int, kernel::cl_String> m_PresetPairs;
  std::map<int, int> m_CurrentPresets;
  std::vector<playcore::cl_SimObject*> m_NearBuildings;
  // The bounds of each preset file read, with the bytes they were parsed from (by path, looked
  // up only).
  struct st_KeptBounds {
    std::vector<unsigned char> m_Bytes;
    services::cl_Vector3 m_Min, m_Max;
    bool m_bParsed = false;
  };
  mutable std::map<std::string, st_KeptBounds> m_KeptBounds;
};

}  // namespace yarvo::orvelgameobjects
