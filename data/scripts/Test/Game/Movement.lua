-- Positions, locators and moving on the sample world, run for the player's character ("Sim";
-- "Other" is the computer dynasty's head, "Plain" a node that is no place, "Building" the first
-- building, whose locators
-- "TestSeat_1" (held by Other), "TestSeat_2", "TestSeat_3" and "TestBench_12" the test added).
Include("Test/Binding/Cases.lua")

local function near(a, b)
  return a ~= nil and b ~= nil and a - b < 0.01 and b - a < 0.01
end

function Positions()
  local copied = GetPosition("Sim", "P")
  local sx, sy, sz = GetPositionXYZ("Sim")
  local px, py, pz = PositionGetVector("P")
  PositionSetVector("P", nil, 5)
  local ax, ay, az = PositionGetVector("P")
  PositionModify("P", 1, 2, 3)
  local mx, my, mz = PositionGetVector("P")
  GetPosition("P", "Q")
  PositionSetVector("Q", mx + 30, nil, mz + 40)
  local moved = PositionMove("P", 10, "Q", 0)
  local nx, ny, nz = PositionGetVector("P")
  local noTarget = {GetDirectionTo("Sim", "Nobody")}
  local notANode = {GetDirectionTo("Sim", "Plain")}
  local dx, dy, dz = GetDirectionTo("P", "Q")
  failures = CheckRows({
    {"a sim's place copied", copied, true},
    {"its x", px, sx},
    {"its z", pz, sz},
    {"in the sim's move area", PositionGetArea("P"), PositionGetArea("Q")},
    {"a nil keeps x", ax, px},
    {"y set", ay, 5},
    {"a nil keeps z", az, pz},
    {"modified y", my, 7},
    {"moved: true", moved, true},
    {"moved along x by 6", near(nx, mx + 6), true},
    {"moved along z by 8", near(nz, mz + 8), true},
    {"the height kept", ny, 7},
    {"towards Q: x", near(dx, 0.6), true},
    {"towards Q: z", near(dz, 0.8), true},
    {"no second alias: one value", #noTarget, 1},
    {"no second alias: 0", noTarget[1], 0},
    {"a plain node is no place: one value", #notANode, 1},
    {"a plain node: 0", notANode[1], 0},
    {"an area set", PositionSetArea("Q", 77), true},
    {"an area read", PositionGetArea("Q"), 77},
    {"no distance to nobody", GetDistance("Sim", "Nobody"), -1},
    {"to a building's door", GetOutdoorMovePosition("Sim", "Building", "Door"), true},
    {"the door is aliased", AliasExists("Door"), true},
    {"the short form", GetOutdoorMovePosition("Building", "Door2"), true},
    {"no sim as the target", GetOutdoorMovePosition("Sim", "Other", "Refused"), false},
    {"nothing aliased for it", AliasExists("Refused"), false},
    {"a sim mover without target", GetOutdoorMovePosition("Sim", "Refused"), false},
  })
end

function Locators()
  local blocked = GetFreeLocatorByName("Building", "TestSeat_", 1, 3, "Free")
  failures = CheckRows({
    {"the first free of 1..3", blocked, true},
    {"is seat 2", GetLocatorIndex("Free"), 2},
    {"seat 1 is Other's", LocatorStatus("Building", "TestSeat_1"), 0},
    {"seat 2 is free", LocatorStatus("Building", "TestSeat_2"), 1},
    {"no such locator", LocatorStatus("Building", "NoSeat"), -1},
    {"the bare name", GetFreeLocatorByName("Building", "TestBench_12", -1, 5, "Bench"), true},
    {"its index", GetLocatorIndex("Bench"), 12},
    {"a missing locator", GetFreeLocatorByName("Building", "NoSeat", 1, 2, "None"), false},
    {"missed twice", GetFreeLocatorByName("Building", "NoSeat", 1, 2, "None"), false},
    {"quietly", GetFreeLocatorByName("Building", "Quiet", 1, 2, "None", true), false},
    {"a range too long", GetFreeLocatorByName("Building", "TestSeat_", 0, 5000, "None"), false},
    {"by name", GetLocatorByName("Building", "TestSeat_3", "Three"), true},
    {"not found", GetLocatorByName("Building", "NoSeat", "None"), false},
    {"reserved", BlockLocator("Sim", "Free"), true},
    {"again by the same", BlockLocator("Sim", "Free"), true},
    {"not by another", BlockLocator("Other", "Free"), false},
    {"the holder", LocatorGetBlocker("Free"), GetID("Sim")},
    {"no longer free", IsLocatorFree("Building", "TestSeat_2"), false},
    {"and a second", BlockLocator("Sim", "Three"), true},
  })
end

-- After Locators: everything the sim holds goes at once.
function ReleaseAll()
  failures = CheckRows({
    {"released", ReleaseLocator("Sim"), true},
    {"seat 2 free", LocatorGetBlocker("Free") < 1, true},
    {"seat 3 free", IsLocatorFree("Building", "TestSeat_3"), true},
    {"nothing left to release", ReleaseLocator("Sim"), false},
  })
end

-- A walk of 300 to the east that the script waits for.
function WalkAndWait()
  GetPosition("Sim", "WalkTarget")
  PositionModify("WalkTarget", 300, 0, 0)
  walkStarted = CMoveTo("", "WalkTarget", 1, "", 0, true)
  if walkStarted then
    WaitForMessage("WaitForTask")
  end
  walkDone = true
end

function Stances()
  failures = CheckRows({
    {"a stance set", MoveSetStance("Sim", 1) >= 0, true},
    {"as a locator's", CUseLocator("Sim", 0) >= 0, true},
    {"outdoors there is no building to leave", CExitCurrentBuilding("Sim"), false},
    {"turned to the building", AlignTo("Sim", "Building"), true},
    {"a stroll", CStroll("Sim", 200, 5), true},
  })
end

-- Readings of places and turns: world coordinates, headings (0 towards +z, 90 towards +x), the
-- loading range and a model's parts.
function Readings()
  GetPosition("Sim", "P")
  GetPosition("P", "East")
  PositionModify("East", 10, 0, 0)
  GetPosition("P", "South")
  PositionModify("South", 0, 0, -10)
  GetPosition("P", "Above")
  PositionModify("Above", 0, 10, 0)
  local wx, wy, wz = GetWorldPositionXYZ("Sim")
  local sx, sy, sz = GetPositionXYZ("Sim")
  local noWorld = {GetWorldPositionXYZ("Nobody")}
  local noTurn = {ObjectGetRotationY("Nobody")}
  local noHeading = {GetRotation("P", "Nobody")}
  local pitch, heading, roll = GetRotationTo("P", "East")
  local upPitch = GetRotationTo("P", "Above")
  local failed = {GetRotationTo("P", "Nobody")}
  failures = CheckRows({
    {"outdoors the world's x is the place's", wx, sx},
    {"the world's y", wy, sy},
    {"the world's z", wz, sz},
    {"no node: no values", #noWorld, 0},
    {"no node: no turn", #noTurn, 0},
    {"a position's own turn", ObjectGetRotationY("P"), 0},
    {"towards +x: 90", near(GetRotation("P", "East"), 90), true},
    {"towards -z: 180", near(GetRotation("P", "South"), 180), true},
    {"straight up: no heading", GetRotation("P", "Above"), 0},
    {"no second node: nothing", #noHeading, 0},
    {"level: no pitch", near(pitch, 0), true},
    {"the heading of the way", near(heading, 90), true},
    {"no roll", roll, 0},
    {"straight up: pitch -90", near(upPitch, -90), true},
    {"no second node: the single 0", #failed == 1 and failed[1] == 0, true},
    {"a sim is in its own range", IsInLoadingRange("Sim", "Sim"), true},
    {"neither end a mover", IsInLoadingRange("Building", "Building"), false},
    {"no part of that name", GetPositionOfSubobject("Sim", "NoSuchPart", "Part"), false},
    {"nothing aliased for it", AliasExists("Part"), false},
  })
end
