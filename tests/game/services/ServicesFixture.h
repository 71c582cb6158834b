#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/services/PublisherCapture.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A fresh engine, a fresh in-memory preference store, and the publisher layer writing to a file of this test.
class ServicesFixture : public EngineFixture {
protected:
    ServicesFixture() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
    }

    std::vector<nlohmann::json> Calls() const { return publisher.Calls(); }
    // The calls of one kind ("level_start", "event", ...).
    std::vector<nlohmann::json> Calls(const std::string& call) const { return publisher.Calls(call); }
    std::vector<std::string> EventNames() const { return publisher.EventNames(); }

    PublisherCapture publisher;
    MemoryPrefsStore* store;
};

}  // namespace horde::testing
