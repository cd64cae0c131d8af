/*
 * Carries each Dbi call to the installed engine and, by default, answers it from DbfTable objects
 * and a directory kept in the database handle. The built-in engine runs its table and directory
 * calls inside Guard, which turns a thrown DbError or a failed allocation into a result code and
 * keeps the details in one record. All handles share that record and a success does not clear it,
 * so GetErrorInfo belongs right after the failing call, before another failure overwrites it.
 */
#include "Dbi.h"

#include "DbiHandles.h"
#include "FileUtil.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

void DbiCopyText(char* dest, std::size_t size, const char* text)
{
    if (size == 0)
        return;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n >= size) {
        n = size - 1;
        // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx), the cut
        // lies inside a character and moves back: with size 4 and the bytes 61 62 C3 A9, n goes
        // from 3 to 2 and only "ab" is kept.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(dest, text, n);
    dest[n] = 0;
}

namespace {

std::string CurrentDirectory()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// The built-in engine: dBase tables through DbfTable.
class DbaseEngine final : public IDbiEngine {
public:
    DBIResult GetCursorProps(hDBICur cur, CURProps* props) override
    {
        return Guard([&] {
            if (!cur || !cur->Table || !props)
                Fail(DBIERR_INVALIDHNDL, "No open table for the cursor handle");
            *props = CURProps{};
            const dbase::DbfTable& t = *cur->Table;
            DbiCopyText(props->szName, sizeof props->szName, t.Path().c_str());
            DbiCopyText(props->szTableType, sizeof props->szTableType, "DBASE");
            props->iFields = static_cast<std::uint16_t>(t.Header().Fields.size());
            props->iRecSize = t.RecordLength();
            props->iIndexes = 0;
            if (t.HasIndex()) {
                // An unreadable index does not fail the call: the tag count stays 0, while the
                // table level below is still 4.
                try {
                    props->iIndexes = static_cast<std::uint16_t>(t.Index().Tags.size());
                } catch (const dbase::DbError&) {
                }
            }
            props->iTblLevel = t.HasIndex() ? 4 : 3;
            const dbase::CodePage cp = t.TextCodePage();
            props->iCodePage = cp == dbase::CodePage::cp437 ? 437 : cp == dbase::CodePage::cp850 ? 850 : 1252;
            props->eOpenMode = dbiREADWRITE;
            props->eShareMode = t.Exclusive() ? dbiOPENEXCL : dbiOPENSHARED;
            props->bIndexed = cur->Indexed;
            props->iRecords = t.RecordCount();
        });
    }

    DBIResult PackTable(hDBIDb db, hDBICur cur, const char* tableName, const char* driverType, bool) override
    {
        return Guard([&] {
            if (driverType && *driverType && std::strcmp(driverType, "DBASE") != 0)
                Fail(DBIERR_NOTSUPPORTED, std::string("Tables of type ") + driverType + " cannot be packed");
            // A cursor takes precedence: its own table object is packed, and db and tableName are
            // not looked at. The unnamed last flag has no effect, since Pack rebuilds every tag
            // anyway.
            if (cur) {
                if (!cur->Table)
                    Fail(DBIERR_INVALIDHNDL, "No open table for the cursor handle");
                cur->Table->Pack();
                return;
            }
            if (!db)
                Fail(DBIERR_INVALIDHNDL, "No database handle");
            if (!tableName || !*tableName)
                Fail(DBIERR_INVALIDPARAM, "No table named to pack");
            // The exclusive open fails while the table is in use elsewhere. The table object is a
            // temporary, destroyed when the statement ends, also when Pack throws.
            dbase::DbfTable::Open(PathIn(db, tableName), true)->Pack();
        });
    }

    DBIResult GetDirectory(hDBIDb db, bool, char* dir) override
    {
        return Guard([&] {
            if (!db)
                Fail(DBIERR_INVALIDHNDL, "No database handle");
            if (!dir)
                Fail(DBIERR_INVALIDPARAM, "No buffer for the directory");
            // Refused rather than cut, as a shortened path would name another directory. 260 bytes
            // still fit, with the terminator, into the DBIMAXPATHLEN + 1 bytes the caller must
            // provide.
            if (db->Directory.size() > DBIMAXPATHLEN)
                Fail(DBIERR_DBLIMIT, "Directory name too long: " + db->Directory);
            DbiCopyText(dir, DBIMAXPATHLEN + 1, db->Directory.c_str());
        });
    }

