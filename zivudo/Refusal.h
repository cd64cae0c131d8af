#pragma once
// An operation refused before it changed anything, with the short French
// reason that its message shows under "Sauvegarde impossible" or
// "Récupération impossible".
#include "Exception.h"

#include <string>

namespace backupset {

class ERefused : public Exception {
public:
    using Exception::Exception;
};

// The reason given for something at a name the program keeps for its own
// files (a marker, an aside directory, a file in it) that the program did
// not make there: it is left as it is, and the user is told what to do.
inline std::string NotOursReason(const std::string& name, bool directory)
{
    return name + (directory ? " : ce n'est pas un dossier de sauvegarde, déplacez-le ou supprimez-le"
                             : " : ce n'est pas un fichier de sauvegarde, déplacez-le ou supprimez-le");
}

} // namespace backupset
