-- The tax collector (office kind 6): his town's taxes are his to set and to collect.
-- The office runs "InitOffice" once, as it is made or loaded, with itself as the alias "Office".

function InitOffice()
  SetOfficePrivileges("Office", "ChangeTurnoverTax", "CollectTaxes")
end

-- A sim takes or loses the office; nothing to do here so far.
function TakeOffice(Flag)
end

function LooseOffice(Flag)
end
