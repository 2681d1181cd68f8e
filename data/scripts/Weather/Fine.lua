-- The fine weather that every game starts with: a clear sky, no rain or snow, a light breeze.
-- The weather runs Init when it starts; the values it sets are what it fades in towards.
function Init()
  Weather_SetParticles(0.0)
  Weather_SetCloudFactor(0.2)
  Weather_SetLight(0.0)
  Weather_SetWind(0.2)
end
