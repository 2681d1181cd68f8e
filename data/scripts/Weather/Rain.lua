-- Rain: a grey sky, rain falling (snow in winter), the bad-weather light and a stronger wind; the
-- rain's loop rises on the first sound channel and the wind's, quieter, on the second.
function Init()
  Weather_SetParticles(0.8)
  Weather_SetCloudFactor(1.0)
  Weather_SetLight(0.8)
  Weather_SetWind(0.6)
  Weather_SetSoundLoop("rain_loop.wav", 0.8, 0, 5.0)
  Weather_SetSoundLoop("wind_loop.wav", 0.4, 1, 8.0)
end
