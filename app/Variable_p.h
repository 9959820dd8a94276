// What each platform's half of the settings store gives the part they share.
#pragma once

#include <QString>

namespace Variable {

// Why the settings store could not be written, for "Paramètres non enregistrés : ...": the file
// and the system's reason on Unix, the registry key on Windows. magasin: QSettings::fileName().
QString nonEcrit(const QString& magasin);

} // namespace Variable
