#pragma once
// What the built-in engine's handles stand for. The table layer creates
// them when a table opens; the call interface reads them.
#include "Dbi.h"
#include "DbfTable.h"

#include <string>

struct DBIDatabase {
    std::string Directory;
};

struct DBICursor {
    dbase::DbfTable* Table = nullptr;
    bool Indexed = false;
};
