-- A context without an animation: stopping and detaching make none; the first other call makes
-- the game's own animation, which then does the work.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"detach all without an animation", GfxDetachAllObjects(), false},
    {"stop particle without an animation", GfxStopParticle("Smoke"), false},
    {"no animation yet", EchoAnimation(), nil},
    {"scale makes one", GfxScale("Other", 2), true},
    {"made by the world", EchoAnimation(), "cl_Animation"},
    {"placed", GfxSetPosition("Other", 0, 7, 0, true) and CalcDistance("Owner", "Other"), 7},
    {"moved along", GfxSetPosition("Other", 0, 1, 0, false) and CalcDistance("Owner", "Other"), 8},
    {"a move starts", GfxMoveNoWait("Other", 1, 0, 0, 2) and GfxIsMoving("Other"), true},
    {"no particle of that name", GfxStopParticle("Smoke"), false},
    {"no model, no height", GfxGetHeight("Other"), 0},
    {"detach all", GfxDetachAllObjects(), true},
  })
end
