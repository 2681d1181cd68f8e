-- A witness of a crime stops to watch it; one who watches already is not asked again.
function Run()
  return "-WatchCrime"
end
