#include "texte/Raisons_p.h"

#include <cstring>
#include <locale.h>

namespace Raisons {

QStringList textesDuSysteme(int numero) {
    QStringList l{texteSysteme(numero)};
    // In English whatever the user's language: Qt writes some texts in English while strerror()
    // speaks the user's.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (c) l << QString::fromLocal8Bit(strerror_l(numero, c));
    return l;
}

} // namespace Raisons
