/*
 * Shows temporary marker models, such as spots and arrows, in a 3D scene and removes them when
 * their time is up. Mark loads a model, files it under a number, sets it up and adds it to the
 * scene; callers use that number to change, hide or delete it. RenderFrame passes the elapsed time
 * to Fade, which deletes expired markers. The marker map and the fade list must stay in step,
 * which DeleteMarker and DeleteAll take care of.
 */
#include "playcore/Illustrator.h"

#include <algorithm>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "playcore/GameEvent.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_Illustrator, cl_GameModule, 0)

std::atomic<bool> cl_Illustrator::m_EnableIllustrator{true};

namespace {
constexpr float kMarkerScale = 100.0f;
constexpr int kRenderFramePriorityOffset = 8;
}  // namespace

cl_Illustrator::cl_Illustrator() {
  SetStdEvent(cl_RenderFrameEvent::m_cs, kRenderFramePriorityOffset);
}

cl_Illustrator::~cl_Illustrator() {
  if (m_bInitialized) Exit();
}

// Succeeds even when no terrain scene is found. Markers can then be made but are not shown, and
// SetScene does not add them later: it deletes the existing ones.
bool cl_Illustrator::Init(i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  m_bInitialized = true;
  m_NextMarker = 1;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  m_wpScene = core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode("\\World3D\\Terrain"))
                   : nullptr;
  return true;
}

bool cl_Illustrator::Exit() {
  if (!m_bInitialized) return false;
  // Has to run while the scene pointer and the map are intact, since each marker is taken out of
  // the scene through both.
  DeleteAll();
  m_NextMarker = 0;
  m_bInitialized = false;
  return cl_GameModule::Exit();
}

EventReturnType cl_Illustrator::RenderFrame(float, float elapsed) {
  // Lifetimes are counted in the same unit as this elapsed time.
  Fade(elapsed);
  return EVENT_NOT_HANDLED;
}

// Returns the marker's number, or -1 when no model could be made. Without a direction the model
// keeps the rotation it was loaded with.
int cl_Illustrator::Mark(char const* modelFile, services::cl_Vector3 const& position,
                         services::cl_Vector3 const* direction, services::cl_RGBA const& colour,
                         float lifetime) {
  int const marker = CreateMarker(modelFile);
  if (marker < 0) return -1;
  AddFadeCounter(marker, lifetime);
  ChangeSpot(marker, position);
  if (direction) ChangeVectorDir(marker, *direction);
  ChangeColor(marker, colour);
  ChangeScale(marker, kMarkerScale);
  // Comes last so that the marker enters the scene already placed, coloured and scaled.
  AddToScene(marker);
  return marker;
}

int cl_Illustrator::MarkSpot(services::cl_Vector3 const& position, services::cl_RGBA const& colour,
                             float lifetime) {
  return Mark("Spot.nif", position, nullptr, colour, lifetime);
}

int cl_Illustrator::MarkVector(services::cl_Vector3 const& start,
                               services::cl_Vector3 const& direction,
                               services::cl_RGBA const& colour, float lifetime) {
  return Mark("Arrow_Vector.nif", start, &direction, colour, lifetime);
}

// Gives null for an unknown number, which is why the Change methods, Show and Hide quietly do
// nothing for a marker that has already expired.
drawcore::i_Object3D* cl_Illustrator::GetMarker(int marker) const {
  auto it = m_Markers.find(marker);
  return it != m_Markers.end() ? it->second.Get() : nullptr;
}

void cl_Illustrator::ChangeSpot(int marker, services::cl_Vector3 const& position) {
  if (drawcore::i_Object3D* object = GetMarker(marker)) object->SetPosition(position);
}

void cl_Illustrator::ChangeVectorDir(int marker, services::cl_Vector3 const& direction) {
  drawcore::i_Object3D* object = GetMarker(marker);
  if (!object) return;
  services::cl_Vector3 angles;
  // The model is turned by angles derived from the direction; its length does not change the
  // scale.
  direction.GetEulerAngles(angles.x, angles.y, angles.z);
  object->SetRotation(angles);
}

void cl_Illustrator::ChangeColor(int marker, services::cl_RGBA const& colour) {
  // Only red, green and blue are passed on; the colour's alpha has no effect.
  if (drawcore::i_Object3D* object = GetMarker(marker))
    drawcore::cl_VectorProperty::SetValueVector(*object, "Diffuse", {colour.r, colour.g, colour.b});
}

void cl_Illustrator::ChangeScale(int marker, float scale) {
  if (drawcore::i_Object3D* object = GetMarker(marker)) object->SetScale(scale);
}

void cl_Illustrator::Show(int marker) {
  if (drawcore::i_Object3D* object = GetMarker(marker)) object->SetValueInt("Hidden", 0);
}

