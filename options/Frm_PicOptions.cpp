#include "Frm_PicOptions.h"

#include <QPointer>

namespace {
QPointer<Frm_PicOptions> Unique;
}

Frm_PicOptions::Frm_PicOptions() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Frm_PicOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pic Options"));
}

Frm_PicOptions* Frm_PicOptions::Instance(bool creer) {
    if (!Unique && creer)
        Unique = new Frm_PicOptions;
    return Unique.data();
}

void Frm_PicOptions::Afficher() { Instance()->show(); }
