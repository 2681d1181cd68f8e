// The support functions the game's script functions share: the world of a call, the variant
// list read from the stack, list nodes, offices, the name readers and the game camera, and the
// one shared argument list that the message and cutscene functions read. They read arguments
// with the framework's readers and their texts (reported, never a Lua error).
#pragma once

#include <vector>

#include "services/Maths.h"
#include "services/Variant.h"

struct lua_State;

namespace yarvo::kernel {
class cl_CoreNode;
}

namespace yarvo::orvelgameobjects {

class cl_Office;
class cl_OrvelCameraCtrl;
class cl_OrvelWorld;

// Index not 0: argument Index as a mandatory alias; 0: the context object. Its world when it is
// a game object with one (or the world itself), else the core node "\World"; null when neither.
cl_OrvelWorld* GetWorld(lua_State* L, int Index);

// Empties Out, then appends every stack value from First to the top: a number, or a string that
// reads as one, as an integer (truncated toward zero); another string as a string; nil,
// booleans, tables and functions are skipped. True.
bool ParseArgVector(lua_State* L, int First, std::vector<services::cl_Variant>& Out);

// Appends Object to List's links; nothing when either is null or, with Unique, when it is
// already linked.
void AddToList(kernel::cl_CoreNode* List, kernel::cl_CoreNode* Object, bool Unique);

// Argument Index as a mandatory alias: an office as it is, a sim's office, else null.
cl_Office* GetOffice(lua_State* L, int Index);

// Name readers: a number (or numeric string) is the identifier; else a mandatory string looked
// up. Unknown names are reported ("invalid measure found (%s)." and the like) and give -1;
// upgrades give the lookup's own answer unreported.
int GetParamMeasure(lua_State* L, int Index);
int GetParamSkill(lua_State* L, int Index);
int GetParamImpact(lua_State* L, int Index);
int GetParamUpgrade(lua_State* L, int Index);

// The game camera: the module "CameraCtrl" of the game at "\application\game"; null without.
cl_OrvelCameraCtrl* GetCameraCtrl();

namespace script {

class cl_Call;

// The list alias that argument `nameIndex` names, made in the running script's alias holder when
// it does not exist yet; null without a holder or an accepted name (cl_Call::GetAliasName).
kernel::cl_CoreNode* ObtainList(cl_Call& call, int nameIndex);

// Hands a new position at `where` with the area number `area` back under the name argument
// `nameIndex` gives: the script's alias holder owns it from then on. Pushes whether it was.
bool HandBackPosition(cl_Call& call, int nameIndex, services::cl_Vector3 const& where, int area);

}  // namespace script

// The shared argument list: filled by SetArg (through GetVariableParameters), read by the
// message and cutscene functions; kept for the life of the library.
std::vector<services::cl_Variant>& GetSharedArguments();

}  // namespace yarvo::orvelgameobjects
