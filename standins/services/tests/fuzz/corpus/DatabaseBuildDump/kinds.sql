CREATE TABLE Kinds (id INTEGER PRIMARY KEY, name TEXT, count INTEGER, weight REAL, targets LIST);
INSERT INTO Kinds VALUES (0, 'Apple', 3, 0.5, '[1, 4, 99]');
INSERT INTO Kinds VALUES (7, 'it''s', NULL, -1e30, '[3, "grass01", 7.5, null]');
INSERT INTO Kinds VALUES (2147483647, NULL, -2147483648, 2, '[]');
CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT);
INSERT INTO Text VALUES (1, '_MENU_FILE_+0', 'File'), (2, '_MENU_FILE_+1', 'Grüße');
