// The classes of the stand-in renderer. Each derives from one render interface and keeps the
// real state behind it: transforms, bounds, cameras, terrain grids, textures, 2D elements. What
// only draws is recorded (renderer::testing::Calls) so that a drawing back end can later read
// the same state. Everything the simulation reads comes from data files alone.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Material3D.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Object2D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Texture.h"
#include "drawcore/Tree3D.h"
#include "drawcore/World3D.h"
#include "kernel/WeakPointer.h"
#include "renderer/Testing.h"
#include "services/Maths.h"
#include "window/Video.h"

namespace yarvo::platform::renderer {

using namespace yarvo::drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// cl_StandInCamera takes and keeps a pointer to the renderer, while the renderer itself is defined
// at the end of the header because it composes cameras. The name has to exist before either class
// is complete.
class cl_StandInRenderer;
class cl_StandInScene;
class cl_StandInTerrain;

// ---- data files ----------------------------------------------------------------------------

// Reads a data file by its game name through the services file system. False and a log line
// when it cannot be read or exceeds `limit` bytes.
bool ReadDataFile(char const* name, std::vector<unsigned char>& bytes, std::size_t limit);
// "characters/foo.nif" with the ending replaced: "characters/foo" + ending.
std::string ReplaceExtension(char const* name, char const* ending);
// Where a file of that name is written in the write root; missing folders are made.
bool ResolveWritePath(char const* name, std::filesystem::path& out);
// The line is taken by value, so a caller that has just built a string can move it in instead of
// copying it.
void RecordCall(std::string line);
// Records an operation on a rectangle of cells: "<what> x0 y0 x1 y1".
void RecordRect(char const* what, int x0, int y0, int x1, int y1);

// Lists of held objects, in the order they were added.
// Appends `item` unless the list holds it already.
template <class T, class U>
void AddHeld(std::vector<cl_SmartPointer<T>>& list, U* item) {
  // Objects are compared by address, not by name or content: two different objects with equal
  // state both get in, while adding the same object again leaves the list and its order as they
  // were. The caller gets no sign of which of the two happened. The scan is linear, which suits
  // short lists.
  for (auto const& held : list)
    if (held.Get() == item) return;
  // The list makes its own smart pointer here, so membership is also a hold on the object until
  // EraseHeld drops it.
  list.push_back(item);
}
// Drops `item` from the list; false when the list does not hold it.
template <class T, class U>
bool EraseHeld(std::vector<cl_SmartPointer<T>>& list, U* item) {
  // AddHeld keeps an object from entering twice, so the first match is also the last and the
  // search can end there.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->Get() == item) {
      // Erasing shifts the later entries down, which keeps the order of adding for the rest. It
      // also drops the list's hold on the object, and if that was the last one the object goes
      // with it: a caller that still needs `item` afterwards must hold it itself.
      list.erase(it);
      // Leaving at once matters, because the erase has invalidated `it` and the loop must not
      // advance it.
      return true;
    }
  }
  // Reached for an empty list too. Not finding the item changes nothing, so a caller may try to
  // remove an object without asking first.
  return false;
}

// One node of a model's tree. The tree is stored flat and linked by index, so the vector can grow
// or be copied without breaking a link. With parents -1, 0, 0, 1 the first node hangs on the
// model, the second and third on the first, and the fourth on the second.
struct st_NodeData {
  std::string name;
  int parent = -1;  // index into the model's nodes, -1 for the model itself
  // The same default as m_Kind of an object, so a node whose kind is never given matches a plain
  // object.
  std::string kind = "node";
  cl_Vector3 translation, rotation;
  // A single factor for all three axes; a model cannot be stretched along one of them.
  float scale = 1.0f;
};

// One named animation of a model. It describes only what can be played; which animation runs and
// how far it has come is kept in cl_StandInAnimation, because the model data is shared.
struct st_AnimationData {
  std::string name;
  float length = 0.0f;
  // Each pair is a time and its text, the two values that GetEvent hands out for an event index.
  std::vector<std::pair<float, std::string>> events;
};

// A material as the descriptor gives it. InitFrom carries it into a cl_StandInMaterial, whose
// colours, textures and constants can then change without touching the shared description.
struct st_MaterialData {
  std::string name, technique;
  std::vector<std::string> textures;
};

// One model descriptor, shared by every object made from it.
struct st_ModelData {
  // GetModelName hands out this string's own characters, so the pointer a caller gets is good only
  // while the object keeps this model.
  std::string fileName;
  // The parent of each node is an index into this very vector, so removing or reordering entries
  // would redirect the links of the others.
  std::vector<st_NodeData> nodes;
  // Tells a model without bounds from one whose box happens to lie at the origin. The two corners
  // below mean something only when this is set.
  bool hasBounds = false;
  cl_Vector3 boundMin, boundMax;
  std::vector<st_MaterialData> materials;
  std::vector<st_AnimationData> animations;
  bool pickable = true;
};

// Parses a model descriptor; null and a log line for bad or oversized data.
std::shared_ptr<st_ModelData const> ParseModel(char const* fileName,
                                               std::vector<unsigned char> const& bytes);

// ---- textures -------------------------------------------------------------------------------

class cl_StandInTexture : public i_Texture {
  YARVO_DECLARE_CLASS()

 public:
  // Formats: 2 four bytes a pixel (R, G, B, A), 3 three bytes (R, G, B), 5 render target
  // (four bytes B, G, R, X as captured frames are).
  bool Create(int width, int height, int format);
  // Format 3 is the only one without a fourth byte; 2, 5 and every other value count as four. A
  // hundred pixels thus take 300 bytes in format 3 and 400 in format 2 or 5. Code that walks a
  // pixel buffer must take its step from here rather than assume four.
  static int BytesPerPixel(int format) { return format == 3 ? 3 : 4; }
  // Hands out the buffer itself, so writes take effect directly and touch neither m_Locked nor
  // m_Commits. The bytes are in the order of the texture's format; GetRGBA is the way to read
  // without caring about it. Resizing the vector would put it out of step with the width and
  // height.
  std::vector<unsigned char>& Pixels() { return m_Pixels; }
  // Reads pixel (x, y) as R, G, B, A whatever the format.
  void GetRGBA(int x, int y, unsigned char rgba[4]) const;
  int GetRenderCount() const { return m_RenderCount; }
  // Counts apart from m_Commits, so a picture rendered into the texture can be told from one
  // written by a caller.
  void CountRender() { ++m_RenderCount; }

