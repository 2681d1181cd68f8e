// The graphics functions of the binding "playcore": simple animations of scene objects, carried
// out by the animation object of the script's run context, made by the world on first use.
#include "PlaycoreScript.h"
#include "kernel/CoreNode.h"
#include "playcore/Animation.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::playcore::script {

using kernel::cl_CoreNode;

namespace {

// The run context's animation; when it has none and `make` is set, a new "cl_Animation" of the
// world that shares the context's alias holder. Null without a run context or world.
cl_Animation* Animation(bool make) {
  cl_ScriptRunContext* context = GetScriptRunContext();
  if (!context) return nullptr;
  // An existing animation is returned before `make` is looked at, so a call that passes false
  // still reaches one that an earlier call made.
  if (cl_Animation* animation = context->GetGfx()) return animation;
  // With `make` false the world stays null and the function ends in null. GfxStopParticle and
  // GfxDetachAllObjects rely on this: with no animation there is nothing to stop or detach, so
  // they create none.
  cl_SimWorld* world = make ? GetContextWorld() : nullptr;
  auto* animation =
      world ? DynamicCast<cl_Animation>(world->CreateNewObject("cl_Animation", nullptr)) : nullptr;
  if (!animation) return nullptr;
  // The holder is set before the context gets the animation, so one made here is never handed out
  // by GetGfx without it.
  animation->SetDataHolder(context->GetDataHolder());
  // Storing it lets the next call return at the GetGfx test. Otherwise each call would make a new
  // animation, and GfxIsMoving would ask a different one from the one that got the motion.
  context->SetGfx(animation);
  return animation;
}

// Null has two causes: GetParamAlias found no object, which it reports as a script error, or the
// object is not a cl_CoreNode, which is not reported here. Callers must test the result before
// use.
cl_CoreNode* Node(lua_State* state, unsigned int index) {
  return DynamicCast<cl_CoreNode>(GetParamAlias(state, index, nullptr, true));
}

// A missing or unreadable argument is reported as a script error and then counts as 0; the calling
// function still goes on with that value.
float Number(lua_State* state, unsigned int index) {
  return GetParamFloat(state, index, 0.0f, true);
}
// Fractions are cut toward zero without an error: 2.9 gives 2 and -2.9 gives -2.
int Whole(lua_State* state, unsigned int index) { return GetParamInt(state, index, 0, true); }

int GfxStopParticle(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  cl_Animation* animation = Animation(false);
  // The test of `animation` guards the call and also gives the script false when no animation
  // exists yet.
  return PushBool(state, animation && animation->StopParticle(name));
}

int GfxAttachObjectByID(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  int const id = Whole(state, 2);
  // No scene object is among the arguments, so nothing is checked before the animation is made,
  // unlike in the functions that start with Node.
  cl_Animation* animation = Animation(true);
  return PushBool(state, animation && animation->AttachObjectByID(name, id));
}

int GfxSetPosition(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  // The remaining arguments are read even when the node is null, so one faulty call reports each
  // of its wrong arguments.
  float const x = Number(state, 2), y = Number(state, 3), z = Number(state, 4);
  bool const absolute = GetParamBool(state, 5, true, true);
  // Optional, and strict about type: left out, it is true without an error, and so is any value
  // that is not a boolean. A script that passes 0 here gets true; only `false` turns it off.
  bool const worldAxes = GetParamBool(state, 6, true, false);
  // A null node skips Animation(true), so a call with a wrong alias does not create an animation
  // as a side effect.
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && animation->SetPosition(node, x, y, z, absolute, worldAxes));
}

// The functions of an object and a destination object.
template <bool (cl_Animation::*Operation)(cl_CoreNode*, cl_CoreNode*)>
int ToDestination(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  cl_CoreNode* destination = Node(state, 2);
  // Both objects are needed. The condition groups as (node && destination), so one missing object
  // is enough to skip the animation and return false.
  cl_Animation* animation = node && destination ? Animation(true) : nullptr;
  // The operation is a template argument, not a runtime value, so each instance is a plain
  // function whose address fits in the constant table below.
  return PushBool(state, animation && (animation->*Operation)(node, destination));
}

// The motions to a destination object over a time.
template <bool (cl_Animation::*Operation)(cl_CoreNode*, cl_CoreNode*, float)>
int ToDestinationIn(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  cl_CoreNode* destination = Node(state, 2);
  float const time = Number(state, 3);
  // The time has been read by now, so its error is reported even if one of the objects is missing.
  cl_Animation* animation = node && destination ? Animation(true) : nullptr;
  return PushBool(state, animation && (animation->*Operation)(node, destination, time));
}

