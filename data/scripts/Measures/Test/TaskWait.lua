-- A measure whose Run hands its object a task and waits until the task has ended.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

function Run()
  note("Run")
  TestAddTask("Walk")
  WaitForMessage("WaitForTask")
  note("TaskDone")
end

function CleanUp()
  note("CleanUp")
end
