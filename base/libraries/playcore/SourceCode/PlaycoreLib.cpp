#include "playcore/PlaycoreLib.h"

#include "kernel/Core.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/Physics.h"
#include "playcore/SimCommands.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_ColMesh, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_PhysicsScene, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_PhysicsUserData, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_PhysicsObject, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_Physics3DConverter, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_PhysicsManager, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(cl_PhysicsFactory, cl_Root, 0)

namespace {
// A second InitLib would fill the library's tables a second time.
bool g_Initialised = false;

// The alias names every peer registers in this order, so that an index on the wire names the
// same alias everywhere.
constexpr char const* kSystemAliasNames[] = {
    "LastButton", "TF0",   "TF1",          "TF2",         "_SELECTION_", "__TARGET",
    "dynasty",    "Proto", "CreditNumber", "_MEMBER_CNT", "PamphletIdx",
};
}  // namespace

bool InitLib(kernel::cl_Core& core) {
  if (g_Initialised) return true;
  kernel::cl_Core::SetInstance(core);
  // The wire index of every framework command, in the order all peers share; the game library
  // goes on from 6.
  for (st_ObjectCreateStruct const* cs :
       {&cl_SimCommand::m_cs, &cl_SimUserInputCommand::m_cs, &cl_SimCreateMeasureCommand::m_cs,
        &cl_SimCancelMeasureCommand::m_cs, &cl_SimMoveCommand::m_cs}) {
    cl_CommandDispatcher::RegisterNetClass(*cs);
  }
  // The name table is never emptied: a start after an ExitLib finds the names in place.
  if (cl_MessageAliasDataHolder::GetAliasCnt() == 1) {
    for (char const* name : kSystemAliasNames) cl_MessageAliasDataHolder::RegisterAlias(name);
  }
  g_Initialised = true;
  return true;
}

bool ExitLib() {
  // The next start registers the same classes from index 1 again.
  cl_CommandDispatcher::ResetNetClassTable();
  cl_CommandDispatcher::ResetWorldClasses();
  // The measure lookup reflects the database it was read from; the next start reads it anew.
  cl_MeasureSimObject::ClearMeasureLookup();
  lookup::measure::Clear();
  g_Initialised = false;
  return true;
}

}  // namespace yarvo::playcore