  int GetWidth() override { return m_Width; }
  int GetHeight() override { return m_Height; }
  int GetFormat() override { return m_Format; }
  int GetBytesPerPixel() override { return BytesPerPixel(m_Format); }
  bool CopyPixels(unsigned char*& buffer, int& byteSize) override;
  void Reserved06() override {}
  void FillColor(int red, int green, int blue, int alpha) override;
  void Reserved08() override {}
  unsigned char* GetPixels() override;
  bool Unlock(int commit) override;
  void Commit() override;
  bool SaveToFile(char const* fileName, int reserved) override;
  void Reserved13() override {}
  void Reserved14() override {}

 private:
  // A texture starts empty, with no pixels, and gets its size and format from Create.
  int m_Width = 0, m_Height = 0, m_Format = 2;
  std::vector<unsigned char> m_Pixels;
  bool m_Locked = false;
  int m_Commits = 0;
  int m_RenderCount = 0;
};

// Writes RGBA rows (top first) as BMP or PNG by the name's extension.
bool WriteImageFile(char const* fileName, int width, int height,
                    std::vector<unsigned char> const& rgba);

// ---- materials and animation ----------------------------------------------------------------

class cl_StandInMaterial : public i_Material3D {
  YARVO_DECLARE_CLASS()

 public:
  void InitFrom(st_MaterialData const& data);
  // The index goes straight into m_Features, so it must be 0, 1 or 2. Any value other than zero
  // counts as on, negative ones included.
  bool GetFeature(int index) const { return m_Features[index] != 0; }
  void SetFeature(int index, int on) { m_Features[index] = on; }

  void SetDiffuseColor(cl_RGBA const& colour) override { m_Diffuse = colour; }
  // The pointer leads into m_Name and is good only while the material lives and its name stays the
  // same.
  char const* GetMaterialName() override { return m_Name.c_str(); }
  void SetSpecularColor(cl_RGBA const& colour) override { m_Specular = colour; }
  i_Texture* GetTexture(int stage) override;
  void SetFlagColor(cl_Vector3 const& colour) override { m_FlagColour = colour; }
  void Reserved06() override {}
  void Reserved07() override {}
  void Reserved08() override {}
  bool SetTexture(int stage, i_Texture* texture) override;
  bool SetTextureFile(int stage, char const* fileName) override;
  void SetTechnique(char const* name) override;
  // Null says that no technique has been given, which an empty string could not tell apart from a
  // technique with an empty name. The characters belong to m_Technique, so a caller that needs
  // them past the next SetTechnique must copy them.
  char const* GetTechnique() override { return m_HasTechnique ? m_Technique.c_str() : nullptr; }
  void SetShaderConstant(char const* name, int count, float const* values) override;
  bool GetShaderConstant(char const* name, int count, float* values) override;

 private:
  std::string m_Name, m_Technique;
  bool m_HasTechnique = false;
  cl_RGBA m_Diffuse, m_Specular;
  cl_Vector3 m_FlagColour;
  // Keyed by stage, so stages may have gaps: textures at 0 and 3 take two entries, and nothing has
  // to stand in for 1 and 2. Each entry holds its texture.
  std::map<int, cl_SmartPointer<i_Texture>> m_Textures;
  // Each constant keeps its own number of floats, because the setter and the getter both pass a
  // count and names do not share one size.
  std::map<std::string, std::vector<float>> m_Constants;
  int m_Features[3] = {0, 0, 0};
};

// Plays the animations of one model as bookkeeping: which one is current, how often it loops, how
// fast and how far it has come. The descriptions are read from the shared model; only the fields
// at the end belong to this object.
class cl_StandInAnimation : public i_AnimatedObject3D {
  YARVO_DECLARE_CLASS()

 public:
  // Replaces the descriptions alone. The current animation and its time stay as they are, and an
  // id means something only within one model, so give the model before anything is played.
  void SetModel(std::shared_ptr<st_ModelData const> model) { m_spModel = std::move(model); }

  int GetAnimationCount() override;
  int GetAnimationID(char const* name) override;
  char const* GetAnimationName(int id) override;
  bool StopAnimation(int id, float blendTime) override;
  // Only the current animation is cleared. m_Time, m_LoopCount and m_Speed keep their values, so
  // GetPlaybackTime still answers the last time after a stop; ask GetCurrentAnimation, which gives
  // -1, to learn whether anything plays.
  void StopAllAnimations() override { m_Current = -1; }
  bool PlayAnimation(int id, int layer, int mode, float blendTime) override;
  int GetCurrentAnimation() override { return m_Current; }
  int GetLoopCount() override { return m_LoopCount; }
  void SetLayerSpeed(int layer, float speed) override;
  void Advance(float elapsed) override;
  void SetLoop(int count, float speed) override;
  int GetEventCount(int id) override;
  bool GetEvent(int id, int index, float& time, char const*& text) override;
  bool GetBoneMatrix(char const* bone, cl_Matrix3x4& matrix) override;
  float GetAnimationLength(int id) override;
  float GetPlaybackTime() override { return m_Time; }
  // No library of idle animations is kept here, so both arguments are ignored and giving the
  // object back amounts to stopping it.
  void ReturnToLibrary(int, int) override { StopAllAnimations(); }
// Gives an interface method without behaviour an empty body: STANDIN_RESERVED(17) becomes `void
// Reserved17() override {}`. Because of `override`, a number the interface does not declare fails
// to compile instead of adding a stray method.
#define STANDIN_RESERVED(n) void Reserved##n() override {}
  STANDIN_RESERVED(17) STANDIN_RESERVED(18) STANDIN_RESERVED(19) STANDIN_RESERVED(20)
  STANDIN_RESERVED(21) STANDIN_RESERVED(22) STANDIN_RESERVED(24) STANDIN_RESERVED(25)
  STANDIN_RESERVED(26) STANDIN_RESERVED(27) STANDIN_RESERVED(28) STANDIN_RESERVED(29)
  STANDIN_RESERVED(30) STANDIN_RESERVED(31) STANDIN_RESERVED(32) STANDIN_RESERVED(33)
  STANDIN_RESERVED(34)

