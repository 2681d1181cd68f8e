-- Weapons: what a fighter strikes or shoots with. "damage" is the hit points one strike takes,
-- "weapontype" 1 a melee and 2 a ranged weapon, "minrange"/"maxrange" the distances a ranged
-- weapon reaches, "reload" the seconds between shots, "soundtype" the sound family of a hit,
-- "model" the weapon's model under "weapons/" (none yet: the sample fighters show no weapons).
CREATE TABLE Weapons (
  id INTEGER PRIMARY KEY,
  name TEXT,
  damage REAL,
  weapontype INTEGER,
  minrange INTEGER,
  maxrange INTEGER,
  reload REAL,
  soundtype INTEGER,
  model TEXT
);
INSERT INTO Weapons VALUES (0, 'Fists', 2.0, 1, 0, 0, 1.0, 0, NULL);
INSERT INTO Weapons VALUES (1, 'Dagger', 5.0, 1, 0, 0, 1.2, 1, NULL);
INSERT INTO Weapons VALUES (2, 'Shortsword', 8.0, 1, 0, 0, 1.5, 1, NULL);
INSERT INTO Weapons VALUES (3, 'Crossbow', 12.0, 2, 150, 1200, 4.0, 2, NULL);
INSERT INTO Weapons VALUES (81, 'Torch', 4.0, 2, 100, 800, 3.0, 3, NULL);
INSERT INTO Weapons VALUES (502, 'TowerGunAgainstShips', 30.0, 2, 300, 3000, 8.0, 4, NULL);
INSERT INTO Weapons VALUES (503, 'ShipCannons', 25.0, 2, 300, 2500, 6.0, 4, NULL);
INSERT INTO Weapons VALUES (504, 'TowerArchers', 10.0, 2, 150, 1500, 3.0, 2, NULL);
-- The rows of worn weapons carry their item's ID: a sim's weapon of a kind is found by it.
INSERT INTO Weapons VALUES (11, 'Sword', 8.0, 1, 0, 0, 1.5, 1, NULL);
INSERT INTO Weapons VALUES (61, 'Halberd', 10.0, 1, 0, 0, 2.0, 1, NULL);
INSERT INTO Weapons VALUES (1000, 'Longbow', 9.0, 2, 150, 1500, 3.5, 2, NULL);
