#pragma once
// The error classes of the compression engine. Each carries a message and
// nothing else; which layer raised it is told by the class.
#include "Exception.h"

// Raised by the compression component and by the decoders on damaged input.
class ELzrw1Exception : public Exception {
public:
    using Exception::Exception;
};

// Raised by the LZH coder when its working tables cannot be had.
class ElzhException : public Exception {
public:
    using Exception::Exception;
};

// Raised by the LZRW1/KH coder when its hash table cannot be had.
class ELzrw1KHCompressor : public Exception {
public:
    using Exception::Exception;
};