 private:
  st_AnimationData const* Find(int id) const;
  // Const and shared with the other objects of the same model. Anything that differs between two
  // of them has to live in the fields below, never in here.
  std::shared_ptr<st_ModelData const> m_spModel;
  // An animation id, or -1 when nothing plays. Zero is no substitute for "none", since it may be
  // an id.
  int m_Current = -1;
  int m_LoopCount = 0;
  float m_Speed = 1.0f;
  float m_Time = 0.0f;
};

// ---- objects and cameras ---------------------------------------------------------------------

// The state and behaviour of every i_Object3D, shared by plain objects and cameras.
template <class Base>
class tc_StandInObject : public Base {
  // CopyStateTo writes the protected fields of tc_StandInObject<Other>. For another base that is
  // an unrelated class, for instance when the source is built on i_Camera3D and the copy on
  // i_Object3D, so every instance of the template has to be a friend of every other.
  template <class>
  friend class tc_StandInObject;

 public:
  tc_StandInObject() = default;

  // The transform from the object's own coordinates to its parent's: v S R + T.
  cl_Matrix3x4 GetLocalMatrix() const;
  // Through every parent object; computed on demand.
  cl_Matrix3x4 ComputeWorldMatrix() const;
  // Fills the cached world matrices of this object and its children, top down.
  void UpdateWorldMatrices(cl_Matrix3x4 const& parentWorld);
  // As fresh as the last UpdateWorldMatrices pass. After a move or a change of parent, use
  // ComputeWorldMatrix, which goes through the parents and needs no earlier pass.
  cl_Matrix3x4 const& GetCachedWorldMatrix() const { return m_World; }
  // Stores the descriptor and nothing more; the child nodes come from BuildFromModel.
  void SetModel(std::shared_ptr<st_ModelData const> model) { m_spModel = std::move(model); }
  // Returned by reference to spare the count of the shared pointer. Copy it to keep the model
  // beyond the object's next SetModel.
  std::shared_ptr<st_ModelData const> const& GetModel() const { return m_spModel; }
  bool IsPickable() const;
  // False both without a model and with a model that has no box, so a caller need not test
  // GetModel first.
  bool HasBounds() const { return m_spModel && m_spModel->hasBounds; }
  // The node tree of a model, built from its descriptor.
  void BuildFromModel(std::shared_ptr<st_ModelData const> const& model);
  // `kind` narrows the search to nodes of one kind. FindChild passes null for it and so searches
  // by name alone.
  i_Object3D* FindChildDepth(char const* name, char const* kind);

  // The call must name the base class: a plain SetName(name) would find this method again and
  // never end.
  void SetName(char const* name) override { kernel::cl_CoreNode::SetName(name); }
  // Only records the scene and does not enter the object in its list. The pointer is not a hold,
  // since the scene holds the object and a hold in return would keep both alive for good. It has
  // to be cleared when the object leaves the scene.
  void SetScene(i_Scene3D* scene) override { m_pScene = scene; }
  i_Scene3D* GetScene() override;
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void GetPosition(cl_Vector3& position) override { position = m_Position; }
  void SetPosition(cl_Vector3 const& position) override;
  void GetWorldPosition(cl_Vector3& position) override;
  void GetWorldRotationMatrix(cl_Matrix3x4& rotation) override;
  void GetVelocity(cl_Vector3& velocity) override { velocity = m_Velocity; }
  void SetVelocity(cl_Vector3 const& velocity) override { m_Velocity = velocity; }
  void MoveTo(cl_Vector3 const& position, float time) override;
  void TurnTo(cl_Vector3 const& angles, float time) override;
  void GetRotation(cl_Vector3& angles) override { angles = m_Angles; }
  void GetRotationMatrix(cl_Matrix3x4& rotation) override;
  void Update(float time, float elapsed) override;
  void SetRotation(cl_Vector3 const& angles) override;
  void SetRotationMatrix(cl_Matrix3x4 const& rotation) override;
  void SetScale(float scale) override;
  float GetScale() override { return m_Scale; }
  i_Object3D* GetParentObject() override;
  int GetChildObjectCount() override;
  i_Object3D* GetChildObject(int index) override;
  bool Detach() override;
  i_Object3D* Clone() override;
  bool AttachTo(i_Object3D* parent, int reserved, char const* boneName) override;
  i_Object3D* FindBone(char const* name) override;
  void Reserved26() override {}
  // The mode is kept as given, while IsActive asks only whether it is zero. Modes 1 and 2
  // therefore both count as active.
  void SetActive(int mode) override { m_ActiveMode = mode; }
  bool IsActive() override { return m_ActiveMode != 0; }
  void Prepare() override {}
  // Empty, not null, for an object without a model, so the result can be compared or printed
  // without a test.
  char const* GetModelName() override { return m_spModel ? m_spModel->fileName.c_str() : ""; }
  void GetBoundMin(cl_Vector3& min, bool flag) override;
  void GetBoundMax(cl_Vector3& max, bool flag) override;
  void GetBoundingBox(cl_Vector3& min, cl_Vector3& max) override;
  void SetRenderPosition(cl_Vector3 const& position, float time) override;
  void Reserved35() override {}
  void SetRenderRotation(cl_Vector3 const& angles, float time) override;
  void Reserved37() override {}
  i_Object3D* FindChild(char const* name) override { return FindChildDepth(name, nullptr); }
  i_Material3D* GetMaterial(char const* name) override;
  void Reserved40() override {}
  void Reserved41() override {}

