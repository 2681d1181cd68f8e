-- A town's trial: a charge opens it with the aliases "accuser", "accused", "settlement" and
-- "courtbuilding" and calls Start; the calendar calls StartTrial when the trial's day has come.
-- The cutscene notes what it was asked to do in its own data.

-- The court reads its four roles; a trial missing one of them is noted as incomplete.
function Start()
  local Complete = AliasExists("accuser") and AliasExists("accused") and
                   AliasExists("settlement") and AliasExists("courtbuilding")
  if Complete then
    SetData("Called", "Start")
  else
    SetData("Called", "StartIncomplete")
  end
end

function StartTrial()
  SetData("Called", "StartTrial")
end

function CleanUp()
end

-- The accused and the judge ("Accused", "Judge", handed over by the court's script) take part;
-- the bar shows the two hours the hearing lasts.
function Gather()
  CutsceneAddSim("", "Accused")
  CutsceneAddSim("", "Judge")
  CutsceneSetTimeBar("", 2)
end

-- The camera shows the judge's bench.
function ShowBench()
  CutsceneCameraCreate("", "Judge")
  CutsceneCameraSetRelativePosition("", "Portrait", "Judge")
  CutsceneCameraBlend("", 2, 1)
end

-- The verdict is spoken and the court rises.
function Verdict()
  SetData("Verdict", 1)
  EndCutscene("")
end
