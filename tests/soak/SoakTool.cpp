// Helper of the soak and kill scripts:
//   horde_soak_tool winnable FROM TO [--in-order]
//                                         writes a content folder whose levels the bot wins one after another
//                                         (--in-order: the list repeats in order, no random levels)
//   horde_soak_tool read PREFS KEY...     opens the preference store as the game does and prints KEY=VALUE
//                                         lines (VALUE empty for a missing key); exit 1 when the store does
//                                         not open or is moved aside as unreadable
//   horde_soak_tool save-kills FOLDER [ROUNDS]
//                                         kills a saving process inside each step of a save, round after
//                                         round, on a store in FOLDER (see SaveKills.h); ROUNDS 0 or none:
//                                         one round per step; exit 1 at the first store that does not hold
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/soak/SaveKills.h"
#include "tests/soak/WinnableContent.h"

namespace {

bool AnyMovedAside(const std::filesystem::path& prefs) {
    std::error_code ec;
    const std::filesystem::path dir = prefs.parent_path().empty() ? "." : prefs.parent_path();
    const std::string prefix = prefs.filename().string() + ".corrupt-";
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

int Read(int argc, char** argv) {
    const std::filesystem::path path = argv[2];
    if (AnyMovedAside(path)) {
        std::cerr << path.string() << ": a store was moved aside before this check\n";
        return 1;
    }
    auto store = horde::SqlitePrefsStore::Open(path.string());
    if (!store) {
        std::cerr << path.string() << ": the store does not open\n";
        return 1;
    }
    if (AnyMovedAside(path)) {
        std::cerr << path.string() << ": the store was unreadable and was moved aside\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        std::cout << argv[i] << "=";
        if (auto value = store->GetInt(argv[i])) std::cout << *value;
        std::cout << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool inOrder = argc == 5 && std::string(argv[4]) == "--in-order";
    if (command == "winnable" && (argc == 4 || inOrder)) {
        const std::string error = horde::testing::MakeWinnableContent(argv[2], argv[3], !inOrder);
        if (!error.empty()) std::cerr << error << "\n";
        return error.empty() ? 0 : 1;
    }
    if (command == "read" && argc >= 3) return Read(argc, argv);
    if (command == "save-kills" && (argc == 3 || argc == 4)) {
        const int rounds = argc == 4 ? std::atoi(argv[3]) : 0;
        std::string report;
        const std::string error = horde::testing::RunSaveKills(argv[2], rounds, report);
        if (!error.empty()) {
            std::cerr << "save kills: FAIL: " << error << "\n";
            return 1;
        }
        std::cout << report << "\n";
        return 0;
    }
    std::cerr
        << "usage: horde_soak_tool winnable FROM TO [--in-order] | read PREFS KEY... | save-kills FOLDER "
           "[ROUNDS]\n";
    return 2;
}
