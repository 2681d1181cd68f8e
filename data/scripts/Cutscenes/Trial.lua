-- A town's trial: the calendar calls StartTrial when the trial's day has come. The cutscene notes
-- what it was asked to do in its own data.

function StartTrial()
  SetData("Called", "StartTrial")
end

function CleanUp()
end
