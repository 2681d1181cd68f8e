/*
 * Starts one measure for the AI and answers true to the panel and selection requests it gets. The
 * constructor prepares an empty measure; StartMeasure fills it from the database, has
 * SetDynastyAlias attach the dynasty and plan data, and hands it to the object that is to run it.
 * StartMeasureByName turns a name into an id and then takes the same path. An instance serves one
 * start only, because the held measure is given up at the first attempt.
 */
#include "orvelgameobjects/AIMeasure.h"

#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureSimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AIMeasure, playcore::cl_MeasureInitCallback, 0)

namespace {

constexpr char kAIMeasureDynastyAlias[] = "dynasty";
constexpr char kAIMeasurePlanNumber[] = "AIPlanUniqueNumber";
constexpr char kPlanId[] = "AIPlanId";

}  // namespace

cl_AIMeasure::cl_AIMeasure() : m_spMeasure(new playcore::cl_Measure()) {}

cl_AIMeasure::~cl_AIMeasure() = default;

bool cl_AIMeasure::OnPanelRequest(char const* /*alias*/, char const* /*kind*/,
                                  char const* /*parameter*/) {
  return true;
}

bool cl_AIMeasure::OnSelectionRequest(char const* /*alias*/, char const* /*kind*/,
                                      char const* /*filter*/) {
  return true;
}

// Returns the dynasty's id, or -1 without one, which StartMeasure passes on with the measure. A
// given holder decides alone: if its alias yields no dynasty, the object's own is not tried.
int cl_AIMeasure::SetDynastyAlias(playcore::cl_Measure* measure, kernel::cl_CoreNode* object,
                                  playcore::cl_AliasDataHolder* holder) {
  cl_Dynasty* dynasty = nullptr;
  if (holder) {
    dynasty = AsDynasty(static_cast<cl_Root*>(holder->GetAlias(kAIMeasureDynastyAlias)));
  } else if (auto* owner = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(object))) {
    dynasty = owner->GetDynasty();
    if (!dynasty) dynasty = owner->GetServantDynasty();
  }
  if (measure) {
    measure->AddAlias(kAIMeasureDynastyAlias, DynastyObject(dynasty));
    // The plan id is copied only together with the plan number. The holder gives both as floats,
    // and the casts cut them to int.
    if (holder && holder->HasData(kAIMeasurePlanNumber)) {
      measure->SetValueInt(kAIMeasurePlanNumber,
                           static_cast<int>(holder->GetDataFloat(kAIMeasurePlanNumber)));
      float id = -1.0f;
      holder->GetDataFloat(kPlanId, id);
      measure->SetValueInt(kPlanId, static_cast<int>(id));
    }
  }
  return dynasty ? DynastyObject(dynasty)->GetID() : -1;
}

bool cl_AIMeasure::StartMeasure(playcore::cl_MeasureSimObject* object, kernel::cl_CoreNode* target,
                                int measureID, bool force, playcore::cl_AliasDataHolder* holder,
                                playcore::EN_MEASURE_DRIVER driver, char const* name) {
  // A second call ends here with true, so true does not prove that a measure was started.
  if (!m_spMeasure) return true;
  // Dropped whatever comes of it: a callback starts its measure once.
  cl_SmartPointer<playcore::cl_Measure> const measure = m_spMeasure;
  m_spMeasure = nullptr;
  if (!measure->InitByDatabaseID(measureID)) return false;
  if (!object) return false;
  int const dynasty = SetDynastyAlias(measure, object, holder);
  return object->StartMeasure(*measure, target, dynasty, driver, name, force);
}

bool cl_AIMeasure::StartMeasureByName(playcore::cl_MeasureSimObject* object,
                                      kernel::cl_CoreNode* target, char const* measureName,
                                      bool force, playcore::EN_MEASURE_DRIVER driver,
                                      char const* name) {
  int const id = measureName ? playcore::lookup::measure::Name2ID(measureName) : -1;
  // Returns before StartMeasure, so a null or unknown name does not use up the held measure.
  if (id < 0) return false;
  // Without a holder, SetDynastyAlias takes the dynasty from the object.
  return StartMeasure(object, target, id, force, nullptr, driver, name);
}

}  // namespace yarvo::orvelgameobjects
