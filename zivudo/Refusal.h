#pragma once
// An operation refused before it changed anything, with the short French
// reason that its message shows under "Sauvegarde impossible" or
// "Récupération impossible".
#include "Exception.h"

namespace backupset {

class ERefused : public Exception {
public:
    using Exception::Exception;
};

} // namespace backupset
