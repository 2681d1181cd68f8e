-- The eight needs of a sim, rows 0 to 7 in need order: "growth" is how much the need grows in a
-- game day (the sim adds a 288th every five game minutes), "useneedobject" the kind of object
-- that serves it (0 none).
CREATE TABLE Needs (
  id INTEGER PRIMARY KEY,
  name TEXT,
  useneedobject INTEGER,
  growth REAL
);
INSERT INTO Needs VALUES (0, 'Hunger', 1, 0.6);
INSERT INTO Needs VALUES (1, 'Sleep', 2, 0.5);
INSERT INTO Needs VALUES (2, 'Social', 0, 0.3);
INSERT INTO Needs VALUES (3, 'Faith', 3, 0.1);
INSERT INTO Needs VALUES (4, 'Drink', 1, 0.4);
INSERT INTO Needs VALUES (5, 'Entertainment', 4, 0.2);
INSERT INTO Needs VALUES (6, 'Hygiene', 0, 0.25);
INSERT INTO Needs VALUES (7, 'Wealth', 0, 0.05);
