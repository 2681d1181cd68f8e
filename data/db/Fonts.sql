-- Font groups: the first row of a group is its font for a screen 800 pixels wide, the second
-- its font for every other width. Every font names the glyph sheets "<font>_<first>-<last>.png"
-- that tools/guidata draws from data/gui/fonts.json into textures/hud/fonts/. The group
-- "test8x12" is a font of 8 × 12 blocks for layout tests.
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
INSERT INTO Fonts VALUES (4, 'sylfaensmall', 'sylfaensmall_8', 1, 2);
INSERT INTO Fonts VALUES (5, 'sylfaensmall', 'sylfaensmall_10', 1, 2);
INSERT INTO Fonts VALUES (6, 'sylfaengold', 'sylfaengold_10', 1, 2);
INSERT INTO Fonts VALUES (7, 'sylfaengold', 'sylfaengold_12', 1, 3);
INSERT INTO Fonts VALUES (8, 'sylfaensmallgold', 'sylfaensmallgold_8', 1, 2);
INSERT INTO Fonts VALUES (9, 'sylfaensmallgold', 'sylfaensmallgold_10', 1, 2);
INSERT INTO Fonts VALUES (10, 'test8x12', 'test8x12', 0, 0);
INSERT INTO Fonts VALUES (11, 'test8x12', 'test8x12', 0, 0);
