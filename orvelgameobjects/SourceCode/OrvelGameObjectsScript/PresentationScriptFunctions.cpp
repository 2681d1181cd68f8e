// The functions through which measures and cutscenes animate characters and give feedback:
// body animations on layers, emotes, talk gestures and facial expressions (saved with the world,
// so changed only where every peer changes them alike), and sounds, music, particles and models
// (this peer's presentation, run anywhere; a peer without sound or display simply shows
// nothing). Sound, model and effect names are names inside the data folders: one that would
// leave them is refused.
#include <cstring>

#include "ScriptTables.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/Animation.h"
#include "playcore/Game.h"
#include "playcore/Measure.h"
#include "playcore/MusicGameModule.h"
#include "playcore/Position.h"
#include "playcore/ScriptHelpers.h"
#include "playcore/ScriptRunContext.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// ---- animations

// CPlayAnimation(alias Sim, string Name, [int Layer = 0], [float Speed = 1.0]): plays the
// animation once and gives its length in seconds; 0, playing nothing, while the sim walks or for
// a layer below 0. Waiting for it is the script's business.
void CPlayAnimation(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  char const* name = call.GetString(2);
  int const layer = call.GetInt(3, 0);
  bool const plays = *name && layer >= 0 && !sim->IsMoving();
  call.PushNumber(plays ? sim->PlayAnimation(name, layer, call.GetFloat(4, 1.0f)) : 0.0f);
}

// CChangeAnimation(alias Mover, string Name, [int Layer = 0]): its length in seconds.
void CChangeAnimation(cl_Call& call) {
  call.PushNumber(
      call.Get<cl_MovingSimObject>(1)->ChangeAnimation(call.GetString(2), call.GetInt(3, 0), 1.0f));
}

// CLoopAnimation(alias Mover, string Name, [int Layer = 0]): loops the animation (a number names
// it by its index: the waiting wrapper ends a loop with 0); the loop ends with the running
// measure.
void CLoopAnimation(cl_Call& call) {
  auto* mover = call.Get<cl_MovingSimObject>(1);
  int const layer = call.GetInt(3, 0);
  float const result = lua_type(call.GetState(), 2) == LUA_TNUMBER
                           ? mover->LoopAnimation(call.GetInt(2), layer, 1.0f)
                           : mover->LoopAnimation(call.GetString(2), layer, 1.0f);
  if (playcore::cl_Measure* measure = call.GetMeasure()) measure->AddToMeasureCleanUp(mover);
  call.PushNumber(result);
}

// GetAnimationLength(alias Mover, string Name, [int Layer = 0]).
void GetAnimationLength(cl_Call& call) {
  call.PushNumber(
      call.Get<cl_MovingSimObject>(1)->GetAnimationLength(call.GetString(2), call.GetInt(3, 0)));
}

// StopAnimation(alias Mover, [int Layer = 0]).
void StopAnimation(cl_Call& call) {
  call.PushBool(call.Get<cl_MovingSimObject>(1)->StopAnimation(call.GetInt(2, 0)));
}

// StopAllAnimations(alias Mover): 1 when the object stopped them, else 0.
void StopAllAnimations(cl_Call& call) {
  call.PushNumber(call.Get<cl_MovingSimObject>(1)->StopAllAnimations() ? 1 : 0);
}

// StartEmote(alias Sim, string Emote, [float Duration = -1]). Pushes nothing.
void StartEmote(cl_Call& call) {
  call.Get<cl_Sim>(1)->StartEmote(kernel::cl_String(call.GetString(2)), call.GetFloat(3, -1.0f));
}

// The fade an emote ends with.
constexpr float kEmoteFadeOut = 0.2f;

// StopEmote(alias Sim). Pushes nothing.
void StopEmote(cl_Call& call) { call.Get<cl_Sim>(1)->StopEmote(kEmoteFadeOut); }

// Talk(alias Sim, alias Sim Partner, [bool Flag = false]): the talk's whole-number result.
void Talk(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->Talk(call.Get<cl_Sim>(2), call.GetBool(3, false)));
}

