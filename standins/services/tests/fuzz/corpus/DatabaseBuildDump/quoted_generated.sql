CREATE TABLE "order" (id INTEGER PRIMARY KEY, "two words" REAL, "select" LIST, g INTEGER AS (id * 2));
INSERT INTO "order" VALUES (1, 2.5, '[1, "a", null]');