    DBIResult OpenDatabase(const char* dbName, const char* dbType, DBIOpenMode, DBIShareMode, const char*,
                           std::uint16_t, void*, void*, hDBIDb* phDb) override
    {
        return Guard([&] {
            if (!phDb)
                Fail(DBIERR_INVALIDPARAM, "No place for the database handle");
            *phDb = nullptr;
            // The caller's handle is already null here, so a refusal below leaves no stale pointer
            // in it.
            if (dbName && *dbName)
                Fail(DBIERR_UNKNOWNDB, std::string("No database is named ") + dbName);
            if (dbType && *dbType && std::strcmp(dbType, "STANDARD") != 0)
                Fail(DBIERR_INVALIDDBSPEC, std::string("Unknown database type ") + dbType);
            *phDb = new DBIDatabase{CurrentDirectory()};
        });
    }

    DBIResult SetDirectory(hDBIDb db, const char* dir) override
    {
        return Guard([&] {
            if (!db)
                Fail(DBIERR_INVALIDHNDL, "No database handle");
            struct stat st;
            // A null or empty dir returns the handle to the process's working directory. The
            // handle changes only after the check, so a refused directory leaves the old one in
            // force.
            const std::string d = dir && *dir ? dir : CurrentDirectory();
            if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                Fail(DBIERR_INVALIDPARAM, "Not a directory: " + d);
            db->Directory = d;
        });
    }

    DBIResult DoRestructure(hDBIDb db, std::uint16_t count, CRTblDesc* desc, const char* saveAs, const char*,
                            const char*, bool analyzeOnly) override
    {
        return Guard([&] {
            if (!db)
                Fail(DBIERR_INVALIDHNDL, "No database handle");
            if (count != 1 || !desc)
                Fail(DBIERR_INVALIDPARAM, "A restructure takes one table descriptor");
            // strnlen keeps the read inside the field even when the caller filled it without a
            // terminator.
            const std::string type(desc->szTblType, strnlen(desc->szTblType, sizeof desc->szTblType));
            if (!type.empty() && type != "DBASE")
                Fail(DBIERR_UNKNOWNTBLTYPE, "Tables of type " + type + " are not handled by this engine");
            if (!desc->bPack || desc->iFldCount || desc->iIdxCount || (saveAs && *saveAs))
                Fail(DBIERR_NOTSUPPORTED, "Only packing a table in place is supported");
            const std::string name(desc->szTblName, strnlen(desc->szTblName, sizeof desc->szTblName));
            if (name.empty())
                Fail(DBIERR_INVALIDPARAM, "No table named to restructure");
            // An analysis ends after the descriptor checks; whether the table exists or can be
            // opened exclusively is not tried.
            if (analyzeOnly)
                return;
            dbase::DbfTable::Open(PathIn(db, name.c_str()), true)->Pack();
        });
    }

    DBIResult CloseDatabase(hDBIDb* phDb) override
    {
        return Guard([&] {
            if (!phDb || !*phDb)
                Fail(DBIERR_INVALIDHNDL, "No database handle");
            // Nulling the caller's variable makes a second close through it return
            // DBIERR_INVALIDHNDL instead of deleting twice.
            delete *phDb;
            *phDb = nullptr;
        });
    }

    // Stays outside Guard, so a null info does not replace the very error being asked for.
    DBIResult GetErrorInfo(bool, DBIErrInfo* info) override
    {
        if (!info)
            return DBIERR_INVALIDPARAM;
        *info = FLast;
        return DBIERR_NONE;
    }

    DBIResult GetErrorString(DBIResult code, char* message) override
    {
        if (!message)
            return DBIERR_INVALIDPARAM;
        DbiCopyText(message, DBIMAXMSGLEN + 1, dbase::ResultText(code).c_str());
        return DBIERR_NONE;
    }

private:
    // Must run inside Guard, which turns the exception into the call's return value.
    [[noreturn]] static void Fail(DBIResult code, const std::string& message) { throw dbase::DbError(code, message); }

    // An absolute name bypasses the handle's directory: "/x/a.dbf" stays as it is, while "a.dbf"
    // with the directory "/data" becomes "/data/a.dbf".
    static std::string PathIn(hDBIDb db, const char* name)
    {
        if (name[0] == '/')
            return name;
        return db->Directory + "/" + name;
    }

