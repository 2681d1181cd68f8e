-- Scripts the binding tests start as the game starts them: scheduled for a game state or for the
-- physics frames, or called at once.

-- A world-changing function and a reader, called from wherever the test starts this.
function AgeAndLook()
  aged = SimSetAge("Sim", 71)
  found = FindNearestBuilding("Sim", -1, -1, -1, false, "Near")
end

-- A function that yields (or returns "returned" where it cannot), called straight from the
-- coroutine, from inside a C call (a replacement function of string.gsub), and unscheduled.
function Direct()
  directResult = YieldOrReturn() or "resumed"
end

function Guarded()
  string.gsub("a", "a", function()
    guardedResult = YieldOrReturn()
    return "b"
  end)
end

function Unscheduled()
  unscheduledResult = YieldOrReturn()
end
