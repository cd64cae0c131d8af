#pragma once
// The table components' error: an English message that names the table.
#include "Exception.h"

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
