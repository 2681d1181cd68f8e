-- The graphics functions on the owner context's animation (a recording one that says yes).
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"stop particle", GfxStopParticle("Smoke"), true},
    {"attach by ID", GfxAttachObjectByID("Hat", 7), true},
    {"set position", GfxSetPosition("Other", 1, 2, 3, false), true},
    {"set position without its flag", GfxSetPosition("Other", 1, 2, 3), true},
    {"flag reported", TakeWarnings(), "wrong parameter 5 - 'boolean' expected."},
    {"position to", GfxSetPositionTo("", "Other"), true},
    {"position to nobody", GfxSetPositionTo("Owner", "Nobody"), false},
    {"drop", GfxDropToFloor("Other"), true},
    {"rotation", GfxSetRotation("Other", 10, 20, 30, false), true},
    {"rotation to", GfxSetRotationTo("Other", "Owner"), true},
    {"move", GfxMoveNoWait("Other", 1, 0, 0, 2.5), true},
    {"move to position", GfxMoveToPositionNoWait("Other", 1.9, 2, 3, 4), true},
    {"move to", GfxMoveToNoWait("Other", "Owner", 2), true},
    {"rotate", GfxRotateNoWait("Other", 0, 1, 0, 90), true},
    {"rotate to angle", GfxRotateToAngleNoWait("Other", 370, -30, 720, 2, true), true},
    {"rotate to", GfxRotateToNoWait("Other", "Owner", 1), true},
    {"height", GfxGetHeight("Other"), 42},
    {"height of nobody", GfxGetHeight("Nobody"), 0},
    {"scale", GfxScale("Other", 0.5), true},
    {"moving", GfxIsMoving("Other"), true},
    {"detach all", GfxDetachAllObjects(), true},
  })
end
