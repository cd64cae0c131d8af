#pragma once
// Text files as the run time offers them: lines of single-byte text ended
// by CR LF on writing; on reading a line ends at CR (an LF right after it
// is skipped), Ctrl-Z ends the file, characters past the 255th of a line
// are skipped and lines past the end read as empty. The operations marked
// "raises" throw EInOutError.
#include "Exception.h"

#include <cstdio>
#include <string>

class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

class TTextFile {
public:
    TTextFile() = default;
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Creates or empties the file for writing; false when it cannot.
    bool Rewrite(const std::string& fileName);
    // Opens an existing file for reading; false when it cannot.
    bool Reset(const std::string& fileName);
    // The same on a file opened already (the handle is the text file's from
    // now on, closed with it, or at once when false).
    bool Reset(int handle, const std::string& fileName);
    bool Rewrite(int handle, const std::string& fileName);
    bool IsOpen() const { return FFile != nullptr; }

    void Writeln(const std::string& text); // raises
    std::string Readln();                  // raises
    void Close();                          // raises

private:
    [[noreturn]] void Fail(int code);
    std::FILE* FFile = nullptr;
    std::string FName;
    bool FAtEnd = false;
};

// Whether the file can be opened for reading and writing (it is closed at once).
bool FilePresent(const std::string& fileName);
