-- The steward (office kind 36): the office passes to the holder's oldest child when he dies; he
-- keeps the town hall's keys and may have a suspect searched.
-- The office runs "InitOffice" once, as it is made or loaded, with itself as the alias "Office".

function InitOffice()
  SetOfficePrivileges("Office", "SearchSuspect", "LockTownHall")
end

-- A sim takes or loses the office; nothing to do here so far.
function TakeOffice(Flag)
end

function LooseOffice(Flag)
end