 protected:
  // Copies the object's own state (not its children) into a fresh object.
  template <class Other>
  void CopyStateTo(tc_StandInObject<Other>& copy) const;

  i_Scene3D* m_pScene = nullptr;  // the scene holds the object, not the other way round
  cl_Vector3 m_Position, m_Angles, m_Velocity;
  // The turn is held twice, as angles and as a matrix. GetRotation answers from m_Angles alone, so
  // code that changes one form must see to the other as well, or the two ways of asking will
  // disagree.
  cl_Matrix3x4 m_Rotation;
  // Applied before the rotation and the translation. With scale 2, no turn and position (10, 0,
  // 0), the point (1, 0, 0) of the object lands at (12, 0, 0) in its parent: the scale stretches
  // the point but not the position.
  float m_Scale = 1.0f;
  int m_ActiveMode = 1;
  std::string m_Kind = "node";
  std::shared_ptr<st_ModelData const> m_spModel;
  std::vector<cl_SmartPointer<cl_StandInMaterial>> m_Materials;
  cl_SmartPointer<cl_StandInAnimation> m_spAnimation;
  // Holds what UpdateWorldMatrices last wrote and is not kept in step by the simple setters above.
  cl_Matrix3x4 m_World;
  // Timed moves and turns of Update.
  cl_Vector3 m_MoveFrom, m_MoveTo, m_TurnFrom, m_TurnTo;
  // Moves and turns run on separate clocks, so an object can turn while it moves and either can
  // finish first. Zero is the state at rest that an object starts in. The total time is kept
  // beside the time left, because the share already covered depends on both.
  float m_MoveLeft = 0.0f, m_MoveTime = 0.0f, m_TurnLeft = 0.0f, m_TurnTime = 0.0f;
};

// The plain object of scenes and models. Everything it does comes from the template; the class
// gives that behaviour a concrete type with a class declaration of its own.
class cl_StandInObject : public tc_StandInObject<i_Object3D> {
  YARVO_DECLARE_CLASS()
};

// A camera is an object with a view added, so it moves, turns and attaches to parents like any
// other. Its view directions follow from its world rotation and therefore change when a parent
// turns.
class cl_StandInCamera : public tc_StandInObject<i_Camera3D> {
  YARVO_DECLARE_CLASS()

 public:
  cl_StandInCamera();
  void SetRenderer(cl_StandInRenderer* renderer) { m_wpRenderer = renderer; }
  std::vector<cl_SmartPointer<i_Layer2D>> const& GetLayers() const { return m_Layers; }

  bool SetViewport(int x, int y, int width, int height) override;
  void GetViewport(int& x, int& y, int& width, int& height) override;
  void SetupFrame(float time, float elapsed, bool flag) override;
  void RenderFrame(float time, float elapsed, int flags) override;
  // The camera holds the texture, so the target stays alive while it is set. Passing null lets go
  // of it.
  void SetRenderTarget(i_Texture* texture) override { m_spTarget = texture; }
  bool AddLayer2D(i_Layer2D* layer) override;
  bool RemoveLayer2D(i_Layer2D* layer) override;
  i_Texture* GetRenderTarget() override { return m_spTarget; }
  bool ProjectToScreen(cl_Vector3 const& world, cl_Vector3& screen) override;
  void GetPickRay(cl_Vector3 const& screenPoint, cl_Vector3& origin,
                  cl_Vector3& direction) override;
  // This and the next two getters return references, not values. A caller that wants to compare an
  // axis before and after a turn should copy it first.
  cl_Vector3 const& GetDirection() override;
  cl_Vector3 const& GetUpVector() override;
  cl_Vector3 const& GetRightVector() override;
  bool IsPointVisible(cl_Vector3 const& position, float radius, float range) override;
  void Reserved15() override {}
  void SetMipMapLODBias(float bias) override { m_MipMapLODBias = bias; }
  void Reserved17() override {}
  bool SetViewWidth(float width) override;
  // Derived from the frustum edges instead of being stored, so the two cannot disagree. The
  // starting edges give 0.5 - (-0.5) = 1.
  float GetViewWidth() override { return m_Right - m_Left; }
  bool SetFrustum(float left, float top, float right, float bottom, float nearDistance,
                  float farDistance) override;
  bool SetClipRange(float nearDistance, float farDistance) override;
  void Reserved22() override {}
  void GetClipRange(float& nearDistance, float& farDistance) override;
  bool SetAspectRatio(float ratio) override;
  // Answers the stored ratio and works nothing out from the viewport or the frustum edges, so a
  // method that changes those has to keep m_Aspect right.
  float GetAspectRatio() override { return m_Aspect; }
  i_Renderer3D* GetRenderer() override;
  cl_SmartPointer<i_ScreenText> CreateScreenText(int maxChars, int width, int height,
                                                 int reserved) override;
  cl_SmartPointer<i_PostEffect> CreatePostEffect(char const* className, int reserved) override;
  unsigned int GetPostEffectCount() override { return static_cast<unsigned>(m_Effects.size()); }
  i_PostEffect* GetPostEffect(unsigned int index) override;
  bool AddPostEffect(i_PostEffect* effect, int reserved) override;
  bool RemovePostEffect(i_PostEffect* effect) override;
  void SetupCharacterView(cl_Vector3 const& position, float nearDistance,
                          float farDistance) override;
  void Reserved34() override {}

