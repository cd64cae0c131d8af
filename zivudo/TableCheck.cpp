#include "TableCheck.h"

#include "DbfTable.h"
#include "IndexBuilder.h"

namespace backupset {

TPairFault CheckTablePair(const std::string& tablePath)
{
    std::unique_ptr<dbase::DbfTable> table;
    try {
        table = dbase::DbfTable::Open(tablePath, true);
    } catch (const std::exception&) {
        return TPairFault::pfTable;
    }
    // A table that claims no index never reads one: nothing to pair.
    if (table->Header().MdxFlag == 0)
        return TPairFault::pfNone;
    try {
        const dbase::MdxLayout& layout = table->Index();
        // Compiles every tag's key and condition against the table's fields.
        dbase::IndexBuilder keys(layout, table->Header(), table->IndexPath());
        // Each tag's tree is whole and names only records of this table; a
        // tag without condition or uniqueness names every record, deleted
        // ones too (the walk refuses one that does not), so the index of
        // another table of the same fields shows.
        for (std::size_t i = 0; i < layout.Tags.size(); ++i)
            table->TagOrder(static_cast<int>(i));
    } catch (const std::exception&) {
        return TPairFault::pfIndex;
    }
    return TPairFault::pfNone;
}

} // namespace backupset