int GfxDropToFloor(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && animation->DropToFloor(node));
}

int GfxSetRotation(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  float const x = Number(state, 2), y = Number(state, 3), z = Number(state, 4);
  bool const absolute = GetParamBool(state, 5, true, true);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && animation->SetRotation(node, x, y, z, absolute));
}

// Move and Rotate: a direction or axis, a speed and a world-axes flag.
template <bool (cl_Animation::*Operation)(cl_CoreNode*, float, float, float, float, bool),
          bool kWorldAxes>
int Along(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  float const x = Number(state, 2), y = Number(state, 3), z = Number(state, 4),
              speed = Number(state, 5);
  // kWorldAxes is only the default for a missing sixth argument: GfxMoveNoWait then uses true and
  // GfxRotateNoWait false. A boolean from the script overrides either.
  bool const worldAxes = GetParamBool(state, 6, kWorldAxes, false);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && (animation->*Operation)(node, x, y, z, speed, worldAxes));
}

// MoveToPosition and RotateToAngle: whole coordinates or angles, a duration and an absolute flag.
template <bool (cl_Animation::*Operation)(cl_CoreNode*, int, int, int, float, bool), bool kAbsolute,
          bool kMandatory>
int ToWhole(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  // Fractions are lost here: a script that passes 1.5, 2.0, -0.5 gets 1, 2, 0. The duration below
  // keeps its fraction.
  int const x = Whole(state, 2), y = Whole(state, 3), z = Whole(state, 4);
  float const time = Number(state, 5);
  // The two instances treat a missing sixth argument differently: GfxMoveToPositionNoWait silently
  // takes true, while GfxRotateToAngleNoWait reports an error and goes on with false.
  bool const absolute = GetParamBool(state, 6, kAbsolute, kMandatory);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && (animation->*Operation)(node, x, y, z, time, absolute));
}

int GfxGetHeight(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  // The script also gets 0 when there is no node or animation, so it cannot tell that case from a
  // real height of 0.
  return PushNumber(state, animation ? animation->GetHeight(node) : 0);
}

int GfxDetachAllObjects(lua_State* state) {
  cl_Animation* animation = Animation(false);
  return PushBool(state, animation && animation->DetachAllObjects());
}

int GfxScale(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  float const factor = Number(state, 2);
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && animation->Scale(node, factor));
}

int GfxIsMoving(lua_State* state) {
  cl_CoreNode* node = Node(state, 1);
  // Even this query makes the animation on first use, since it passes true.
  cl_Animation* animation = node ? Animation(true) : nullptr;
  return PushBool(state, animation && animation->IsMoving(node));
}

// The entries must keep their addresses as long as Lua can call them: RegisterScriptFunctions
// stores a pointer to each entry, not a copy. The names are the globals that scripts call, so
// renaming one breaks the scripts that use it.
constexpr st_ScriptFunction kGfxFunctions[] = {
    {"GfxStopParticle", GfxStopParticle},
    {"GfxAttachObjectByID", GfxAttachObjectByID},
    {"GfxSetPosition", GfxSetPosition},
    {"GfxSetPositionTo", ToDestination<&cl_Animation::SetPositionTo>},
    {"GfxDropToFloor", GfxDropToFloor},
    {"GfxSetRotation", GfxSetRotation},
    {"GfxSetRotationTo", ToDestination<&cl_Animation::SetRotationTo>},
    {"GfxMoveNoWait", Along<&cl_Animation::Move, true>},
    {"GfxMoveToPositionNoWait", ToWhole<&cl_Animation::MoveToPosition, true, false>},
    {"GfxMoveToNoWait", ToDestinationIn<&cl_Animation::MoveTo>},
    {"GfxRotateNoWait", Along<&cl_Animation::Rotate, false>},
    {"GfxRotateToAngleNoWait", ToWhole<&cl_Animation::RotateToAngle, false, true>},
    {"GfxRotateToNoWait", ToDestinationIn<&cl_Animation::RotateTo>},
    {"GfxGetHeight", GfxGetHeight},
    {"GfxDetachAllObjects", GfxDetachAllObjects},
    {"GfxScale", GfxScale},
    {"GfxIsMoving", GfxIsMoving},
};

}  // namespace

// The span only views the static table, so it stays valid for the whole run and nobody has to free
// it.
std::span<st_ScriptFunction const> GetGfxFunctions() { return kGfxFunctions; }

}  // namespace yarvo::playcore::script
