-- Ambient sounds placed in the world, by the row its sound source names as "dbid": "filename" is
-- a sample file (".wav" or ".ogg") or, without such an ending, a sound variation played once at
-- a time; "season_dependance" 1 plays all year (2 to 5 only in spring, summer, autumn, winter; 6
-- to 9 not then), "daytime_dependance" 1 always (2 by day, 3 at night), "interval_min" the game
-- minutes between plays (0 loops it).
CREATE TABLE SoundSources (
  id INTEGER PRIMARY KEY,
  filename TEXT,
  season_dependance INTEGER,
  daytime_dependance INTEGER,
  interval_min INTEGER
);
-- The sample world: waves looped at the lake, and the church bell of the second town every half
-- hour.
INSERT INTO SoundSources VALUES (1450, 'ambient/Lake_Waves.ogg', 1, 1, 0);
INSERT INTO SoundSources VALUES (1451, 'ambient/Bell_Church.ogg', 1, 1, 30);
-- The sample tavern: the guests' chatter in the taproom at night, the brewhouse's kettle always.
INSERT INTO SoundSources VALUES (2200, 'ambient/Tavern_Chatter.ogg', 1, 3, 0);
INSERT INTO SoundSources VALUES (2201, 'ambient/Kettle_Bubbling.ogg', 1, 1, 0);
