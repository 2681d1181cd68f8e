-- A new ship's hull, guns and crew: run once on the ship when it is set up by its type. The
-- ship reads "ShipHitpointBase" for its hit points right after this.
function Init()
  SetProperty("", "ShipHitpointBase", 400)
  SetProperty("", "ShipCannonCntBase", 8)
  SetProperty("", "ShipMenCnt", 0)
  SetProperty("", "DamageState", 0)
end
