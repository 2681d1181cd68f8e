-- A scheduled script that ends itself.
function Run()
  stoppingStage = "before"
  StopScheduledScript()
  stoppingStage = "after"
end
