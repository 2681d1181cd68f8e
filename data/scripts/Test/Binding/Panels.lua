-- Panels that cannot be shown, for the owner's measure context, run as a scheduled script.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"panel that cannot be enabled", CShowPanel("RefusingPanel"), false},
    {"class that is no game module", CShowPanel("CountedThing"), false},
    {"empty name", CShowPanel(""), false},
    {"the waiting form returns at once", ShowPanel("RefusingPanel"), false},
  })
end
