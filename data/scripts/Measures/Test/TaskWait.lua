-- A measure whose Run hands its object a task and waits until the task has ended.
function Run()
  simtrace = (simtrace or "") .. "Task.Run;"
  TestAddTask("Walk")
  WaitForMessage("WaitForTask")
  simtrace = (simtrace or "") .. "Task.Done;"
end

function CleanUp()
  simtrace = (simtrace or "") .. "Task.CleanUp;"
end
