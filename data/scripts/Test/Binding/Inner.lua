-- Started at once by CallInner for the other object's context.
function Inner()
  innerSaw = EchoAlias("")
end
