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
-- The sample world's own terrain types (its type map is drawn apart from its materials): 9 open
-- ground (a ground type above the roads, so buildings may stand on it), 6 shallow and 7 deep water
-- (water types: the position search finds them, and over 1,001 a water-side building may stand).
-- The terrain reads the rows 0 up to the table's row count: the rows' IDs follow on without a gap.
-- Type 9, open ground: walked and driven over, built on.
INSERT INTO PathPrefPatterns VALUES (51, 1, 9, 1.5);
INSERT INTO PathPrefPatterns VALUES (52, 2, 9, 1.5);
INSERT INTO PathPrefPatterns VALUES (53, 3, 9, 3.0);
INSERT INTO PathPrefPatterns VALUES (54, 4, 9, 3.0);
INSERT INTO PathPrefPatterns VALUES (55, 5, 9, 3.0);
INSERT INTO PathPrefPatterns VALUES (56, 6, 9, 250.0);
INSERT INTO PathPrefPatterns VALUES (57, 7, 9, 250.0);
INSERT INTO PathPrefPatterns VALUES (58, 8, 9, 250.0);
INSERT INTO PathPrefPatterns VALUES (59, 9, 9, 250.0);
INSERT INTO PathPrefPatterns VALUES (60, 10, 9, 250.0);
-- Type 6, shallow water: boats of the fisher only; a water-side building stands over it.
INSERT INTO PathPrefPatterns VALUES (61, 1, 6, 2000.0);
INSERT INTO PathPrefPatterns VALUES (62, 2, 6, 2000.0);
INSERT INTO PathPrefPatterns VALUES (63, 3, 6, 2000.0);
INSERT INTO PathPrefPatterns VALUES (64, 4, 6, 2000.0);
INSERT INTO PathPrefPatterns VALUES (65, 5, 6, 2000.0);
INSERT INTO PathPrefPatterns VALUES (66, 6, 6, 1.0);
INSERT INTO PathPrefPatterns VALUES (67, 7, 6, 250.0);
INSERT INTO PathPrefPatterns VALUES (68, 8, 6, 250.0);
INSERT INTO PathPrefPatterns VALUES (69, 9, 6, 250.0);
INSERT INTO PathPrefPatterns VALUES (70, 10, 6, 250.0);
-- Type 7, deep water: every boat.
INSERT INTO PathPrefPatterns VALUES (71, 1, 7, 2000.0);
INSERT INTO PathPrefPatterns VALUES (72, 2, 7, 2000.0);
INSERT INTO PathPrefPatterns VALUES (73, 3, 7, 2000.0);
INSERT INTO PathPrefPatterns VALUES (74, 4, 7, 2000.0);
INSERT INTO PathPrefPatterns VALUES (75, 5, 7, 2000.0);
INSERT INTO PathPrefPatterns VALUES (76, 6, 7, 1.0);
INSERT INTO PathPrefPatterns VALUES (77, 7, 7, 1.0);
INSERT INTO PathPrefPatterns VALUES (78, 8, 7, 1.0);
INSERT INTO PathPrefPatterns VALUES (79, 9, 7, 1.0);
INSERT INTO PathPrefPatterns VALUES (80, 10, 7, 1.0);