 private:
  // The camera's axes in the world: rows of its world rotation.
  void UpdateAxes();
  cl_WeakPointer<cl_StandInRenderer> m_wpRenderer;  // a camera may outlive its renderer
  // The starting viewport matches the renderer's starting size of 640 x 480.
  int m_ViewX = 0, m_ViewY = 0, m_ViewWidth = 640, m_ViewHeight = 480;
  // The top is the positive edge, so height is top minus bottom. The starting frustum is 1 wide
  // and 0.375 - (-0.375) = 0.75 high.
  float m_Left = -0.5f, m_Right = 0.5f, m_Top = 0.375f, m_Bottom = -0.375f;
  // Height divided by width, not the usual width by height: 480 / 640 = 0.75, which agrees with
  // the starting frustum of 0.75 by 1. A ratio of 4:3 passed in as 1.333 would mean a view taller
  // than it is wide.
  float m_Aspect = 0.75f;
  float m_Near = 10.0f, m_Far = 10000.0f;
  float m_MipMapLODBias = 0.0f;
  // Stored rather than computed in the getters, because those return references and need something
  // lasting to refer to. UpdateAxes has to run after the camera or one of its parents turns.
  cl_Vector3 m_Axes[3];
  cl_SmartPointer<i_Texture> m_spTarget;
  std::vector<cl_SmartPointer<i_Layer2D>> m_Layers;
  std::vector<cl_SmartPointer<i_PostEffect>> m_Effects;
  // CreateScreenText returns a smart pointer as well, so a text can be held both here and by its
  // caller.
  std::vector<cl_SmartPointer<i_ScreenText>> m_Texts;
  // A plain pointer that does not keep the scene alive, and null until a scene has been prepared.
  // It must not be followed once that scene may be gone.
  i_Scene3D* m_pPreparedScene = nullptr;
};

// ---- scenes, worlds and the terrain ------------------------------------------------------------

class cl_StandInTerrain : public i_Terrain3D {
  YARVO_DECLARE_CLASS()

 public:
  // A height grid of width x height points, heights row by row; quads of `quadSize` world
  // units, centred on the origin. The coarser layers have one cell per quad.
  bool Init(int width, int height, std::vector<float> heights, float quadSize);
  // Fills layer 0 (materials), 1 (terrain types) or 2 (water) from one byte per cell; false
  // and a log line when the size is not the cell grid's.
  bool SetLayer(int layer, int width, int height, std::vector<unsigned char> const& values);
  // Where the ray (origin, unit direction) meets the ground within `maxDistance`.
  bool IntersectRay(cl_Vector3 const& origin, cl_Vector3 const& direction, float maxDistance,
                    float& distance);
  float GetQuadSize() const { return m_QuadSize; }

  // Grid coordinates count the points of the height grid and may be fractional, for a place inside
  // a quad. MaterialMapToWorldX below takes whole cell numbers instead; the two are not
  // interchangeable.
  float GridToWorldX(float gridX) override;
  float GridToWorldY(float gridY) override;
  float WorldToGridX(float worldX) override;
  float WorldToGridY(float worldY) override;
  float GetHeightAt(float x, float y) override;
  float GetGridHeight(int x, int y) override;
  void SetGridHeight(int x, int y, float height) override;
  void UpdateHeights(int x0, int y0, int x1, int y1) override;
  void Reserved009() override {}
  void Reserved010() override {}
  void Reserved011() override {}
  void Reserved012() override {}
  void Reserved013() override {}
  void Reserved014() override {}
  int GetHeightMapWidth() override;
  int GetHeightMapHeight() override;
  void Reserved017() override {}
  void Reserved018() override {}
  void Reserved019() override {}
  void Reserved020() override {}
  float MaterialMapToWorldX(int x) override;
  float MaterialMapToWorldY(int y) override;
  int WorldToMaterialMapX(float x) override;
  int WorldToMaterialMapY(float y) override;
  int GetMaterialMapWidth() override;
  int GetMaterialMapHeight() override;
  void Reserved027() override {}
  void Reserved028() override {}
  int GetMaterialAt(int x, int y) override;
  void SetMaterialAt(int x, int y, int material) override;
  void UpdateMaterials(int x0, int y0, int x1, int y1) override;
  void SelectSeasonMaterials(int season, int, int) override;
  void Reserved033() override {}
  void SetDrawMode(int mode) override;
  void SetDrawValue(int value) override;
  void Reserved036() override {}
  void Reserved037() override {}
  void AddMaterial(int index, int material, char const* name, int blendPriority) override;
  void Reserved039() override {}
  void SetMaterialCollection(int count, char const* fileName) override;
  void Reserved041() override {}
  void SetTextureStats(int, int, int, int) override;
  void SetAlphaCollection(char const* fileName) override;
  void SetMaterialAlphas(int index, int material, unsigned char const* values, int count) override;
  void Reserved045() override {}
  void Reserved046() override {}
  void Reserved047() override {}
  void Reserved048() override {}
  unsigned char GetTerrainType(int x, int y) override;
  void SetTerrainType(int x, int y, unsigned char type) override;
  void UpdateTerrainTypes(int x0, int y0, int x1, int y1) override;
  void Reserved052() override {}
  void Reserved053() override {}
  void Reserved054() override {}
  void Reserved055() override {}
  int WorldToGrassMapX(float x) override;
  int WorldToGrassMapY(float y) override;
  void Reserved058() override {}
  void Reserved059() override {}
  void SetGrassAt(int x, int y, unsigned short value) override;
  unsigned short GetGrassAt(int x, int y) override;
  void UpdateGrass(int x0, int y0, int x1, int y1) override;
  int GetGrassMapWidth() override;
  int GetGrassMapHeight() override;
  void SetGrassSeason(int season) override;
  void SetWaterLevel(float level, float, float) override;
  float GetWaterHeight(float x, float y) override;
  float GetWaterBedHeight(float x, float y) override;
  int GetWaterMapWidth() override;
  int GetWaterMapHeight() override;
  // Water is addressed by float coordinates, unlike materials, terrain types, grass and wood,
  // whose setters take cell numbers.
  void SetWaterAt(float x, float y, bool water) override;
  bool GetWaterAt(float x, float y) override;
  void SetWaterShader(int mode) override;
  void Reserved074() override {}
  void Reserved075() override {}
  void Reserved076() override {}
  void Reserved077() override {}
  int WorldToWoodMapX(float x) override;
  int WorldToWoodMapY(float y) override;
  void SetWoodAt(int x, int y, unsigned char value) override;
  unsigned char GetWoodAt(int x, int y) override;
  void UpdateWood(int x0, int y0, int x1, int y1) override;
  void AddTreeType(char const* fileName) override;
  int GetWoodMapWidth() override;
  int GetWoodMapHeight() override;
  void SetWoodVisible(int visible) override;
  void Reserved087() override {}
  void Reserved088() override {}
  void AddDecoratorType(int id, char const* modelFile, float minDistance, float maxDistance, int flags) override;
  void Reserved090() override {}
  void Reserved091() override {}
  void SetDecoratorSeason(int season, int) override;
  void SetTreeSeason(int season) override;
  int AddDecorator(int type, float rotation, services::cl_Vector3 const& position, float scale) override;
  bool MoveDecorator(int decorator, services::cl_Vector3 const& position) override;
  bool RemoveDecorator(int decorator) override;
  void SetShadowTexture(char const* fileName) override;
  void SetLightDirection(services::cl_Vector3 const& direction) override;
  void SetupLighting(int, int) override;
  void Reserved100() override {}
  void Reserved101() override {}
  void Reserved102() override {}
  void Reserved103() override {}
  void Reserved104() override {}
  void Reserved105() override {}

