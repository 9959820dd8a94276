// The one instance of a window: created on first use by the factory that start-up registers (it
// knows what the window needs and runs its load steps), found again while it exists, gone once
// it is closed. Every window of the program is reached this way.
#pragma once

#include <QPointer>

#include <functional>
#include <type_traits>

template <class T> class FenetreUnique {
public:
    // The window, created (hidden, its load steps run) when it does not exist and creer is true.
    // Null when it does not exist and creer is false, or when no factory was registered (a
    // program without windows).
    static T* Instance(bool creer = true) {
        if (!Courante && creer && (Fabrique || std::is_default_constructible_v<T>)) {
            // A window that needs nothing of the rest of the program makes itself.
            T* f = nullptr;
            if (Fabrique)
                f = Fabrique();
            else if constexpr (std::is_default_constructible_v<T>)
                f = new T;
            // The factory may have given up (the window closed during its own load).
            if (!Courante) Courante = f;
        }
        return Courante.data();
    }
    // The window tells who it is as soon as it is built, so that operations its load steps run
    // already find it.
    static void enregistrer(T* fenetre) { Courante = fenetre; }
    // A window closed by its frame is no longer the one: the next use makes a new one.
    static void oublier(T* fenetre) {
        if (Courante == fenetre) Courante = nullptr;
    }
    static void definirFabrique(std::function<T*()> fabrique) { Fabrique = std::move(fabrique); }
    static void reinitialiser() {
        Courante = nullptr;
        Fabrique = nullptr;
    }

private:
    static inline QPointer<T> Courante;
    static inline std::function<T*()> Fabrique;
};
