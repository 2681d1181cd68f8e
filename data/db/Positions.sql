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
-- Rows a script tries in turn (a row names the next one that exists) when one has no clear view.
INSERT INTO Positions VALUES (5, 'MarketStalls', 0.0, 400.0, -600.0, 35.0, 0.0, 0.0);
INSERT INTO Positions VALUES (6, 'MarketFountain', -250.0, 350.0, -450.0, 30.0, 45.0, 0.0);
INSERT INTO Positions VALUES (9, 'MarketRoofs', 0.0, 1200.0, -300.0, 70.0, 180.0, 0.0);