void cl_Illustrator::Hide(int marker) {
  // A hidden marker stays in the map and the scene, and its lifetime keeps running.
  if (drawcore::i_Object3D* object = GetMarker(marker)) object->SetValueInt("Hidden", 1);
}

void cl_Illustrator::DeleteMarker(int marker) {
  auto it = m_Markers.find(marker);
  if (it == m_Markers.end()) return;
  // Looks the object up by number, so it must run before the map entry is erased.
  RemoveFromScene(marker);
  std::erase_if(m_FadeList,
                [marker](st_FadeEntry const& entry) { return entry.m_Marker == marker; });
  m_Markers.erase(it);
}

void cl_Illustrator::DeleteAll() {
  m_FadeList.clear();
  // Out of the scene first: a marker released while the scene still shows it would stay there
  // for good, with nobody left who knows its number.
  for (auto const& [number, object] : m_Markers) RemoveFromScene(number);
  m_Markers.clear();
}

void cl_Illustrator::SetScene(drawcore::i_Scene3D* scene) {
  if (scene == m_wpScene.Get()) return;
  // Must come before the new scene is stored: the markers are removed from whichever scene
  // m_wpScene names at that moment.
  DeleteAll();
  m_wpScene = scene;
}

int cl_Illustrator::CreateMarker(char const* modelFile) {
  // The switch is static and so applies to all illustrators at once. Markers that already exist
  // are not touched by it.
  if (!m_EnableIllustrator) return -1;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world =
      core ? yarvo::DynamicCast<drawcore::i_World3D>(core->FindNode("\\World3D")) : nullptr;
  if (!world) return -1;
  cl_SmartPointer<drawcore::i_Object3D> object = world->LoadModel(modelFile);
  if (!object) return -1;
  // A number is used up only when the model has loaded, and it is not given out again before the
  // next Init, so an old number cannot hit a newer marker.
  int const marker = m_NextMarker++;
  m_Markers[marker] = object;
  object->SetActive(1);
  return marker;
}

void cl_Illustrator::AddFadeCounter(int marker, float lifetime) {
  if (marker < 0 || !GetMarker(marker)) return;
  // Any other lifetime of zero or less gets no entry, and the marker stays until it is deleted.
  // Calling this twice for one marker adds two entries; the first to expire removes both.
  if (lifetime > 0.0f || lifetime == static_cast<float>(ONEFRAME))
    m_FadeList.push_back({marker, lifetime});
}

void cl_Illustrator::AddToScene(int marker) {
  drawcore::i_Scene3D* scene = m_wpScene.Get();
  drawcore::i_Object3D* object = marker >= 0 ? GetMarker(marker) : nullptr;
  if (scene && object && m_EnableIllustrator) scene->AddObject(object);
}

void cl_Illustrator::RemoveFromScene(int marker) {
  drawcore::i_Scene3D* scene = m_wpScene.Get();
  drawcore::i_Object3D* object = marker >= 0 ? GetMarker(marker) : nullptr;
  // Unlike AddToScene this ignores the switch, so markers can still be taken out after it is
  // turned off.
  if (scene && object) scene->RemoveObject(object);
}

// Each entry is treated once per call. Deleting a marker removes all its entries, so the walk
// steps back by those that lay before the current one and goes on with what follows.
void cl_Illustrator::Fade(float elapsed) {
  size_t i = 0;
  while (i < m_FadeList.size()) {
    st_FadeEntry& entry = m_FadeList[i];
    bool expired = false;
    if (entry.m_Lifetime > 0.0f) {
      // With 0.05 left and 0.02 per call, the values are 0.03, 0.01 and -0.01: the marker goes in
      // the third call.
      entry.m_Lifetime -= elapsed;
      expired = entry.m_Lifetime <= 0.0f;
    } else if (entry.m_Lifetime == static_cast<float>(KILL)) {
      expired = true;
    } else {
      // A value that is neither positive nor KILL moves up by one per call, and expires in a later
      // call if that step lands on KILL.
      entry.m_Lifetime += 1.0f;
    }
    if (!expired) {
      ++i;
      continue;
    }
    // Copied because the deletion below erases the entry that the reference points to.
    int const marker = entry.m_Marker;
    size_t const before = static_cast<size_t>(
        std::count_if(m_FadeList.begin(), m_FadeList.begin() + static_cast<std::ptrdiff_t>(i),
                      [marker](st_FadeEntry const& other) { return other.m_Marker == marker; }));
    DeleteMarker(marker);
    // An entry whose marker is gone already goes as well, so the walk always moves on.
    std::erase_if(m_FadeList,
                  [marker](st_FadeEntry const& other) { return other.m_Marker == marker; });
    // In a list A, B, A whose last entry expires at i = 2, one A lay before it. The list shrinks
    // to B and i becomes 1, so B is not aged a second time.
    i -= before;
  }
}

}  // namespace yarvo::playcore
