// Replays the saved inputs of one harness without libFuzzer: every file of its regression folder
// (each one an input that once broke the program) and of its seed corpus goes once through the
// harness. Files or folders given on the command line are replayed instead.
#include "Harnais.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> fichiersDe(const fs::path& chemin) {
    std::vector<fs::path> fichiers;
    std::error_code erreur;
    if (fs::is_regular_file(chemin, erreur)) {
        fichiers.push_back(chemin);
    } else if (fs::is_directory(chemin, erreur)) {
        for (const auto& entree : fs::directory_iterator(chemin, erreur))
            if (entree.is_regular_file() && entree.path().filename().string().rfind("README", 0) != 0)
                fichiers.push_back(entree.path());
    }
    std::sort(fichiers.begin(), fichiers.end());
    return fichiers;
}

// A path for a message, as UTF-8: a path holds wchar_t on Windows, char elsewhere.
std::string nom(const fs::path& chemin) {
    const std::u8string u = chemin.u8string();
    return std::string(u.begin(), u.end());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> chemins;
    for (int i = 1; i < argc; ++i)
        chemins.emplace_back(argv[i]);
    if (chemins.empty()) chemins = {fs::path(DOSSIER_REGRESSIONS), fs::path(DOSSIER_CORPUS)};

    int rejoues = 0;
    for (const fs::path& chemin : chemins) {
        for (const fs::path& fichier : fichiersDe(chemin)) {
            std::ifstream flux(fichier, std::ios::binary);
            if (!flux) {
                std::fprintf(stderr, "illisible : %s\n", nom(fichier).c_str());
                return 1;
            }
            const std::string octets((std::istreambuf_iterator<char>(flux)),
                                     std::istreambuf_iterator<char>());
            // Named before the run, so that a crash says which input caused it.
            std::fprintf(stderr, "%s\n", nom(fichier).c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(octets.data()), octets.size());
            ++rejoues;
        }
    }
    std::printf("%d entrées rejouées\n", rejoues);
    // The seed corpus is never empty: finding nothing means the folders are not where expected.
    return rejoues > 0 ? 0 : 1;
}
