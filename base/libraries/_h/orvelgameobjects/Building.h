// A building: a house, workshop, shop or public building of a town, with its owner and workers.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

struct t_BuildingInfo;

class cl_Building : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Building();
  ~cl_Building() override;
  char const* NameOfClass() const override { return "cl_Building"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // Takes the prototype from the integer property "Proto", as the building's creation passes it.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;

  // ---- what settlements ask (record, level, owner, sellers) ----
  // The prototype: the row of "Buildings" the building was made of; -1 for none.
  int GetProto() const { return m_iProto; }
  // The prototype's record; null for a building without one.
  t_BuildingInfo const* GetBuildingInfo() const;
  // The record's building class and type; 0 without a record.
  int GetClass() const;
  int GetType() const;

  // ---- what dynasties ask (owner, workers, taxes) ----

  // ---- what markets ask (stands) ----

 private:
  // ---- what settlements ask (record, level, owner, sellers) ----
  int32_t m_iProto = -1;
};

}  // namespace yarvo::orvelgameobjects
