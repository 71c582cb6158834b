#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/content/ContentDatabase.h"

namespace horde {

class Engine;
class GameObject;

// F5 in the window: reads the content folder again and, when every file is sound, puts it in place of the
// running content and loads the running scene afresh, which restarts its level with the saved progress. A
// bad folder leaves the running content and level as they are and shows the error on screen until a reload
// succeeds.
class ContentReload {
public:
    ContentReload(ContentDatabase& live, std::string contentDir)
        : _live(live), _contentDir(std::move(contentDir)) {}
    ~ContentReload();

    // The error line when the folder was refused; nullopt when the new content runs from the next frame.
    std::optional<std::string> Reload(Engine& engine);

private:
    void ShowError(const std::string& line);
    void HideError();

    ContentDatabase& _live;
    std::string _contentDir;
    // The content replaced by the last reload: objects of the scene being unloaded may still hold its
    // templates and records until the load has run.
    std::unique_ptr<ContentDatabase> _retired;
    GameObject* _notice = nullptr;
};

}  // namespace horde
