#include "TableAccess.h"

#include "BackupSet.h"
#include "DbError.h"
#include "FileOps.h"
#include "FileUtil.h"
#include "Refusal.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace backupset {

namespace {

constexpr const char* kInUse = "table utilisée par un autre programme";
constexpr const char* kNoLock = "table impossible à verrouiller";

// The engine's refusals, in the program's words.
[[noreturn]] void Refuse(const dbase::DbError& e, const std::string& table)
{
    using namespace dbase;
    switch (e.Code()) {
    case rc::TableInUse: throw ERefused(kInUse);
    case rc::SideFileForeign:
    case rc::ReplaceLeftDamaged:
        throw ERefused(ShortString("fichiers en attente à côté de la table, à déplacer : " + std::string(e.what())));
    case rc::TableDamaged: throw ERefused(ShortString("table " + table + " endommagée"));
    default: break;
    }
    std::string reason = kNoLock;
    if (e.OsError() != 0)
        reason += std::string(" (") + std::strerror(e.OsError()) + ")";
    throw ERefused(reason);
}

} // namespace

std::string IndexOf(const std::string& table)
{
    return ReplaceLast3(table, "mdx");
}

std::unique_ptr<dbase::DbfTable> OpenForBackup(const std::string& table)
{
    if (!IsPlainFile(table))
        return nullptr;
    try {
        return dbase::DbfTable::Open(table, false);
    } catch (const dbase::DbError& e) {
        if (e.Code() == dbase::rc::NoSuchTable)
            return nullptr;
        Refuse(e, table);
    }
}

std::unique_ptr<dbase::TableReplacement> TakeForRestore(const std::string& table)
{
    // A table that is there but cannot be written would get no safety copy
    // and then be replaced: refused before anything changes.
    if (!FilePresent(table) && Exists(table))
        RaiseIO(EACCES);
    // A directory that is not there holds no table to replace.
    struct stat dir{};
    if (::stat(dbase::DirectoryOf(table).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        RaiseIO(ENOENT);
    try {
        return std::make_unique<dbase::TableReplacement>(table, dbase::TableReplacement::Options{"db_", "md_"});
    } catch (const dbase::DbError& e) {
        Refuse(e, table);
    }
}

} // namespace backupset
