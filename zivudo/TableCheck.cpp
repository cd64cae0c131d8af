#include "TableCheck.h"

#include "DbfTable.h"
#include "IndexCheck.h"

namespace backupset {

TPairFault CheckPair(const dbase::DbfTable& table)
{
    // A table that claims no index never reads one: nothing to pair.
    if (table.Header().MdxFlag == 0)
        return TPairFault::pfNone;
    try {
        // Every tag holds exactly the keys the table's records give it, so
        // an older index of the same table, or another table's, shows.
        dbase::CheckIndexKeys(table);
    } catch (const std::exception&) {
        return TPairFault::pfIndex;
    }
    return TPairFault::pfNone;
}

TPairFault CheckTablePair(const std::string& tablePath)
{
    std::unique_ptr<dbase::DbfTable> table;
    try {
        table = dbase::DbfTable::Open(tablePath, true);
    } catch (const std::exception&) {
        return TPairFault::pfTable;
    }
    return CheckPair(*table);
}

} // namespace backupset