 private:
  // Must be asked before CellIndex, whose result alone does not show a bad cell. With four cells a
  // row, (-1, 1) gives 1 * 4 - 1 = 3, which is the index of (3, 0), and (4, 0) gives 4, which
  // belongs to (0, 1).
  bool CellValid(int x, int y) const { return x >= 0 && y >= 0 && x < m_CellsX && y < m_CellsY; }
  // Cells lie row by row: with four cells a row, (1, 2) is 2 * 4 + 1 = 9. The row length is
  // m_CellsX and not m_Width, so this index is not for m_Heights.
  int CellIndex(int x, int y) const { return y * m_CellsX + x; }
  // Serves both axes, with the cell count telling which one is meant. As the ground is centred on
  // the origin, four cells of 100 units span -200 to 200, and -150 on the x axis falls in the
  // first cell.
  int ToCell(float world, int cells) const;
  // Points and cells differ by one on each axis, because a quad lies between two points: a grid of
  // 5 x 5 points has 4 x 4 cells. Loops over heights use the first pair, loops over the layers the
  // second.
  int m_Width = 0, m_Height = 0, m_CellsX = 0, m_CellsY = 0;
  float m_QuadSize = 1.0f;
  std::vector<float> m_Heights;
  // SetLayer fills this from single bytes, but the wider type leaves room for larger numbers set
  // through SetMaterialAt.
  std::vector<int> m_Materials;
  std::vector<unsigned char> m_Types, m_Wood, m_Water;
  std::vector<unsigned short> m_Grass;
  float m_WaterLevel = -1000000.0f;
  cl_Vector3 m_LightDirection;
  std::vector<std::string> m_MaterialNames, m_TreeTypes;
  std::map<int, std::string> m_DecoratorTypes;
  // Only the type and the place of a decorator are kept. The rotation and scale given to
  // AddDecorator have no field here.
  struct st_Decorator {
    int type;
    cl_Vector3 position;
  };
  // Keyed by the decorator's own number rather than by position in a list, so removing one leaves
  // the numbers callers hold for the others valid.
  std::map<int, st_Decorator> m_Decorators;
  // Numbering starts at 1, which leaves 0 out of the numbers in use.
  int m_NextDecorator = 1;
};

class cl_StandInScene : public i_Scene3D {
  YARVO_DECLARE_CLASS()

 public:
  // Not a hold. The world holds its scenes, and a hold in return would form a ring that keeps both
  // alive. The world therefore has to outlive any use of GetWorld.
  void SetWorld(i_World3D* world) { m_pWorld = world; }
  void SetTerrain(cl_StandInTerrain* terrain);
  // World matrices of every object of the scene, top down (done by SetupFrame).
  void UpdateTransforms();
  void UpdateObjects(float time, float elapsed);
  // Counts the entries of the scene's own list. Child objects reached through those entries are
  // not added to the number.
  int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }

  bool AddObject(i_Object3D* object) override;
  bool RemoveObject(i_Object3D* object) override;
  i_World3D* GetWorld() override { return m_pWorld; }
  bool StopParticle(i_Particle3D* particle) override;
  void Reserved05() override {}
  void Reserved06() override {}
  void Reserved07() override {}
  void Reserved08() override {}
  void Reserved09() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  i_Object3D* FindObject(char const* name) override;
  void Reserved13() override {}
  i_Effect3D* CreateEffect(st_ObjectCreateStruct const* cls, int reserved) override;
  bool RemoveEffect(i_Effect3D* effect) override;
  bool Collide(cl_Vector3 const& origin, cl_Vector3 const& direction, int mask, int reserved,
               HitList& hits) override;
  i_Light* CreateLight(int type, float const colour[4], cl_Vector3 const* vector) override;
  i_Particle3D* StartParticle(char const* fileName, cl_Vector3 const& position, float, float, int,
                              bool) override;
  void SetFog(bool enable, float const colour[3], float start, float end, float density) override;
  i_Terrain3D* GetTerrain() override { return m_spTerrain; }
  void SetBoneLODDistances(int count, float const* distances) override;
  void Reserved22() override {}
  void Reserved23() override {}
  void Reserved24() override {}
  void Reserved25() override {}
  void Reserved26() override {}

 private:
  i_World3D* m_pWorld = nullptr;  // the world holds its scenes
  std::vector<cl_SmartPointer<i_Object3D>> m_Objects;  // in the order they were added
  std::vector<cl_SmartPointer<i_Effect3D>> m_Effects;
  std::vector<cl_SmartPointer<i_Particle3D>> m_Particles;
  // Kept as cl_StandInTerrain and not as i_Terrain3D, since IntersectRay is declared by that class
  // and does not override an interface method.
  cl_SmartPointer<cl_StandInTerrain> m_spTerrain;
  cl_SmartPointer<cl_StandInObject> m_spTerrainNode;  // what a ray that meets the ground hits
  std::vector<float> m_BoneLODs;
  // Whether fog is on is all that is kept; the colour, distances and density of SetFog have no
  // field here.
  bool m_Fog = false;
};