// The facial-expression rows list every argument as mandatory but go on with a default for a
// missing one, after the usual report.
float MandatoryNumber(cl_Call& call, int index, float def) {
  if (call.Has(index) && lua_isnumber(call.GetState(), index)) return call.GetFloat(index, def);
  call.Report("wrong parameter %d - 'number' expected.", index);
  return def;
}
char const* MandatoryString(cl_Call& call, int index, char const* def) {
  if (call.Has(index) && lua_isstring(call.GetState(), index)) return call.GetString(index, def);
  call.Report("wrong parameter %d - 'string' expected.", index);
  return def;
}

// The channel of a missing channel argument.
constexpr int kDefaultChannel = 1;

// FadeInFE and PlayFE(alias Sim, string Name, number Weight, number FadeLength, number Channel),
// fading in or rising, holding and falling.
template <en_Expression_Fade kFade>
void ShowExpression(cl_Call& call) {
  char const* name = MandatoryString(call, 2, "default");
  float const weight = MandatoryNumber(call, 3, 0.0f);
  float const fade = MandatoryNumber(call, 4, 0.0f);
  auto const channel = static_cast<int>(MandatoryNumber(call, 5, kDefaultChannel));
  if (cl_CharacterModel* model = call.Get<cl_Sim>(1)->GetCharModel())
    model->SetFacialExpression(name, weight, kFade, fade, channel);
}

// FadeOutFE(alias Sim, string Name, number FadeLength, number Channel).
void FadeOutFE(cl_Call& call) {
  char const* name = MandatoryString(call, 2, "default");
  float const fade = MandatoryNumber(call, 3, 0.0f);
  auto const channel = static_cast<int>(MandatoryNumber(call, 4, kDefaultChannel));
  if (cl_CharacterModel* model = call.Get<cl_Sim>(1)->GetCharModel())
    model->SetFacialExpression(name, 0.0f, EN_EXPRESSION_FADE_OUT, fade, channel);
}

// The basic facial expression the character model returns to, kept as properties of the sim.
void SetBasicExpression(cl_Sim& sim, char const* name, float weight, float fade) {
  sim.SetValueString("BasicFE_Name", name);
  sim.SetValueFloat("BasicFE_Weight", weight);
  sim.SetValueFloat("BasicFE_FadeLength", fade);
}

// FadeOutAllFE(alias Sim, number Channel): channel 0 also forgets the basic expression, with or
// without a character model.
void FadeOutAllFE(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  auto const channel = static_cast<int>(MandatoryNumber(call, 2, kDefaultChannel));
  if (cl_CharacterModel* model = sim->GetCharModel())
    model->FadeOutAllFacialExpressions(1.0f, channel);
  if (channel == 0) SetBasicExpression(*sim, "", 0.0f, 1.0f);
}

// BaseFE(alias Sim, string Name, number Weight, number FadeLength).
void BaseFE(cl_Call& call) {
  char const* name = MandatoryString(call, 2, "");
  float const weight = MandatoryNumber(call, 3, 1.0f);
  float const fade = MandatoryNumber(call, 4, 0.3f);
  SetBasicExpression(*call.Get<cl_Sim>(1), name, weight, fade);
}

// ---- sounds

// A sound, model or effect name the script gives stays inside the data folders; an empty one
// names nothing and is passed on as it is.
bool Confined(cl_Call& call, char const* name) {
  if (!*name || kernel::IsConfinedPath(name)) return true;
  call.Report("%s would leave the data folders", name);
  return false;
}

drawcore::i_SoundEngine* Sounds() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
              : nullptr;
}

// The group of the scripts' one-shot sounds.
constexpr char kScriptSoundGroup[] = "c3";

