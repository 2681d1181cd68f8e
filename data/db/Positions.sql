-- Camera positions that scripts name by "label": an offset from the object looked at
-- ("posx".."posz") and the camera's angles in degrees ("rotx".."rotz").
CREATE TABLE Positions (
  id INTEGER PRIMARY KEY,
  label TEXT,
  posx REAL,
  posy REAL,
  posz REAL,
  rotx REAL,
  roty REAL,
  rotz REAL
);
INSERT INTO Positions VALUES (1, 'OverTheMarket', 0.0, 900.0, -700.0, 50.0, 0.0, 0.0);
INSERT INTO Positions VALUES (2, 'CityGate', 300.0, 250.0, -400.0, 20.0, 30.0, 0.0);
INSERT INTO Positions VALUES (3, 'Portrait', 0.0, 170.0, 120.0, 5.0, 180.0, 0.0);
