-- Bad calls of the camera and weather functions, run for the player's character inside the
-- simulation step: each gives its row's failure value (and a line naming the function).
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- the camera
    {"follow nothing", CameraFollow(), false},
    {"follow a table", CameraFollow({}), false},
    {"follow one gone", CameraFollow("Gone"), false},
    {"aim at nothing", CameraTerrainSetPos("Nobody"), false},
    {"a sight of a number", CameraCheckLineOfSight(), false},
    {"a result alias of a table", CameraIndoorGetRoom({}), false},
    {"a lock of no target", CameraLock(1), false},
    {"a blend of a text", CameraBlend("slow"), nil},
    {"an unlock of a number", CameraEnableUserUnlock(1), nil},
    -- the cutscene camera
    {"a camera of no cutscene", CutsceneCameraCreate("Nobody", "Sim"), nil},
    {"a view of no object", CutsceneCameraSetRelativePosition("Sim", 1), nil},
    -- the weather
    {"a value of a text", Weather_GetValue("light"), 0},
    {"a draw of nothing", Weather_Rand(), 0},
    {"a switch of no name", Weather_SetWeather(), false},
    {"a switch out of the folder", Weather_SetWeather("../Cutscenes/Vigil", 1), false},
    {"a loop of a table", Weather_SetSoundLoop({}, 1, 0, 1), false},
    {"a light of a text", Weather_SetLight("bright"), false},
  })
end
