-- Character templates: "properties" holds triples (row of "Properties", minimum, maximum); a
-- maximum above 0 draws a value from minimum to maximum, else the minimum is taken. Template 42
-- is laid on every sim; template 1 on sims made for a class.
CREATE TABLE CharPropertyTemplates (
  id INTEGER PRIMARY KEY,
  name TEXT,
  properties LIST
);
INSERT INTO CharPropertyTemplates VALUES (1, 'ClassDefault', '[1, 2, 4, 2, 1, 3, 3, 1, 3]');
INSERT INTO CharPropertyTemplates VALUES (2, 'Craftsman', '[5, 3, 6, 2, 2, 4, 50, 0, 3]');
INSERT INTO CharPropertyTemplates VALUES (3, 'Trader', '[9, 3, 6, 3, 2, 5, 7, 2, 4]');
INSERT INTO CharPropertyTemplates VALUES (4, 'Scholar', '[10, 3, 6, 8, 2, 5, 20, 0, 1]');
INSERT INTO CharPropertyTemplates VALUES (5, 'Lean', '[30, 10, 40, 31, 0, 20]');
INSERT INTO CharPropertyTemplates VALUES (6, 'Stout', '[30, 60, 95, 32, 100, 0]');
INSERT INTO CharPropertyTemplates VALUES (42, 'Base', '[22, 0, 11, 21, 40, 90, 20, 0, 1]');
