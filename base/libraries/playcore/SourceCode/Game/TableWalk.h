// The walk over a table's records in ascending record ID, IDs without a record skipped, that
// the lookups and the game constants make. It steps from record to record, so a table with a
// few very high IDs costs no more than its records.
#pragma once

#include "services/Table.h"

namespace yarvo::playcore {

template <class Visit>
void ForEachRecord(services::cl_Table const& table, Visit visit) {
  // Record IDs are never negative: the first record above -1 is the first of the table.
  for (services::cl_Record const* record = table.GetNextRecord(-1); record;
       record = table.GetNextRecord(record->GetID()))
    visit(record->GetID(), *record);
}

}  // namespace yarvo::playcore
