-- Sample lengths by sample name (column 1: the file name without folder and extension), in
-- seconds.
CREATE TABLE Sound (
  id INTEGER PRIMARY KEY,
  name TEXT,
  length REAL
);
INSERT INTO Sound VALUES (0, 'Door_Open', 0.75);
INSERT INTO Sound VALUES (1, 'Market_Crowd', 12.5);
INSERT INTO Sound VALUES (2, 'Bell_Church', 3.2);

-- Music for special events: six alternative pieces per event, "none" for an empty slot.
CREATE TABLE songspecialevents (
  id INTEGER PRIMARY KEY,
  var1 TEXT,
  var2 TEXT,
  var3 TEXT,
  var4 TEXT,
  var5 TEXT,
  var6 TEXT
);
INSERT INTO songspecialevents VALUES (0, 'music/wedding_a.ogg', 'music/wedding_b.ogg', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (1, 'music/death.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (2, 'music/battle_a.ogg', 'music/battle_b.ogg', 'music/battle_c.ogg', 'none', 'none', 'none');
