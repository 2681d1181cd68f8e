-- Small models the terrain scatters over its ground: "modelid" is a row of "Models" (the file
-- is its path + name + ".nif"), shown between "mindistance" and "maxdistance" from the camera;
-- "flags" are the renderer's.
CREATE TABLE Decorators (
  id INTEGER PRIMARY KEY,
  modelid INTEGER,
  maxdistance INTEGER,
  mindistance INTEGER,
  flags INTEGER
);
INSERT INTO Decorators VALUES (1, 1, 3000, 0, 0);
INSERT INTO Decorators VALUES (2, 2, 1500, 100, 1);
-- The shorter town-wall piece stands as a terrain decoration rather than an object of the world.
INSERT INTO Decorators VALUES (570, 571, 6000, 0, 0);
-- Boulders also lie about as terrain decoration instances (the presets place them so).
INSERT INTO Decorators VALUES (4300, 4302, 5000, 0, 0);
-- The presets' woodpile is drawn by the terrain.
INSERT INTO Decorators VALUES (4250, 4251, 3000, 0, 0);
