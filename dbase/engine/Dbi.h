#pragma once
// The engine's call interface, with the old engine's names, records and
// result codes. Every function dispatches through one replaceable engine
// (DbiSetEngine), so a test can choose the results the caller sees.
#include "DbError.h"

#include <cstdint>

using DBIResult = std::uint16_t;

constexpr DBIResult DBIERR_NONE = 0;
constexpr DBIResult DBIERR_INVALIDPARAM = dbase::rc::InvalidParam;
constexpr DBIResult DBIERR_INVALIDHNDL = dbase::rc::InvalidHndl;
constexpr DBIResult DBIERR_INVALIDDBSPEC = dbase::rc::InvalidDBSpec;
constexpr DBIResult DBIERR_NOCONFIGFILE = dbase::rc::NoConfigFile;
constexpr DBIResult DBIERR_NOSUCHTABLE = dbase::rc::NoSuchTable;
constexpr DBIResult DBIERR_NOTSUPPORTED = dbase::rc::NotSupported;
constexpr DBIResult DBIERR_UNKNOWNTBLTYPE = dbase::rc::UnknownTblType;
constexpr DBIResult DBIERR_UNKNOWNDB = dbase::rc::UnknownDB;
constexpr DBIResult DBIERR_NEEDEXCLACCESS = dbase::rc::NeedExclAccess;
constexpr DBIResult DBIERR_DBLIMIT = dbase::rc::DBLimit;

constexpr int DBIMAXNAMELEN = 31;
constexpr int DBIMAXPATHLEN = 260;
constexpr int DBIMAXTBLNAMELEN = 260;
constexpr int DBIMAXMSGLEN = 127;

using DBINAME = char[DBIMAXNAMELEN + 1];
using DBIPATH = char[DBIMAXPATHLEN + 1];
using DBITBLNAME = char[DBIMAXTBLNAMELEN + 1];
using DBIMSG = char[DBIMAXMSGLEN + 1];

// Handles: a database (a directory) and a cursor (an open table).
struct DBIDatabase;
struct DBICursor;
using hDBIDb = DBIDatabase*;
using hDBICur = DBICursor*;

enum DBIOpenMode { dbiREADWRITE = 0, dbiREADONLY = 1 };
enum DBIShareMode { dbiOPENSHARED = 0, dbiOPENEXCL = 1 };

struct CURProps {
    DBITBLNAME szName;       // the table's path
    DBINAME szTableType;     // "DBASE"
    std::uint16_t iFields;
    std::uint16_t iRecSize;
    std::uint16_t iIndexes;  // tags of the production index
    std::uint16_t iTblLevel;
    std::uint16_t iCodePage;
    DBIOpenMode eOpenMode;
    DBIShareMode eShareMode;
    bool bIndexed;           // the cursor walks an index order
    std::uint32_t iRecords;  // records in the file, deleted ones included
};

// Table descriptor of a restructure; only a pack is supported.
struct CRTblDesc {
    DBITBLNAME szTblName;
    DBINAME szTblType;
    DBITBLNAME szErrTblName;
    DBINAME szUserName;
    DBINAME szPassword;
    bool bProtected;
    bool bPack;
    std::uint16_t iFldCount;
    void* pecrFldOp;
    void* pfldDesc;
    std::uint16_t iIdxCount;
    void* pecrIdxOp;
    void* pidxDesc;
    std::uint16_t iSecRecCount;
    void* pecrSecOp;
    void* psecDesc;
    std::uint16_t iValChkCount;
    void* pecrValChkOp;
    void* pvchkDesc;
    std::uint16_t iRintCount;
    void* pecrRintOp;
    void* printDesc;
    std::uint16_t iOptParams;
    void* pfldOptParams;
    void* pOptData;
};

struct DBIErrInfo {
    DBIResult iError;
    DBIMSG szErrCode;
    DBIMSG szContext1;
    DBIMSG szContext2;
    DBIMSG szContext3;
    DBIMSG szContext4;
};

class IDbiEngine {
public:
    virtual ~IDbiEngine() = default;
    virtual DBIResult GetCursorProps(hDBICur hCursor, CURProps* props) = 0;
    virtual DBIResult PackTable(hDBIDb hDb, hDBICur hCursor, const char* tableName, const char* driverType,
                                bool regenIdxs) = 0;
    virtual DBIResult GetDirectory(hDBIDb hDb, bool defaultDir, char* dir) = 0;
    virtual DBIResult OpenDatabase(const char* dbName, const char* dbType, DBIOpenMode openMode,
                                   DBIShareMode shareMode, const char* password, std::uint16_t optFields,
                                   void* optFieldDesc, void* optParams, hDBIDb* phDb) = 0;
    virtual DBIResult SetDirectory(hDBIDb hDb, const char* dir) = 0;
    virtual DBIResult DoRestructure(hDBIDb hDb, std::uint16_t descCount, CRTblDesc* desc, const char* saveAs,
                                    const char* keyViolName, const char* problemsName, bool analyzeOnly) = 0;
    virtual DBIResult CloseDatabase(hDBIDb* phDb) = 0;
    virtual DBIResult GetErrorInfo(bool full, DBIErrInfo* info) = 0;
    virtual DBIResult GetErrorString(DBIResult code, char* message) = 0;
};

// Installs an engine (nullptr: the built-in dBase engine); returns the one
// that was installed before.
IDbiEngine* DbiSetEngine(IDbiEngine* engine);

DBIResult DbiGetCursorProps(hDBICur hCursor, CURProps* props);
DBIResult DbiPackTable(hDBIDb hDb, hDBICur hCursor, const char* tableName, const char* driverType, bool regenIdxs);
DBIResult DbiGetDirectory(hDBIDb hDb, bool defaultDir, char* dir);
DBIResult DbiOpenDatabase(const char* dbName, const char* dbType, DBIOpenMode openMode, DBIShareMode shareMode,
                          const char* password, std::uint16_t optFields, void* optFieldDesc, void* optParams,
                          hDBIDb* phDb);
DBIResult DbiSetDirectory(hDBIDb hDb, const char* dir);
DBIResult DbiDoRestructure(hDBIDb hDb, std::uint16_t descCount, CRTblDesc* desc, const char* saveAs,
                           const char* keyViolName, const char* problemsName, bool analyzeOnly);
DBIResult DbiCloseDatabase(hDBIDb* phDb);
DBIResult DbiGetErrorInfo(bool full, DBIErrInfo* info);
DBIResult DbiGetErrorString(DBIResult code, char* message);

// Copies text into a fixed buffer of size bytes (terminator included),
// never cutting a UTF-8 character.
void DbiCopyText(char* dest, std::size_t size, const char* text);
