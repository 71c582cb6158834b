#include "app/GameApp.h"

#include <iostream>
#include <vector>

#include "app/App.h"
#include "app/ArgumentText.h"
#include "app/Balance.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentChecks.h"
#include "game/ContentTypes.h"

namespace horde {

namespace {

constexpr int kBadInput = 2;

// --check-content: every error of the folder, one line each, or a line saying it is sound.
int CheckContentFolder(const std::string& contentDir) {
    RegisterAllContentTypes(ContentRegistry::Instance());
    std::vector<ContentError> errors = ContentLoader::CheckAll(contentDir);
    if (errors.empty()) {
        // What the game asks beyond the loader needs the loaded folder.
        ContentDatabase content;
        if (auto error = ContentLoader::LoadAll(contentDir, content))
            errors.push_back(*error);
        else if (auto gameError = CheckGameContent(content, contentDir))
            errors.push_back(*gameError);
    }
    for (const ContentError& error : errors) std::cerr << error.Line() << "\n";
    if (!errors.empty()) {
        std::cerr << "horde: --check-content: " << errors.size()
                  << (errors.size() == 1 ? " error" : " errors") << " in " << PathForError(contentDir)
                  << "\n";
        return kBadInput;
    }
    std::cout << "horde: --check-content: " << PathForError(contentDir) << " is sound\n";
    return 0;
}

}  // namespace

int RunGame(RunOptions options) {
    if (options.balanceSeeds) return RunBalance(options);
    if (options.checkContent) return CheckContentFolder(options.contentDir);
    App app(std::move(options));
    if (const int status = app.Init()) return status;
    while (app.Frame()) {
    }
    return app.Shutdown();
}

}  // namespace horde
