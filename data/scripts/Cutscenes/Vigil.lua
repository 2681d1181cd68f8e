-- A night's vigil for the sample campaign: the mourners keep watch for a game hour, counting the
-- quarter hours, and then the cutscene asks nothing more.

function Watch()
  for quarter = 1, 4 do
    Sleep(15)
    SetData("Quarters", quarter)
  end
end

function CleanUp()
end

-- The mourners the quest handed over ("Mourner") keep watch with the cutscene; the bar shows the
-- hour the watch lasts.
function Gather()
  CutsceneAddSim("", "Mourner")
  CutsceneSetTimeBar("", 1)
end

-- A mourner keeps a thread of its own: the arguments the caller gave and who keeps watch are
-- noted in the cutscene's data.
function Keep(first, second)
  SetData("Keeper", GetID(""))
  SetData("KeepArgs", first .. "," .. second)
end

-- The camera looks at the first mourner from the side.
function ShowMourner()
  CutsceneCameraCreate("", "Mourner")
  CutsceneCameraSetRelativePosition("", "Portrait", "Mourner")
end

-- The camera gives way: the vigil counts how often it heard of it.
function OnCameraDisable()
  local heard = GetData("CameraDisabled")
  if LuaType(heard) ~= "number" then heard = 0 end
  SetData("CameraDisabled", heard + 1)
end

-- The last quarter: the vigil ends after a short while, and with it this script.
function Farewell()
  farewellBegun = true
  Sleep(1)
  EndCutscene("")
  farewellGoneOn = true
end
