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
-- Speech: the lines the townsfolk speak in dialogs; a dialog stays as long as its line lasts.
INSERT INTO Sound VALUES (3, 'Dialog_Greeting_M1', 3.0);
INSERT INTO Sound VALUES (4, 'Dialog_Greeting_F1', 2.5);
INSERT INTO Sound VALUES (5, 'Dialog_Farewell_M1', 1.75);
INSERT INTO Sound VALUES (6, 'Dialog_Bargain_F1', 4.25);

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
