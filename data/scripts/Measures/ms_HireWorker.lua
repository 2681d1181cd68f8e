-- A computer dynasty takes on a worker for its workshop (the alias "Destination"): the town's
-- best candidate for the workshop's profession, hired with the fee paid, while the workshop has
-- room for one more. The outcome stays in the data value "HireResult": "" when a worker was
-- hired, else the reason ("NoWorker" when the town offers nobody).
function Run()
  if not AliasExists("Destination") then
    return
  end
  if not BuildingCanHireNewWorker("Destination") then
    SetData("HireResult", "NoHire")
    return
  end
  local result = FindWorker("Destination", "Candidate")
  if result == "" then
    result = SimHire("Candidate", "Destination", true)
  end
  SetData("HireResult", result)
end
