#pragma once
// The engine's one error type: a result code (the values the call interface
// hands out) and an English message that already names the file concerned.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace dbase {

using ResultCode = std::uint16_t;

// Result codes. The ones the packing component maps to its own exception
// classes keep their historical values; the others are this engine's own.
namespace rc {
constexpr ResultCode None = 0;
constexpr ResultCode NoConfigFile = 0x2104;
constexpr ResultCode TableDamaged = 0x2301;
constexpr ResultCode IndexDamaged = 0x2302;
constexpr ResultCode ReplaceLeftDamaged = 0x2303;
constexpr ResultCode SideFileForeign = 0x2304;
constexpr ResultCode ReadFailed = 0x2401;
constexpr ResultCode WriteFailed = 0x2402;
constexpr ResultCode DBLimit = 0x2511;
constexpr ResultCode InvalidParam = 0x2702;
constexpr ResultCode InvalidHndl = 0x2706;
constexpr ResultCode UnknownTblType = 0x2707;
constexpr ResultCode UnknownDB = 0x271E;
constexpr ResultCode NoSuchTable = 0x2728;
constexpr ResultCode NoSuchIndex = 0x2729;
constexpr ResultCode KeyExpression = 0x2740;
constexpr ResultCode TableInUse = 0x2801;
constexpr ResultCode NeedExclAccess = 0x280D;
constexpr ResultCode NotSupported = 0x3001;
constexpr ResultCode InvalidDBSpec = 0x3101;
}

// English text of a result code, as the call interface's error string gives it.
std::string ResultText(ResultCode code);

class DbError : public std::runtime_error {
public:
    DbError(ResultCode code, const std::string& message, int osError = 0)
        : std::runtime_error(message), FCode(code), FOsError(osError)
    {
    }
    ResultCode Code() const noexcept { return FCode; }
    // The system's error number behind the failure, 0 when the system gave none.
    int OsError() const noexcept { return FOsError; }

private:
    ResultCode FCode;
    int FOsError;
};

// Throws DbError(code, what + ": " + path + " (" + strerror(errno) + ")", errno).
[[noreturn]] void ThrowOsError(ResultCode code, const std::string& what, const std::string& path, int err);

} // namespace dbase
