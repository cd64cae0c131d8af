#pragma once
// The key check of a table against its production index: every tag must
// hold exactly the entries a rebuild would give it from the table's records.
#include "DbfTable.h"

namespace dbase {

// Computes each tag's entries from the records (every record, deleted ones
// too; for a FOR tag those its condition selects; for a unique tag the first
// record of each key), sorted as a rebuild sorts them, and compares them with
// the tag's walk: same count, same records in the same order, equal keys
// (numeric keys by value). A table without a production index passes.
// Throws DbError(IndexDamaged) naming the index file, the tag and the first
// difference; the index's own error when it is missing or unreadable;
// DbError(KeyExpression) when a tag's expression cannot be evaluated.
void CheckIndexKeys(const DbfTable& table);

} // namespace dbase