    // Exceptions of other types pass through to the caller unrecorded.
    template <typename F>
    DBIResult Guard(F&& f)
    {
        try {
            f();
            return DBIERR_NONE;
        } catch (const dbase::DbError& e) {
            Record(e.Code(), e.what());
            return e.Code();
        } catch (const std::bad_alloc&) {
            Record(dbase::rc::DBLimit, "Not enough memory");
            return dbase::rc::DBLimit;
        }
    }

    void Record(DBIResult code, const std::string& detail)
    {
        FLast = DBIErrInfo{};
        FLast.iError = code;
        DbiCopyText(FLast.szErrCode, sizeof FLast.szErrCode, dbase::ResultText(code).c_str());
        // A context holds 127 characters: a longer detail goes on in the
        // next ones, cut at blanks, so that the message reads whole.
        char* contexts[] = {FLast.szContext1, FLast.szContext2, FLast.szContext3, FLast.szContext4};
        std::string rest = detail;
        // Text that does not fit into the four contexts is dropped.
        for (char* context : contexts) {
            if (rest.empty())
                break;
            std::size_t n = rest.size();
            if (n > DBIMAXMSGLEN) {
                // Searching back from index 127 lets a blank there end a full piece of 127
                // characters. A 200-character detail whose last blank within reach is at index 120
                // gives pieces of 120 and 79, without the blank between them.
                n = rest.rfind(' ', DBIMAXMSGLEN);
                if (n == std::string::npos || n == 0)
                    n = DBIMAXMSGLEN;
            }
            DbiCopyText(context, sizeof FLast.szContext1, rest.substr(0, n).c_str());
            // DbiCopyText may have stopped earlier to keep a UTF-8 character whole, so the stored
            // length is measured and the bytes left out go to the next context.
            n = std::strlen(context);
            rest = rest.substr(n);
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
        }
    }

    DBIErrInfo FLast{};
};

DbaseEngine& BuiltIn()
{
    static DbaseEngine engine;
    return engine;
}

// Null stands for the built-in engine. An installed engine is not owned here and must outlive its
// use.
IDbiEngine* gEngine = nullptr;

IDbiEngine& Engine()
{
    return gEngine ? *gEngine : BuiltIn();
}

} // namespace

// The result is never null, so passing it back later restores the previous engine; the built-in
// engine's own address is stored as null again.
IDbiEngine* DbiSetEngine(IDbiEngine* engine)
{
    IDbiEngine* old = gEngine ? gEngine : &BuiltIn();
    gEngine = engine == &BuiltIn() ? nullptr : engine;
    return old;
}

DBIResult DbiGetCursorProps(hDBICur hCursor, CURProps* props)
{
    return Engine().GetCursorProps(hCursor, props);
}

DBIResult DbiPackTable(hDBIDb hDb, hDBICur hCursor, const char* tableName, const char* driverType, bool regenIdxs)
{
    return Engine().PackTable(hDb, hCursor, tableName, driverType, regenIdxs);
}

DBIResult DbiGetDirectory(hDBIDb hDb, bool defaultDir, char* dir)
{
    return Engine().GetDirectory(hDb, defaultDir, dir);
}

DBIResult DbiOpenDatabase(const char* dbName, const char* dbType, DBIOpenMode openMode, DBIShareMode shareMode,
                          const char* password, std::uint16_t optFields, void* optFieldDesc, void* optParams,
                          hDBIDb* phDb)
{
    return Engine().OpenDatabase(dbName, dbType, openMode, shareMode, password, optFields, optFieldDesc, optParams,
                                 phDb);
}

DBIResult DbiSetDirectory(hDBIDb hDb, const char* dir)
{
    return Engine().SetDirectory(hDb, dir);
}

DBIResult DbiDoRestructure(hDBIDb hDb, std::uint16_t descCount, CRTblDesc* desc, const char* saveAs,
                           const char* keyViolName, const char* problemsName, bool analyzeOnly)
{
    return Engine().DoRestructure(hDb, descCount, desc, saveAs, keyViolName, problemsName, analyzeOnly);
}

DBIResult DbiCloseDatabase(hDBIDb* phDb)
{
    return Engine().CloseDatabase(phDb);
}

DBIResult DbiGetErrorInfo(bool full, DBIErrInfo* info)
{
    return Engine().GetErrorInfo(full, info);
}

DBIResult DbiGetErrorString(DBIResult code, char* message)
{
    return Engine().GetErrorString(code, message);
}
