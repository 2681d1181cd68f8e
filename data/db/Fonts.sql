-- Font groups: the first row of a group is its font for a screen 800 pixels wide, the second
-- its font for every other width.
CREATE TABLE Fonts (
  id INTEGER PRIMARY KEY,
  fontgroup TEXT,
  fontname TEXT,
  charspace INTEGER,
  linespace INTEGER
);
INSERT INTO Fonts VALUES (0, 'sylfaen', 'sylfaen_10', 1, 2);
INSERT INTO Fonts VALUES (1, 'sylfaen', 'sylfaen_12', 1, 3);
INSERT INTO Fonts VALUES (2, 'title', 'title_16', 2, 4);
INSERT INTO Fonts VALUES (3, 'title', 'title_20', 2, 5);
