-- A measure without a "Run" of its own: the default script's runs.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

function Init()
  note("NoRun.Init")
end

function CleanUp()
  note("NoRun.CleanUp")
end
