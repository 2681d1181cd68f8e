-- A treatment: the patient ("Destination", else the owner itself) gets a quarter of its health
-- back after a while of care, and the one who treats learns from it.
function Run()
  local patient = "Destination"
  if not AliasExists(patient) then
    patient = ""
  end
  local most = GetMaxHP(patient)
  if most <= 0 or GetHP(patient) >= most then
    return
  end
  Sleep(3.0)
  if ModifyHP(patient, most * 0.25, true) then
    IncrementXP("", 5)
  end
end

function OnInterrupt()
end