// Makes and holds scenes and objects, and reads model descriptors for them. Objects of the same
// file name share one descriptor, so a model costs one read however many objects are made from it.
class cl_StandInWorld : public i_World3D {
  YARVO_DECLARE_CLASS()

 public:
  // The model data of a file name, read once per world; null when there is no descriptor.
  std::shared_ptr<st_ModelData const> GetModelData(char const* fileName);
  // A new object with the node tree of the model, or null.
  i_Object3D* MakeModelObject(char const* fileName);

  bool AddObject(kernel::cl_CoreNode* node) override;
  bool RemoveScene(i_Scene3D* scene) override;
  void Reserved03() override {}
  bool RemoveObject(i_Object3D* object) override;
  i_Scene3D* CreateScene(kernel::cl_PropertyHolder const& description, int, int) override;
  i_Scene3D* LoadScene(char const* fileName, int, int) override;
  i_Scene3D* GetCurrentScene() override;
  i_Object3D* CreateObject(kernel::cl_PropertyHolder const& description) override;
  i_Object3D* LoadModel(char const* fileName) override;
  void InitPhysics() override {}
  void Reserved11() override {}

 private:
  // The room loader makes scenes on its worker: the lists sit behind this lock.
  std::mutex m_Lock;
  // The objects hold their descriptors too, so dropping an entry here does not take the data from
  // objects already made.
  std::map<std::string, std::shared_ptr<st_ModelData const>> m_Models;
  std::vector<cl_SmartPointer<i_Scene3D>> m_Scenes;
  std::vector<cl_SmartPointer<i_Object3D>> m_Objects;
};

// ---- 2D ---------------------------------------------------------------------------------------

class cl_StandInScreenTexture : public i_ScreenTexture {
  YARVO_DECLARE_CLASS()

 public:
  // Draws the element into an RGBA frame (nearest sampling, alpha blending).
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  bool IsCommitted() const { return m_Committed; }

  void SetDepth(float depth) override { m_Depth = depth; }
  float GetDepth() override { return m_Depth; }
  // No hidden state is kept, so being in a layer is what counts. Take an element out with
  // RemoveObject to stop it from being drawn.
  bool IsShown() override { return true; }
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void SetRect(float x, float y, float width, float height, float angle) override;
  // Accepted and dropped, as is SetAlphaCorners. Neither call can change what Compose draws.
  void SetAlphaRect(int, int, int, int, int, int, int, int, int) override {}
  void SetPosition(float x, float y, float width, float height, float angle) override;
  void GetRect(float& x, float& y, float& width, float& height) override;
  void SetColor(float const colour[4]) override;
  // Four floats inside the element: the pointer shows later SetColor calls and ends with the
  // element.
  float const* GetColor() override { return m_Colour; }
  void SetTexture(i_Texture* texture) override { m_spTexture = texture; }
  i_Texture* GetTexture() override { return m_spTexture; }
  void SetCorners(float, float, float, float, float, float, float, float) override;
  void SetTextureCoordinates(float left, float top, float right, float bottom) override;
  void SetTextureCorners(float, float, float, float, float, float, float, float) override;
  void SetAlphaCorners(float, float, float, float, float, float, float, float) override {}
  void Reserved13() override {}
  i_Material3D* GetMaterial() override;
  // Sets a mark that the setters in this class body do not take back, so it says that the element
  // was committed at some time, not that nothing has changed since.
  void Update() override { m_Committed = true; }
  void SetRotateMode(EN_2D_ROTATEMODE mode) override { m_RotateMode = mode; }
  // Kept for whoever asks, while Compose samples the nearest pixel in either mode.
  void SetFiltermode(en_FilterMode mode) override { m_FilterMode = mode; }
  void Reserved18() override {}

 private:
  // A layer draws the higher depth first, so the lower one ends up on top: an element at depth 1
  // covers one at depth 2.
  float m_Depth = 0.0f;
  float m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0, m_Angle = 0;
  float m_Colour[4] = {1, 1, 1, 1};
  // Left, top, right and bottom, as SetTextureCoordinates takes them. The starting values show the
  // whole texture.
  float m_UV[4] = {0, 0, 1, 1};
  cl_SmartPointer<i_Texture> m_spTexture;
  cl_SmartPointer<cl_StandInMaterial> m_spMaterial;
  EN_2D_ROTATEMODE m_RotateMode = EN_2D_ROTATE_CENTRE;
  en_FilterMode m_FilterMode = EN_FILTER_LINEAR;
  bool m_Committed = false;
};

// Many rectangles in one 2D object, sharing a texture, a depth and an overall colour. A layer
// orders it as a single object, so nothing else can be sorted in between two of its rectangles.
class cl_StandInScreenElementTexture : public i_ScreenElementTexture {
  YARVO_DECLARE_CLASS()

 public:
  void Compose(std::vector<unsigned char>& frame, int width, int height);

  void SetDepth(float depth) override { m_Depth = depth; }
  float GetDepth() override { return m_Depth; }
  bool IsShown() override { return true; }
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const*, void*) override {
    return nullptr;
  }
  void SetMode(int mode) override { m_Mode = mode; }
  int AddElement(float x, float y, float width, float height, float left, float top, float right,
                 float bottom, float const colour[4]) override;
  bool RemoveElement(int index) override;
  bool SetElementRect(int index, float x, float y, float width, float height) override;
  bool GetElementRect(int index, float& x, float& y, float& width, float& height) override;
  void SetColor(float const colour[4]) override;
  float const* GetColor() override { return m_Colour; }
  void SetTexture(i_Texture* texture) override { m_spTexture = texture; }
  // Counts slots, free ones included, and so gives the bound for a loop over indices. After three
  // are added and the middle one is removed it is still 3, and the third keeps index 2.
  // GetElementCount is not a bound for such a loop.
  int GetElementCapacity() override { return static_cast<int>(m_Elements.size()); }
  void Refresh(float) override {}
  void Reserved11() override {}
  void Reserved12() override {}
  int GetElementCount() override;
  void Reserved14() override {}
  void Reserved15() override {}

 private:
  struct st_Element {
    // False marks a free slot. The other fields are then leftovers and must not be read, so every
    // walk over m_Elements has to test this first.
    bool used;
    // In the order of AddElement's parameters: the rectangle as x, y, width and height, but the
    // texture coordinates as left, top, right and bottom. The third value is a size in one and an
    // edge in the other.
    float rect[4], uv[4], colour[4];
  };
  std::vector<st_Element> m_Elements;  // removed elements leave a free slot
  float m_Depth = 0.0f;
  // Belongs to the whole set, beside the colour each element has of its own. It starts as opaque
  // white.
  float m_Colour[4] = {1, 1, 1, 1};
  int m_Mode = 0;
  cl_SmartPointer<i_Texture> m_spTexture;
};

