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
-- Whom a sim may court (Owner, the courter): the other sex, of courting age, and whatever the
-- courted sim's own check asks (the same town, not married, not courted yet...).
INSERT INTO Filter VALUES (4, 'CourtingTarget', '__F((Object.HasDifferentSex) AND (Object.MinAge(17)) AND (Object.CanBeCourted))');
-- The office actions of the acting sim (Owner) on offices or their holders: applying, deposing
-- a holder below, removing one, and leaving its own office.
INSERT INTO Filter VALUES (5, 'OfficeApply', '__F((Object.HasOfficeAccess(apply)))');
INSERT INTO Filter VALUES (6, 'OfficeDeposit', '__F((Object.HasOfficeAccess(deposit)))');
INSERT INTO Filter VALUES (7, 'OfficeRemove', '__F((Object.HasOfficeAccess(remove)))');
INSERT INTO Filter VALUES (8, 'OfficeLeave', '__F((Object.HasOfficeAccess(leave)))');
-- What the acting dynasty (Dynasty) may command: its own units.
INSERT INTO Filter VALUES (9, 'OwnUnit', '__F((Object.CanBeControlled))');
-- People around the candidates (a place, a building) who are not in a fight: whom a measure
-- may call on or a crowd may gather from.
INSERT INTO Filter VALUES (10, 'PeopleAround', '__F((Object.GetObjectsByRadius(Sim) == 1000) AND NOT (Object.IsInFight))');
-- The dwellings of the first candidate's town (else the acting sim's, Owner).
INSERT INTO Filter VALUES (11, 'TownDwellings', '__F((Object.GetObjectsFromCity(Building)) AND (Object.IsType(1)))');
-- The world's resources that the acting gatherer (Owner, a worker or a cart) may take for its
-- workplace or home.
INSERT INTO Filter VALUES (12, 'GatherableResources', '__F((Object.GetObjectsOfWorld(OrvelResource)) AND (Object.CanBeGathered))');
