// A measure held for a computer player or a script and started on an object on its behalf: the
// measure gets the dynasty it works for and the number of the plan run that caused it, and it
// never waits for a choice by the user.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/Measure.h"
#include "playcore/MeasureInitCallback.h"

namespace yarvo::playcore {
class cl_AliasDataHolder;
class cl_MeasureSimObject;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_AIMeasure : public playcore::cl_MeasureInitCallback {
  YARVO_DECLARE_CLASS()

 public:
  cl_AIMeasure();
  ~cl_AIMeasure() override;
  char const* NameOfClass() const override { return "cl_AIMeasure"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureInitCallback"; }

  // An AI-started measure takes what it is given: no panel, no selection.
  bool OnPanelRequest(char const* alias, char const* kind, char const* parameter) override;
  bool OnSelectionRequest(char const* alias, char const* kind, char const* filter) override;
  void OnInitFinished() override {}

  // Starts the held measure (from the database by identifier) on the object; the measure is
  // dropped afterwards. True when nothing is held.
  bool StartMeasure(playcore::cl_MeasureSimObject* object, kernel::cl_CoreNode* target,
                    int measureID, bool force, playcore::cl_AliasDataHolder* holder,
                    playcore::EN_MEASURE_DRIVER driver, char const* name);
  // The same by measure name; false for a name the database does not know.
  bool StartMeasureByName(playcore::cl_MeasureSimObject* object, kernel::cl_CoreNode* target,
                          char const* measureName, bool force, playcore::EN_MEASURE_DRIVER driver,
                          char const* name);
  // Gives the measure the alias "dynasty" (the holder's, else the object's own or served one)
  // and, when the holder has a plan number, "AIPlanUniqueNumber" and "AIPlanId". The dynasty's
  // identifier, or -1 without one.
  static int SetDynastyAlias(playcore::cl_Measure* measure, kernel::cl_CoreNode* object,
                             playcore::cl_AliasDataHolder* holder);

  playcore::cl_Measure* GetHeldMeasure() const { return m_spMeasure; }

 private:
  cl_SmartPointer<playcore::cl_Measure> m_spMeasure;
};

}  // namespace yarvo::orvelgameobjects
