-- A second scripted module of the tests, made from the same class under another node name.
function On_Enable()
  moduleTrace = (moduleTrace or "") .. "OtherModule.Enable;"
end
