-- The weight of each terrain type (a material of "Materials") for each pattern of
-- "PathPrefPatternNames": lower is preferred, 200 and above cannot be crossed.
CREATE TABLE PathPrefPatterns (
  id INTEGER PRIMARY KEY,
  pattern_id INTEGER,
  material_id INTEGER,
  weight REAL
);
INSERT INTO PathPrefPatterns VALUES (1, 1, 1, 1.5);
INSERT INTO PathPrefPatterns VALUES (2, 1, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (3, 1, 3, 3.0);
INSERT INTO PathPrefPatterns VALUES (4, 1, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (5, 1, 5, 250.0);
INSERT INTO PathPrefPatterns VALUES (6, 2, 1, 1.5);
INSERT INTO PathPrefPatterns VALUES (7, 2, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (8, 2, 3, 3.0);
INSERT INTO PathPrefPatterns VALUES (9, 2, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (10, 2, 5, 250.0);
INSERT INTO PathPrefPatterns VALUES (11, 3, 1, 3.0);
INSERT INTO PathPrefPatterns VALUES (12, 3, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (13, 3, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (14, 3, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (15, 3, 5, 250.0);
INSERT INTO PathPrefPatterns VALUES (16, 4, 1, 3.0);
INSERT INTO PathPrefPatterns VALUES (17, 4, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (18, 4, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (19, 4, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (20, 4, 5, 250.0);
INSERT INTO PathPrefPatterns VALUES (21, 5, 1, 3.0);
INSERT INTO PathPrefPatterns VALUES (22, 5, 2, 1.0);
INSERT INTO PathPrefPatterns VALUES (23, 5, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (24, 5, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (25, 5, 5, 250.0);
INSERT INTO PathPrefPatterns VALUES (26, 6, 1, 250.0);
INSERT INTO PathPrefPatterns VALUES (27, 6, 2, 250.0);
INSERT INTO PathPrefPatterns VALUES (28, 6, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (29, 6, 4, 1.0);
INSERT INTO PathPrefPatterns VALUES (30, 6, 5, 1.0);
INSERT INTO PathPrefPatterns VALUES (31, 7, 1, 250.0);
INSERT INTO PathPrefPatterns VALUES (32, 7, 2, 250.0);
INSERT INTO PathPrefPatterns VALUES (33, 7, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (34, 7, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (35, 7, 5, 1.0);
INSERT INTO PathPrefPatterns VALUES (36, 8, 1, 250.0);
INSERT INTO PathPrefPatterns VALUES (37, 8, 2, 250.0);
INSERT INTO PathPrefPatterns VALUES (38, 8, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (39, 8, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (40, 8, 5, 1.0);
INSERT INTO PathPrefPatterns VALUES (41, 9, 1, 250.0);
INSERT INTO PathPrefPatterns VALUES (42, 9, 2, 250.0);
INSERT INTO PathPrefPatterns VALUES (43, 9, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (44, 9, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (45, 9, 5, 1.0);
INSERT INTO PathPrefPatterns VALUES (46, 10, 1, 250.0);
INSERT INTO PathPrefPatterns VALUES (47, 10, 2, 250.0);
INSERT INTO PathPrefPatterns VALUES (48, 10, 3, 250.0);
INSERT INTO PathPrefPatterns VALUES (49, 10, 4, 250.0);
INSERT INTO PathPrefPatterns VALUES (50, 10, 5, 1.0);
