-- Named filters in the filter language; looked up by number (0 means no filter) or by the name
-- in column 1.
CREATE TABLE Filter (
  id INTEGER PRIMARY KEY,
  name TEXT,
  filter TEXT
);
INSERT INTO Filter VALUES (1, 'IsAlive', '__F((Object.Property.Health > 0))');
INSERT INTO Filter VALUES (2, 'IsAdultAlive', '__F((Object.Property.Health > 0) AND (Object.Property.Age >= 16))');
INSERT INTO Filter VALUES (3, 'NoFilterText', NULL);
