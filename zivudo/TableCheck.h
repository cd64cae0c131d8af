#pragma once
// Whether a table file and the index beside it form a sound pair: the table
// opens with the engine (header, fields, record count against size) and the
// index is its own: every tag holds exactly the keys computed from the
// table's records, in order.
#include <string>

namespace dbase {
class DbfTable;
}

namespace backupset {

enum class TPairFault { pfNone, pfTable, pfIndex };

TPairFault CheckTablePair(const std::string& tablePath);
// The same for a table already open.
TPairFault CheckPair(const dbase::DbfTable& table);

} // namespace backupset