class cl_StandInLayer : public i_Layer2D {
  YARVO_DECLARE_CLASS()

 public:
  // Draws the layer's elements, the higher depth first, into an RGBA frame.
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  // Locking changes m_Lock, which is not mutable, so a method that takes the lock cannot be const.
  int GetObjectCount();

  bool AddObject(i_Object2D* element) override;
  bool RemoveObject(i_Object2D* element) override;
  i_ScreenTexture* CreateScreenTexture() override;
  i_ScreenElementTexture* CreateScreenElementTexture() override;
  void Reserved05() override {}

 private:
  // The loading screen's painter draws from its own thread.
  std::mutex m_Lock;
  // Held in the order of adding, which need not be the drawing order, since that goes by depth and
  // depths can change while an element is in the layer.
  std::vector<cl_SmartPointer<i_Object2D>> m_Elements;
};

// ---- the renderer ------------------------------------------------------------------------------

class cl_StandInRenderer : public i_Renderer3D {
  YARVO_DECLARE_CLASS()

 public:
  cl_StandInRenderer();
  // PresentVideo receives its renderer as a bare context pointer, which does nothing to keep the
  // renderer alive. The window layer must stop calling it before the members are gone.
  ~cl_StandInRenderer() override;
  // Composes the renderer's layers and the camera's into the 2D frame and records the frame.
  void ComposeFrame(cl_StandInCamera& camera);
  // A reference to the live frame, which the next ComposeFrame changes. Copy it to compare two
  // frames.
  std::vector<unsigned char> const& GetFrame() const { return m_Frame; }

  // Refuses the device's own values ("VertexShader", "PixelShader"); the rest are kept.
  bool ChangeProperty(kernel::cl_Property const& property) override;
  bool Init(int width, int height, int colourFormat, bool fullscreen, kernel::cl_String const& window,
            int reserved) override;
  // The renderer's own layer is kept apart from m_Layers, so it is there without AddLayer2D. The
  // caller gets a plain pointer and must hold the layer itself to keep it longer than the renderer
  // does.
  i_Layer2D* GetLayer2D() override { return m_spOwnLayer; }
  void GetScreenSize(unsigned& width, unsigned& height) override;
  void GetDisplayModes(std::vector<st_DisplayMode>& modes) override;
  void RestoreAfterVideo(int flags) override;
  void Reserved06() override {}
  i_World3D* CreateWorld(char const* name) override;
  i_Camera3D* CreateCamera() override;
  i_Layer2D* CreateLayer2D() override;
  bool AddLayer2D(i_Layer2D* layer) override;
  bool RemoveLayer2D(i_Layer2D* layer) override;
  void Reserved12() override {}
  void PrepareForVideo() override;
  i_Texture* LoadTexture(char const* fileName, int flags) override;
  i_Texture* CreateTexture(int width, int height, int format, void const* data,
                           int byteSize) override;
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void SetGlobalShaderValue(char const* name, int byteSize, void const* data) override;
  void Reserved18() override {}
  void Reserved19() override {}
  void GetGlobalShaderValue(char const* name, int byteSize, void* data) override;
  i_Texture* CaptureScreen() override;
  bool SaveScreenShot(char const* fileName) override;
  void Reserved23() override {}
  void SetCursorTexture(i_Texture* texture, int hotX, int hotY) override;
  // Only the flag changes; the cursor texture stays held while hidden and is there again when
  // shown.
  void ShowCursor(bool show) override { m_CursorShown = show; }
  // The movie picture handed over last, until RestoreAfterVideo; no pixels when there is none.
  testing::st_KeptVideo const& GetKeptVideo() const { return m_Video; }
  void Reserved26() override {}
  void Reserved27() override {}
  void Reserved28() override {}
  void Reserved29() override {}

 private:
  bool m_Initialised = false;
  int m_Width = 640, m_Height = 480, m_ColourFormat = 2;
  // Four bytes a pixel, so a frame of 640 x 480 takes 640 * 480 * 4 = 1,228,800 bytes.
  std::vector<unsigned char> m_Frame;  // RGBA rows from the top
  std::vector<cl_SmartPointer<i_Layer2D>> m_Layers;
  cl_SmartPointer<i_Layer2D> m_spOwnLayer;
  cl_SmartPointer<cl_RootRef> m_spTrees;
  // Values are plain bytes under their name, with no record of their type. A reader has to ask
  // with the type and size that were written.
  std::map<std::string, std::vector<unsigned char>> m_ShaderValues;
  // Holding the textures here keeps them loaded when their users let go. A cached texture is one
  // shared object, so writing to its pixels shows for everyone who uses that file.
  std::map<std::string, cl_SmartPointer<i_Texture>> m_TextureCache;
  cl_SmartPointer<i_Texture> m_spCursor;
  bool m_CursorShown = true;
  testing::st_KeptVideo m_Video;

  // The window layer's way to hand movie pictures to the device while it exists.
  static bool PresentVideo(platform::window::st_VideoFrame const& frame, void* context);
};

}  // namespace yarvo::platform::renderer
