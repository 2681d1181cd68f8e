// cl_Measure: the road through the states. Filled in once the measure-running object lands.
#include "playcore/Measure.h"

#include "shellkit/LuaScript.h"

namespace yarvo::playcore {

bool cl_Measure::Start(cl_MeasureSimObject&, kernel::cl_CoreNode*, EN_MEASURE_DRIVER, char const*) { return false; }
bool cl_Measure::Restart(cl_MeasureSimObject&, EN_MEASURE_DRIVER, char const*) { return false; }
cl_MeasureSimObject* cl_Measure::GetOwner() const { return nullptr; }
bool cl_Measure::Stop() { return true; }
bool cl_Measure::CleanUp() { return true; }
bool cl_Measure::ProcessSimEvent(i_SimEvent*) { return true; }
bool cl_Measure::CreateDestination(kernel::cl_CoreNode*, bool&) { return false; }
void cl_Measure::NotifyScriptFinished(shellkit::cl_LuaScript*, cl_MeasureSimObject&) {}
shellkit::cl_LuaScript* cl_Measure::StartScript(kernel::cl_String const&, cl_MeasureSimObject&, bool, char const*) {
  return nullptr;
}
void cl_Measure::NotifyObjectDead(cl_MeasureSimObject&) {}
void cl_Measure::SignalMessage(char const*, cl_MeasureSimObject*) {}
void cl_Measure::FinishInit(cl_MeasureSimObject&) {}
bool cl_Measure::CollectObjects(kernel::cl_SerializeStream& stream) { return cl_SimObject::CollectObjects(stream); }
bool cl_Measure::Save(kernel::cl_SerializeStream& stream) { return cl_SimObject::Save(stream); }
bool cl_Measure::Load(kernel::cl_SerializeStream& stream) { return cl_SimObject::Load(stream); }
bool cl_Measure::LinkObjects(kernel::cl_SerializeStream& stream) { return cl_SimObject::LinkObjects(stream); }
bool cl_Measure::PostLoadObjects(kernel::cl_SerializeStream& stream) { return cl_SimObject::PostLoadObjects(stream); }

}  // namespace yarvo::playcore
