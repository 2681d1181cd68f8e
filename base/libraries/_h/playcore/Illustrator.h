// Debug markers in a 3D scene: spots and arrows loaded from model files, each with a position,
// a colour, a scale and a lifetime counted down on every rendered frame. Debug views find the
// module at "\Application\Game\Illustrator", keep the marker numbers it hands out and later
// change or delete those markers. A static switch turns the making of markers off everywhere.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_Illustrator : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // Lifetimes callers pass; compared as floats.
  static constexpr int ONEFRAME = -2;
  static constexpr int PERMANENT = 0;

  cl_Illustrator();
  ~cl_Illustrator() override;
  char const* NameOfClass() const override { return "cl_Illustrator"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  static void EnableIllustrator() { m_EnableIllustrator = true; }
  static void DisableIllustrator() { m_EnableIllustrator = false; }
  static bool IsIllustratorEnabled() { return m_EnableIllustrator; }

  // False when initialised already; binds the module to the scene "\World3D\Terrain".
  bool Init(i_Game* game) override;
  // False when not initialised; deletes every marker.
  bool Exit() override;
  // Fades the markers by the frame's elapsed time; never consumes the event.
  EventReturnType RenderFrame(float time, float elapsed) override;

  // A marker of "Spot.nif" at the position; its number, -1 when the switch is off or no
  // marker could be made.
  int MarkSpot(services::cl_Vector3 const& position, services::cl_RGBA const& colour,
               float lifetime);
  // A marker of "Arrow_Vector.nif" at the start, turned along the direction.
  int MarkVector(services::cl_Vector3 const& start, services::cl_Vector3 const& direction,
                 services::cl_RGBA const& colour, float lifetime);

  // Each does nothing when no marker has the number.
  void ChangeSpot(int marker, services::cl_Vector3 const& position);
  void ChangeVectorStart(int marker, services::cl_Vector3 const& position) {
    ChangeSpot(marker, position);
  }
  void ChangeVectorDir(int marker, services::cl_Vector3 const& direction);
  // "Diffuse" becomes the colour's red, green and blue; alpha is not used.
  void ChangeColor(int marker, services::cl_RGBA const& colour);
  void ChangeScale(int marker, float scale);
  void Show(int marker);
  void Hide(int marker);
  // Takes the marker out of the scene and forgets it and its fade entries.
  void DeleteMarker(int marker);
  // Takes every marker out of the scene and forgets them all.
  void DeleteAll();
  // Another scene than the current one deletes every marker first.
  void SetScene(drawcore::i_Scene3D* scene);

  drawcore::i_Scene3D* GetScene() const { return m_wpScene.Get(); }
  drawcore::i_Object3D* GetMarker(int marker) const;
  int GetMarkerCount() const { return static_cast<int>(m_Markers.size()); }

 protected:
  static constexpr int KILL = -1;

  // The model file's object stored under the next number; -1 when the switch is off, there is
  // no world "\World3D" or it makes no object from the file.
  int CreateMarker(char const* modelFile);
  // Lifetimes above 0 and ONEFRAME get a fade entry; any other value makes a lasting marker.
  void AddFadeCounter(int marker, float lifetime);
  void AddToScene(int marker);
  void RemoveFromScene(int marker);
  // Counts every fade entry down once; see the lifetimes above.
  void Fade(float elapsed);

 private:
  struct st_FadeEntry {
    int m_Marker;
    float m_Lifetime;
  };

  int Mark(char const* modelFile, services::cl_Vector3 const& position,
           services::cl_Vector3 const* direction, services::cl_RGBA const& colour, float lifetime);

  static std::atomic<bool> m_EnableIllustrator;

  bool m_bInitialized = false;
  int m_NextMarker = 0;
  std::map<int, cl_SmartPointer<drawcore::i_Object3D>> m_Markers;
  std::vector<st_FadeEntry> m_FadeList;
  // The scene belongs to the world; a scene that goes clears this.
  cl_WeakPointer<drawcore::i_Scene3D> m_wpScene;
};

}  // namespace yarvo::playcore