// PlaySound([string Sound], [float Volume = 1.0], [int Value = 1], [string Group = "c3"]): a
// missing sound is reported and plays the empty name. True.
void PlaySound(cl_Call& call) {
  char const* sound = MandatoryString(call, 1, "");
  if (!Confined(call, sound)) return call.PushFailure();
  if (drawcore::i_SoundEngine* sounds = Sounds())
    sounds->DoSingleShotSample(sound, call.GetFloat(2, 1.0f),
                               static_cast<unsigned>(call.GetInt(3, 1)),
                               call.GetString(4, kScriptSoundGroup));
  call.PushBool(true);
}

// PlaySoundVariation(string Sound, [float Volume = 1.0]): one of the sound's variants. True.
void PlaySoundVariation(cl_Call& call) {
  char const* sound = call.GetString(1);
  if (!Confined(call, sound)) return call.PushFailure();
  if (drawcore::i_SoundEngine* sounds = Sounds())
    sounds->DoSingleShotSampleVariation(sound, call.GetFloat(2, 1.0f), 1, kScriptSoundGroup);
  call.PushBool(true);
}

// PlaySound3D, PlaySound3DVariation and Attach3DSound(alias Object, string Sound, [float Volume
// = 1.0]): the sound at the object; an attached sound replaces the one attached before.
template <void (cl_OrvelObject::*Play)(char const*, float)>
void PlayAt(cl_Call& call) {
  char const* sound = call.GetString(2);
  if (!Confined(call, sound)) return call.PushFailure();
  (call.Get<cl_OrvelObject>(1)->*Play)(sound, call.GetFloat(3, 1.0f));
  call.PushBool(true);
}

void Attach3DSound(cl_Call& call) {
  char const* sound = call.GetString(2);
  if (!Confined(call, sound)) return call.PushFailure();
  auto* object = call.Get<cl_OrvelObject>(1);
  object->Detach3DSound();
  object->Attach3DSound(sound, call.GetFloat(3, 1.0f));
  call.PushBool(true);
}

// Detach3DSound(alias Object).
void Detach3DSound(cl_Call& call) { call.PushBool(call.Get<cl_OrvelObject>(1)->Detach3DSound()); }

// StartHighPriorMusic([number MusicType = -1]): only for the local player's objects (false for
// another dynasty's); a type from 0 on becomes the music at once, with high priority. Pushes
// nothing then.
void StartHighPriorMusic(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world) return call.PushBool(false);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(call.GetContextObject());
      object && object->GetDynasty() != world->GetLocalPlayerDynasty())
    return call.PushBool(false);
  int const type = static_cast<int>(call.GetNumber(1, -1.0));
  if (type < 0) return;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
           : nullptr;
  if (auto* music = game ? yarvo::DynamicCast<playcore::cl_MusicGameModule>(
                               game->GetModuleByName("MusicCtrl"))
                         : nullptr)
    music->ChangeMusic(type, true);
}

// The scene of a place: its room's when the area is a room, else the terrain's.
drawcore::i_Scene3D* PresentationScriptFunctionsSceneOf(cl_RootRef* area) {
  if (auto* room = yarvo::DynamicCast<cl_Room>(area)) return room->GetScene();
  if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(area)) return terrain->GetScene();
  return nullptr;
}

// The scene the main camera shows; null without a display.
drawcore::i_Scene3D* ViewedScene() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* camera =
      core ? yarvo::DynamicCast<drawcore::i_Object3D>(core->FindNode("\\Renderer\\MainCam", false))
           : nullptr;
  return camera ? camera->GetScene() : nullptr;
}

// StartSingleShotParticle(string Effect, alias Position, [float Scale = 1.0], [float Duration =
// 10.0]): the effect once at the position, only when the player looks at that scene.
void StartSingleShotParticle(cl_Call& call) {
  char const* effect = call.GetString(1);
  cl_OrvelWorld* world = call.GetWorld();
  if (!world || !Confined(call, effect)) return call.PushFailure();
  auto* position = call.Get<playcore::cl_Position>(2);
  drawcore::i_Scene3D* scene =
      PresentationScriptFunctionsSceneOf(world->GetObjectByID(position->GetMoveAreaID()));
  if (!scene || scene != ViewedScene()) return call.PushBool(false);
  call.PushBool(scene->StartParticle(effect, position->GetPosition(), call.GetFloat(3, 1.0f),
                                     call.GetFloat(4, 10.0f), 1, true) != nullptr);
}

