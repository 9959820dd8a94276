// Removes the loader's non-modal message boxes before a Banc goes. Demarrage::Arreter deletes
// the top-level widgets from one list taken beforehand; a box parented to the main window goes
// with that window and would then be visited after it was deleted. Declare it right after the
// Banc, so that it is destroyed first.
#pragma once

#include <QApplication>
#include <QMessageBox>

struct SansMessages {
    SansMessages() = default;
    SansMessages(const SansMessages&) = delete;
    SansMessages& operator=(const SansMessages&) = delete;
    ~SansMessages() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                delete w;
    }
};
