-- Effects of animations and impacts. An impact names its visual effect by row ("effecttype" of
-- "Impacts"): "filename" is the model shown and "behaviour" when it shows (3: the impact's value
-- is the local player's flag number, 4: the flag's bit is set in the value, else: the value is
-- not 0). An animation event ("eventid", the number its text begins with) in a "context" plays
-- each of its rows: "type" 1 and 2 the sound "filename" at "volume" percent, 3 the particle
-- model "filename" at the "bone" or the offset.
CREATE TABLE AnimationEffects (
  id INTEGER PRIMARY KEY,
  name TEXT,
  filename TEXT,
  behaviour INTEGER,
  eventid INTEGER,
  context TEXT,
  type INTEGER,
  volume INTEGER,
  bone TEXT,
  offset_x INTEGER,
  offset_y INTEGER,
  offset_z INTEGER
);
INSERT INTO AnimationEffects VALUES (1, 'Halo', 'Spot', 0, 0, NULL, 3, 0, '', 0, 200, 0);
INSERT INTO AnimationEffects VALUES (2, 'StepGrass', 'Steps/Grass', 0, 100, 'walk', 1, 80, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (3, 'StepDust', 'Spot', 0, 100, 'walk', 3, 0, 'foot_l', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (4, 'Hammer', 'Work/Hammer', 0, 101, 'work', 2, 100, '', 0, 0, 0);
-- The footstep event 900 of every mover in the default context "0" (culled outdoors beyond 1000
-- from the camera), a stumble that plays a sound variation and raises dust at the offset.
INSERT INTO AnimationEffects VALUES (5410, 'StepDefault', 'Steps/Grass', 0, 900, '0', 1, 60, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (5411, 'StumbleSound', 'Work/Hammer', 0, 120, '0', 2, 40, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (5412, 'StumbleDust', 'Spot', 0, 120, '0', 3, 0, '', 0, 10, 30);
-- Impact effects: the icons stacked over an object while an impact shows (no animation event).
-- "Watched" shows only to the dynasty whose flag number the value is (behaviour 3),
-- "Privileged" only to the dynasties whose flag bits the value holds (behaviour 4).
INSERT INTO AnimationEffects VALUES (6001, 'ImpactSick', 'objects/effects/Sick.nif', 0, 0, NULL, 0, 0, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (6002, 'ImpactBlessed', 'objects/effects/Blessed.nif', 0, 0, NULL, 0, 0, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (6003, 'ImpactWatched', 'objects/effects/Watched.nif', 3, 0, NULL, 0, 0, '', 0, 0, 0);
INSERT INTO AnimationEffects VALUES (6004, 'ImpactPrivileged', 'objects/effects/Privileged.nif', 4, 0, NULL, 0, 0, '', 0, 0, 0);
