-- The land reeve (office kind 9): he sells the town's free land to those who would build.
-- The office runs "InitOffice" once, as it is made or loaded, with itself as the alias "Office".

function InitOffice()
  SetOfficePrivileges("Office", "SellLand")
end

-- A sim takes or loses the office; nothing to do here so far.
function TakeOffice(Flag)
end

function LooseOffice(Flag)
end
