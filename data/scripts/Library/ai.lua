-- Shared functions of the computer players.

-- A task that moved an object was aborted; `state` is the task's state code.
function ShowMoveError(state)
  LogMessage("AI: move ended early, state " .. (state or "?"))
end
