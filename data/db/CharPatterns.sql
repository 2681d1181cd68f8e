-- Patterns of characters: the base template 42, then "template_base" and "template_detail"
-- (0 none); "group_id" groups patterns that a random pick may choose among.
CREATE TABLE CharPatterns (
  id INTEGER PRIMARY KEY,
  name TEXT,
  group_id INTEGER,
  template_base INTEGER,
  template_detail INTEGER
);
INSERT INTO CharPatterns VALUES (1, 'Smith', 1, 2, 6);
INSERT INTO CharPatterns VALUES (2, 'Tailor', 1, 2, 5);
INSERT INTO CharPatterns VALUES (3, 'Merchant', 2, 3, 6);
INSERT INTO CharPatterns VALUES (4, 'Monk', 3, 4, 5);
