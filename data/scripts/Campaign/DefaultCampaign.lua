-- The default campaign: every function a campaign script leaves out is taken from here (all but
-- GetWorld, which each campaign names itself). World creation calls them at fixed points of a new
-- game's set-up; a function succeeds when it returns nothing or "", and fails with a text.
-- The dynasty makers are also global values (assigned, so their names stay as they are) that a
-- campaign including this file calls from its own functions.

function Prepare()
end

-- The player's dynasty at the spawn point (a market of the first town); its head is the
-- character made in character creation (the description node DescName), or one from the
-- user's settings.
DefaultCreatePlayerDynasty = function(Color, Spawnpoint, PlayerName, PeerID, DescName)
  if not DynastyCreate(Color, true, PeerID, "PlayerDynasty") then
    return "no dynasty for the player " .. tostring(PlayerName)
  end
  if not PlayerCreate(Spawnpoint, "PlayerCharacter") then
    return "no character for the player " .. tostring(PlayerName)
  end
  DynastyAddMember("PlayerDynasty", "PlayerCharacter")
  return ""
end

-- A computer dynasty whose head starts at the spawn point.
DefaultCreateComputerDynasty = function(Color, Spawnpoint)
  if not DynastyCreate(Color, false, 0, "ComputerDynasty") then
    return "no computer dynasty"
  end
  if not BossCreate(Spawnpoint, -1, 2, -1, "ComputerHead") then
    return "no head of the computer dynasty"
  end
  DynastyAddMember("ComputerDynasty", "ComputerHead")
  return ""
end

-- A shadow dynasty of the town: for an office (Mode 0) its head holds the office "Office"; for a
-- building that needs an owner its head buys "WorkingHut" as the game starts. The dynasty is
-- handed back under the name Result. An office holder's dynasty owns no workshop, which the hourly
-- check would take for a dynasty at its end: it is marked "NoDeath" and lives while it has members.
DefaultCreateShadowDynasty = function(Mode, City, Result)
  if not DynastyCreate(-1, false, 0, Result, true) then
    return "no shadow dynasty"
  end
  if Mode == 0 then
    SetProperty(Result, "NoDeath", 1)
    if not BossCreate(City, -1, 2, -1, "ShadowHead") then
      return "no head of the shadow dynasty"
    end
    DynastyAddMember(Result, "ShadowHead")
    if AliasExists("Office") then
      SimSetOffice("ShadowHead", "Office")
    end
    return ""
  end
  if not BossCreate("WorkingHut", -1, 2, -1, "ShadowHead") then
    return "no head of the shadow dynasty"
  end
  DynastyAddMember(Result, "ShadowHead")
  if not BuildingBuy("WorkingHut", "ShadowHead", 2) then
    return "the shadow dynasty could not take its building"
  end
  return ""
end

function CreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
  return DefaultCreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
end

function CreateComputerDynasty(Color, Spawnpoint)
  return DefaultCreateComputerDynasty(Color, Spawnpoint)
end

function CreateShadowDynasty(Mode, City, Result)
  return DefaultCreateShadowDynasty(Mode, City, Result)
end

function Start()
end

function GameStart()
end

function InitCameraPosition()
end
