-- Character classes: "skillability" lists pairs (skill id, cost class 1 to 3) for the class.
CREATE TABLE Classes (
  id INTEGER PRIMARY KEY,
  name TEXT,
  skillability LIST
);
INSERT INTO Classes VALUES (1, 'patron', '[1, 2, 2, 2, 3, 1, 4, 3, 5, 2, 6, 3, 7, 2, 8, 2, 9, 1, 10, 3]');
INSERT INTO Classes VALUES (2, 'artisan', '[1, 1, 2, 1, 3, 3, 4, 2, 5, 1, 6, 3, 7, 3, 8, 2, 9, 2, 10, 3]');
INSERT INTO Classes VALUES (3, 'scholar', '[1, 3, 2, 2, 3, 2, 4, 3, 5, 3, 6, 2, 7, 1, 8, 1, 9, 2, 10, 1]');
INSERT INTO Classes VALUES (4, 'chiseler', '[1, 2, 2, 1, 3, 2, 4, 1, 5, 3, 6, 1, 7, 2, 8, 3, 9, 3, 10, 2]');
INSERT INTO Classes VALUES (5, 'bondman', '[1, 1, 2, 2, 3, 3, 4, 1, 5, 2, 6, 2, 7, 3, 8, 2, 9, 3, 10, 3]');
