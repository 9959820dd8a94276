// What each platform's half of the reasons gives the part they share.
#pragma once

#include <QString>
#include <QStringList>

namespace Raisons {

// The system's own text for an error number (strerror()).
QString texteSysteme(int numero);

// Every text this system gives for what the error number means, in the user's language and in
// English: Qt copies the system's texts into its messages (a port that would not open), in one
// language or the other.
QStringList textesDuSysteme(int numero);

} // namespace Raisons
