// Why a file or a device could not be used, in French: the system's own texts are English (or in
// whatever language the system speaks), and QFile's are always English.
#pragma once

#include <QFileDevice>
#include <QString>

namespace Raisons {

// The reason for a system error number (errno), as a French phrase without a capital or a final
// full stop, to follow a colon: "permission refusée", "plus de place sur le disque". A number
// without a French text of its own gives the system's text and the number, as a last resort.
QString systeme(int numero);

#ifdef Q_OS_WIN
// The reason for a Windows error code (GetLastError()): systeme()'s text for the error number
// that means the same, otherwise the system's own text and the code.
QString windows(unsigned long code);
#endif

// The system error number whose text this is, in the current language or in English (the texts
// Qt copies into its own messages); 0 when none matches.
int numeroDuTexte(const QString& texteSysteme);

// The reason for a failure QFile reports, from its error code and what the path is now (QFile
// only gives a coarse code and an English text). ecriture: the file was being written.
QString fichier(QFileDevice::FileError erreur, const QString& chemin, bool ecriture);

} // namespace Raisons
