#pragma once
// Whether a table file and the index beside it form a sound pair: the table
// opens with the engine (header, fields, record count against size) and the
// index is its own (every tag's key and condition evaluate on the table's
// fields, and every tag's tree is whole, naming records of this table, each once,
// and all of them when the tag has no condition and is not unique).
#include <string>

namespace backupset {

enum class TPairFault { pfNone, pfTable, pfIndex };

TPairFault CheckTablePair(const std::string& tablePath);

} // namespace backupset
