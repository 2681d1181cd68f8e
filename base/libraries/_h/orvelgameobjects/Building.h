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

  // ---- what settlements ask (record, level, owner, sellers) ----
  // Takes the prototype from the integer property "Proto" (0: none).
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // The prototype: a row of "Buildings", 0 for none.
  int GetProto() const { return m_iProto; }
  // The prototype's record; null for a building without one.
  t_BuildingInfo const* GetInfo() const;
  // The record's class, type, level and sublevel; 0, 0, 1 and 0 without a record.
  int GetClass() const;
  int GetType() const;
  int GetLevel() const;
  int GetSubLevel() const;
  // For sale while its impact 296 is above 0.
  bool GetForSale() const;
  // Puts the building up for sale (impact 296 at 1.0 without time limit) or withdraws it.
  void SetForSale(bool forSale);
  // Not dead and for sale.
  bool IsBuyable() const;

  // ---- what dynasties ask (owner, workers, taxes) ----

  // ---- what markets ask (stands) ----

 private:
  // ---- what settlements ask (record, level, owner, sellers) ----
  int32_t m_iProto = 0;

  // ---- what dynasties ask (owner, workers, taxes) ----

  // ---- what markets ask (stands) ----
};

}  // namespace yarvo::orvelgameobjects
