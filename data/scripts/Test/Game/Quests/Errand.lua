-- A quest of the quest tests: anybody but its source may take it up; it does nothing more.

function Bind()
  if AliasExists("Source") then
    SetQuestSource("Source")
  end
  return true
end

function CheckStart()
  return GetID("Actor") ~= GetID("Source")
end

function Start()
  SetQuestTitle("Errand")
end

function CheckEnd()
  return false
end
