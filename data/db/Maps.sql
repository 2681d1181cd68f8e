-- The maps of the data pack: a world file's base name (no folder, no extension) and the map type
-- its models come from (0 "Models_Vienna", any other "Models"). A world named here loads as a
-- fresh map; any other world file is a savegame, whose stored map type counts.
CREATE TABLE maps (
  id INTEGER PRIMARY KEY,
  filename TEXT,
  maptype INTEGER
);
INSERT INTO maps VALUES (1350, 'Sample', 1);
INSERT INTO maps VALUES (1351, 'charactercreation', 1);
