// The interface through which the side that asked for a measure (the HUD, a computer player)
// follows the measure's initialisation. It travels with the create-measure command in savegames;
// only its subclasses are made.
#pragma once

#include "kernel/Serializeable.h"

namespace yarvo::playcore {

class cl_MeasureInitCallback : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_MeasureInitCallback() = default;
  char const* NameOfClass() const override { return "cl_MeasureInitCallback"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // The measure asks the user to choose through a panel, or to select in the world.
  virtual bool OnPanelRequest(char const* alias, char const* kind, char const* parameter) = 0;
  virtual bool OnSelectionRequest(char const* alias, char const* kind, char const* filter) = 0;
  virtual void OnInitFinished() = 0;

 private:
  cl_MeasureInitCallback(cl_MeasureInitCallback const&) = delete;
  cl_MeasureInitCallback& operator=(cl_MeasureInitCallback const&) = delete;
};

}  // namespace yarvo::playcore
