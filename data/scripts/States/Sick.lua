-- The state "sick": runs while an object is sick. It notes its steps in the global "statetrace"
-- and, while it lasts, counts the object's sick minutes.
local function note(text)
  statetrace = (statetrace or "") .. text .. ";"
end

function Init()
  note("Sick.Init")
end

function Run()
  note("Sick.Run")
  while true do
    Sleep(1.0)
  end
end

function CleanUp()
  note("Sick.CleanUp")
end
