#pragma once
// TTablePack: a table that can pack itself (drop its deleted records and
// rebuild its indexes) through the database engine, dBase and Paradox
// tables alike, turning each engine failure into an exception of its own.
#include "Dbi.h"
#include "Exception.h"
#include "Table.h"

#include <string>

class EPackError : public Exception {
public:
    using Exception::Exception;
};

#define TABLPACK_ERROR(Name)                                                                                           \
    class Name : public EPackError {                                                                                   \
    public:                                                                                                            \
        using EPackError::EPackError;                                                                                  \
    };
TABLPACK_ERROR(EPack_InvalidParam)
TABLPACK_ERROR(EPack_InvalidHndl)
TABLPACK_ERROR(EPack_InvalidDBSpec)
TABLPACK_ERROR(EPack_NoConfigFile)
TABLPACK_ERROR(EPack_NoSuchTable)
TABLPACK_ERROR(EPack_NotSupported)
TABLPACK_ERROR(EPack_UnknownTblType)
TABLPACK_ERROR(EPack_UnknownDB)
TABLPACK_ERROR(EPack_NeedExclAccess)
TABLPACK_ERROR(EPack_DBLimit)
TABLPACK_ERROR(EPack_IncorrectTblType)
#undef TABLPACK_ERROR

class TTablePack : public TTable {
public:
    using TTable::TTable;

    // Packs the open table, or raises an exception of the EPackError family.
    void Pack();
    // The engine's type text of the open table ("DBASE", "PARADOX"...).
    std::string GetTableType();
    void PackDBase();
    void PackParadox();
    // Returns at once for 0; otherwise beeps and raises the code's class.
    virtual void CheckPackResult(DBIResult code);
};
