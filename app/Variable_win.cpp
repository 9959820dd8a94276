// The Windows half of the settings store: QSettings keeps it in the registry, where the only
// failure a user meets is a key they may not write.
#include "app/Variable_p.h"

#include "texte/Raisons.h"

#include <cerrno>

namespace Variable {

QString nonEcrit(const QString& magasin) {
    return QStringLiteral("la clé du registre « %1 » ne peut pas être écrite (%2)")
        .arg(magasin, Raisons::systeme(EACCES));
}

} // namespace Variable