// ShowBoundingBox(alias Object, bool Show). True.
void ShowBoundingBox(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->ShowBoundingBox(call.GetBool(2));
  call.PushBool(true);
}

// AttachModel(alias Object, alias Model): the model hangs at the object's own model.
void AttachModel(cl_Call& call) {
  drawcore::i_Object3D* own = call.Get<cl_OrvelObject>(1)->GetModel();
  if (!own) return call.PushBool(false);
  call.PushBool(call.Get<drawcore::i_Object3D>(2)->AttachTo(own, 0, nullptr));
}

// ---- the script's animation object

// The run context's animation, made on first use as a world object that shares the context's
// alias holder, and pointed at the scene where the context object stands. Null without a run
// context or a world.
playcore::cl_Animation* ScriptAnimation(cl_Call& call) {
  playcore::cl_ScriptRunContext* context = playcore::GetScriptRunContext();
  if (!context) return nullptr;
  playcore::cl_Animation* animation = context->GetGfx();
  if (!animation) {
    cl_OrvelWorld* world = call.GetWorld();
    animation = world ? yarvo::DynamicCast<playcore::cl_Animation>(
                            world->CreateNewObject("cl_Animation", nullptr))
                      : nullptr;
    if (!animation) return nullptr;
    animation->SetDataHolder(context->GetDataHolder());
    context->SetGfx(animation);
  }
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(call.GetContextObject())) {
    playcore::cl_SimObject* area = object->GetMoveArea();
    drawcore::i_Scene3D* scene =
        yarvo::DynamicCast<cl_Room>(area) ? PresentationScriptFunctionsSceneOf(area) : nullptr;
    if (!scene) {
      cl_OrvelWorld* world = call.GetWorld();
      scene = world ? PresentationScriptFunctionsSceneOf(world->GetTerrain()) : nullptr;
    }
    animation->SetNextAnimationScene(scene);
  }
  return animation;
}

// GfxAttachObject(string ObjectAlias, string ModelFile): the model in the animation's scene under
// the alias; the animation logs a model it cannot make.
void GfxAttachObject(cl_Call& call) {
  char const* file = call.GetString(2);
  if (!Confined(call, file)) return call.PushFailure();
  playcore::cl_Animation* animation = ScriptAnimation(call);
  call.PushBool(animation && animation->AttachObject(call.GetString(1), file));
}

// GfxDetachObject(alias Node).
void GfxDetachObject(cl_Call& call) {
  playcore::cl_Animation* animation = ScriptAnimation(call);
  call.PushBool(animation && animation->DetachObject(call.Get<kernel::cl_CoreNode>(1)));
}

// GfxStartParticle(string ObjectAlias, string EffectFile, alias Position, float Duration).
void GfxStartParticle(cl_Call& call) {
  char const* file = call.GetString(2);
  if (!Confined(call, file)) return call.PushFailure();
  playcore::cl_Animation* animation = ScriptAnimation(call);
  call.PushBool(animation &&
                animation->StartParticle(call.GetString(1), file,
                                         call.Get<playcore::cl_Position>(3), call.GetFloat(4)));
}

st_AliasRole const kModel{"model", &NarrowTo<drawcore::i_Object3D>};

