/*
 * Turns result codes into English text and raises operating-system failures as DbError. ResultText
 * is a plain lookup with a fallback for codes it has no sentence for, while ThrowOsError joins the
 * caller's words, the path and the system's own message into one line.
 */
#include "DbError.h"

#include <cstring>

namespace dbase {

std::string ResultText(ResultCode code)
{
    switch (code) {
    case rc::None: return "Successful completion.";
    case rc::NoConfigFile: return "Cannot find the engine configuration file.";
    case rc::TableDamaged: return "The table file is damaged.";
    case rc::IndexDamaged: return "The index file is damaged.";
    case rc::ReplaceLeftDamaged: return "An interrupted replacement of the table left a plan that cannot be read.";
    case rc::SideFileForeign: return "A file beside the table is not one the engine made.";
    case rc::ReadFailed: return "Read failure.";
    case rc::WriteFailed: return "Write failure.";
    case rc::DBLimit: return "Limit of the database engine exceeded.";
    case rc::InvalidParam: return "Invalid parameter.";
    case rc::InvalidHndl: return "Invalid handle to the function.";
    case rc::UnknownTblType: return "Unknown table type.";
    case rc::UnknownDB: return "Unknown database.";
    case rc::NoSuchTable: return "Table does not exist.";
    case rc::NoSuchIndex: return "Index does not exist.";
    case rc::KeyExpression: return "Index key expression cannot be evaluated.";
    case rc::TableInUse: return "Table is in use by another program or table.";
    case rc::NeedExclAccess: return "Table cannot be packed: it is not open for exclusive use.";
    case rc::NotSupported: return "Capability not supported.";
    case rc::InvalidDBSpec: return "Invalid database type or description.";
    }
    // A code without a sentence is shown in hexadecimal with at least four digits: 0x2710 gives
    // "Engine error $2710.". The longest result has 19 characters, well within the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "Engine error $%04X.", static_cast<unsigned>(code));
    return buf;
}

// The error number is passed in rather than read from errno here, because building the strings may
// change errno. It is also kept in the exception for OsError().
void ThrowOsError(ResultCode code, const std::string& what, const std::string& path, int err)
{
    throw DbError(code, what + ": " + path + " (" + std::strerror(err) + ")", err);
}

} // namespace dbase
