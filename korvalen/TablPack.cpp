/*
 * Packs an open table through the database engine. Pack asks for the engine's type text and takes
 * either the dBase path, one call on the open cursor, or the Paradox path, which closes the table
 * and restructures it through a database handle of its own. Apart from the closing of that handle,
 * the results go through CheckPackResult, which builds a message, beeps and lets RaiseForCode pick
 * the exception class.
 */
#include "TablPack.h"

#include "Dialogs.h"
#include "SysUtils.h"

#include <cstdio>

namespace {

[[noreturn]] void RaiseForCode(DBIResult code, const std::string& message)
{
    switch (code) {
    case DBIERR_INVALIDPARAM: throw EPack_InvalidParam(message);
    case DBIERR_INVALIDHNDL: throw EPack_InvalidHndl(message);
    case DBIERR_INVALIDDBSPEC: throw EPack_InvalidDBSpec(message);
    case DBIERR_NOCONFIGFILE: throw EPack_NoConfigFile(message);
    case DBIERR_NOSUCHTABLE: throw EPack_NoSuchTable(message);
    case DBIERR_NOTSUPPORTED: throw EPack_NotSupported(message);
    case DBIERR_UNKNOWNTBLTYPE: throw EPack_UnknownTblType(message);
    case DBIERR_UNKNOWNDB: throw EPack_UnknownDB(message);
    case DBIERR_NEEDEXCLACCESS: throw EPack_NeedExclAccess(message);
    case DBIERR_DBLIMIT: throw EPack_DBLimit(message);
    default: throw EPackError(message);
    }
}

// Text of a fixed engine buffer, which may lack its terminator.
std::string Text(const char* buf, std::size_t size)
{
    std::size_t n = 0;
    // The size is tested first, so a buffer filled to its last byte is not read past its end.
    while (n < size && buf[n])
        ++n;
    return std::string(buf, n);
}

} // namespace

void TTablePack::Pack()
{
    if (!Active())
        throw EPackError("Table must be opened to be packed");
    const std::string type = GetTableType();
    if (type == "PARADOX")
        PackParadox();
    else if (type == "DBASE")
        PackDBase();
    else
        throw EPack_IncorrectTblType(ShortConcat("Incorrect table type: ", type));
}

std::string TTablePack::GetTableType()
{
    CURProps props{};
    CheckPackResult(DbiGetCursorProps(Handle(), &props));
    return ShortString(Text(props.szTableType, sizeof props.szTableType));
}

void TTablePack::PackDBase()
{
    // The cursor identifies the table, so name and driver type stay null; the last argument asks
    // for the indexes to be rebuilt.
    CheckPackResult(DbiPackTable(DBHandle(), Handle(), nullptr, nullptr, true));
}

void TTablePack::PackParadox()
{
    // The engine's descriptor holds DBIMAXTBLNAMELEN characters: a longer
    // name cut to fit would restructure another table.
    if (TableName().size() > static_cast<std::size_t>(DBIMAXTBLNAMELEN)) {
        MessageBeep(MB_ICONEXCLAMATION);
        throw EPack_DBLimit(ShortConcat("Table Pack Error: table name too long for the engine: ", TableName()));
    }
    CRTblDesc desc{};
    DbiCopyText(desc.szTblName, sizeof desc.szTblName, TableName().c_str());
    DbiCopyText(desc.szTblType, sizeof desc.szTblType, GetTableType().c_str());
    desc.bPack = true;

    DBIPATH dir{};
    // Asked while the table is still open; the handle opened below is pointed to the same
    // directory before the restructure.
    CheckPackResult(DbiGetDirectory(DBHandle(), true, dir));
    Close();
    hDBIDb db = nullptr;
    CheckPackResult(DbiOpenDatabase(nullptr, "STANDARD", dbiREADWRITE, dbiOPENEXCL, nullptr, 0, nullptr, nullptr, &db));
    try {
        CheckPackResult(DbiSetDirectory(db, dir));
        CheckPackResult(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false));
    } catch (...) {
        // The handle is released before the exception goes on. The table stays closed, since Open
        // is reached only after a successful restructure.
        DbiCloseDatabase(&db);
        throw;
    }
    DbiCloseDatabase(&db);
    Open();
}

void TTablePack::CheckPackResult(DBIResult code)
{
    if (code == DBIERR_NONE)
        return;
    // Zeroed first: the calls' own results are not examined, so a failing
    // call must not leave stray bytes to be shown.
    DBIErrInfo info{};
    DbiGetErrorInfo(false, &info);
    std::string message;
    // The detailed info counts only when it is about this very code; otherwise the engine's
    // general text for the code is used.
    if (info.iError == code) {
        message = ShortConcat(Text(info.szErrCode, sizeof info.szErrCode), "  ");
        for (const char* context : {info.szContext1, info.szContext2, info.szContext3, info.szContext4}) {
            // In the loop the arrays have become plain pointers, so the size is taken from the
            // member itself.
            const std::string c = Text(context, sizeof info.szContext1);
            if (!c.empty())
                message = ShortConcat(message + "  ", c);
        }
    } else {
        DBIMSG text{};
        DbiGetErrorString(code, text);
        message = Text(text, sizeof text);
    }
    const std::string full = ShortString("Table Pack Error: " + std::to_string(static_cast<unsigned>(code)) + ".  " + message);
    MessageBeep(MB_ICONEXCLAMATION);
    RaiseForCode(code, full);
}