constexpr st_Function kPresentationScriptFunctionsFunctions[] = {
    // animations, emotes and facial expressions
    {"CPlayAnimation",
     EN_RUN_WORLD,
     {Alias(kSim), kString, kOptInt, kOptFloat},
     // 0 rather than nothing: the waiting wrappers sleep for and compare what they get.
     {Number(0)},
     CPlayAnimation},
    {"CChangeAnimation", EN_RUN_WORLD, {Alias(kMover), kString, kOptInt}, {}, CChangeAnimation},
    {"CLoopAnimation",
     EN_RUN_WORLD,
     {Alias(kMover), kString, kOptInt},
     {Number(0)},
     CLoopAnimation},
    {"GetAnimationLength",
     EN_RUN_READER,
     {Alias(kMover), kString, kOptInt},
     {Number(0)},
     GetAnimationLength},
    {"StopAnimation", EN_RUN_WORLD, {Alias(kMover), kOptInt}, {kFalse}, StopAnimation},
    {"StopAllAnimations", EN_RUN_WORLD, {Alias(kMover)}, {}, StopAllAnimations},
    {"StartEmote", EN_RUN_WORLD, {Alias(kSim), kString, kOptFloat}, {}, StartEmote},
    {"StopEmote", EN_RUN_WORLD, {Alias(kSim)}, {}, StopEmote},
    {"Talk", EN_RUN_WORLD, {Alias(kSim), Alias(kSim), kOptBool}, {Number(0)}, Talk},
    {"FadeInFE",
     EN_RUN_WORLD,
     {Alias(kSim), kOptString, kOptNumber, kOptNumber, kOptNumber},
     {},
     ShowExpression<EN_EXPRESSION_FADE_TO>},
    {"PlayFE",
     EN_RUN_WORLD,
     {Alias(kSim), kOptString, kOptNumber, kOptNumber, kOptNumber},
     {},
     ShowExpression<EN_EXPRESSION_FADE_RISE_HOLD_FALL>},
    {"FadeOutFE", EN_RUN_WORLD, {Alias(kSim), kOptString, kOptNumber, kOptNumber}, {}, FadeOutFE},
    {"FadeOutAllFE", EN_RUN_WORLD, {Alias(kSim), kOptNumber}, {}, FadeOutAllFE},
    {"BaseFE", EN_RUN_WORLD, {Alias(kSim), kOptString, kOptNumber, kOptNumber}, {}, BaseFE},
    // sounds, music, particles and models
    {"PlaySound", EN_RUN_LOCAL, {kOptString, kOptFloat, kOptInt, kOptString}, {kFalse}, PlaySound},
    {"PlaySoundVariation", EN_RUN_LOCAL, {kString, kOptFloat}, {kFalse}, PlaySoundVariation},
    {"PlaySound3D",
     EN_RUN_LOCAL,
     {Alias(kObject), kString, kOptFloat},
     {kFalse},
     PlayAt<&cl_OrvelObject::Say>},
    {"PlaySound3DVariation",
     EN_RUN_LOCAL,
     {Alias(kObject), kString, kOptFloat},
     {kFalse},
     PlayAt<&cl_OrvelObject::SayVariation>},
    {"Attach3DSound", EN_RUN_LOCAL, {Alias(kObject), kString, kOptFloat}, {kFalse}, Attach3DSound},
    {"Detach3DSound", EN_RUN_LOCAL, {Alias(kObject)}, {kFalse}, Detach3DSound},
    {"StartHighPriorMusic", EN_RUN_LOCAL, {kOptNumber}, {kFalse}, StartHighPriorMusic},
    {"StartSingleShotParticle",
     EN_RUN_LOCAL,
     {kString, Alias(kPosition), kOptFloat, kOptFloat},
     {kFalse},
     StartSingleShotParticle},
    {"ShowBoundingBox", EN_RUN_LOCAL, {Alias(kObject), kBool}, {kFalse}, ShowBoundingBox},
    {"AttachModel", EN_RUN_LOCAL, {Alias(kObject), Alias(kModel)}, {kFalse}, AttachModel},
    {"GfxAttachObject", EN_RUN_LOCAL, {kString, kString}, {kFalse}, GfxAttachObject},
    {"GfxDetachObject", EN_RUN_LOCAL, {Alias(kNode)}, {kFalse}, GfxDetachObject},
    {"GfxStartParticle",
     EN_RUN_LOCAL,
     {kString, kString, Alias(kPosition), kFloat},
     {kFalse},
     GfxStartParticle},
};

}  // namespace

std::span<st_Function const> GetPresentationFunctions() {
  return kPresentationScriptFunctionsFunctions;
}

}  // namespace yarvo::orvelgameobjects::script
