-- Indoor scenes of rooms, by the record number a building prototype or an upgrade names as its
-- "indoorscene": the scene file is "relativepath" + "name" + ".nif" below the data root (the
-- stand-in renderer reads "<that without .nif>.scene.json"); the room's indoor path data is
-- "Scenes/" + "relativepath" + "name" + ".cmf" and its lights, objects and sound sources
-- "Scenes/" + "relativepath" + "name" + ".sco".
CREATE TABLE Scenes (
  id INTEGER PRIMARY KEY,
  relativepath TEXT,
  name TEXT
);
INSERT INTO Scenes VALUES (1900, 'rooms/', 'Tavern');
INSERT INTO Scenes VALUES (1901, 'rooms/', 'Bakery');
INSERT INTO Scenes VALUES (1902, 'rooms/', 'Cellar');
-- The sample tavern's brewhouse, a room of its upgrade "Brewhouse".
INSERT INTO Scenes VALUES (2200, 'rooms/', 'Brewhouse');
