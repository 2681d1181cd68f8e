-- A context without an animation: stopping and detaching make none; the first other call does.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"detach all without an animation", GfxDetachAllObjects(), false},
    {"stop particle without an animation", GfxStopParticle("Smoke"), false},
    {"no animation yet", EchoAnimation(), nil},
    {"scale makes one", GfxScale("Other", 2) and false, false},
    {"made by the world", EchoAnimation(), "cl_Animation"},
  })
end
