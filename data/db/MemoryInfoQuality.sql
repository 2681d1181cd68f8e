-- MemoryInfoQuality: how good a character's knowledge of a deed is, by how many hands it went
-- through. Row 0 is what the character saw, each further row one more hop; the last row's
-- knowledge is worth nothing and is not remembered.
CREATE TABLE MemoryInfoQuality (
  id INTEGER PRIMARY KEY,
  quality INTEGER
);
INSERT INTO MemoryInfoQuality VALUES (0, 100);
INSERT INTO MemoryInfoQuality VALUES (1, 75);
INSERT INTO MemoryInfoQuality VALUES (2, 50);
INSERT INTO MemoryInfoQuality VALUES (3, 25);
INSERT INTO MemoryInfoQuality VALUES (4, 0);
