// A runtime with the piece catalogue and a loader on an otherwise empty screen, for tests that
// build boards from level records the way the game screen does (part of the shared test scenes,
// tests/support).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/piece_setup.h"
#include "support/board_layout.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"

namespace boardtest {

using scenes::Entry;
using scenes::record;

// A fresh directory for one test, unique across test processes running side by side.
inline std::filesystem::path uniqueDirectory(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        prefix + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

inline void package(const std::string& name, const levels::Save& s) {
    const auto bytes = levels::encodeSave(s);
    platform::resources::add(name, bytes);
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = uniqueDirectory("acequia-board-");
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        platform::files::dataDirectory() = platform::files::Directory(dataDir);
        platform::files::developmentDirectory() = platform::files::Directory();
        levels::LoadingOverlay::hide = [this] { ++overlayHidden; };
        state::LevelButton::current_level = 1;
        state::PlayMonitor::nivelActual = kLevel;
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
    }

    void TearDown() override {
        for (const auto& n : packaged) platform::resources::remove(n);
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory();
    }

    void packageLevel(const levels::Save& s, int level = kLevel) {
        package("gm" + std::to_string(level), s);
        packaged.push_back("gm" + std::to_string(level));
    }
    void packageSolution(const levels::Save& s, int level = kLevel) {
        package("so" + std::to_string(level), s);
        packaged.push_back("so" + std::to_string(level));
    }

    // Adds the loader (with the game screen's template list unless one is given) and runs its
    // start-up and the pieces' first runs.
    levels::SaveLoadManager& startLoader(std::vector<platform::TemplateRef> templates = {}) {
        platform::Node& n = rt.createNode("SaveLoadManager");
        auto& l = n.add<levels::SaveLoadManager>();
        l.templates = templates.empty() ? content::pieceTemplates(rt) : std::move(templates);
        rt.flushFirstRuns();
        return l;
    }

    // Builds one piece through the loader and returns its root.
    platform::Node* loadOne(const std::string& name, platform::Vec3 at = {0, scenes::kGround, 0},
                            const std::string& code = "N") {
        packageLevel(record({{name, at, code}}));
        startLoader();
        auto pieces = rt.findAllWithTag("Pieza");
        return pieces.empty() ? nullptr : pieces.front();
    }

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }

    std::vector<platform::Node*> livePieces() const {
        std::vector<platform::Node*> out;
        for (auto* n : rt.findAllWithTag("Pieza"))
            if (!n->removalPending()) out.push_back(n);
        return out;
    }

    static constexpr int kLevel = 147;  // a level number no world packages
    platform::Runtime rt;
    std::filesystem::path dataDir;
    std::vector<std::string> packaged;
    int overlayHidden = 0;
};

inline std::string materialName(const platform::Node* n) {
    if (!n) return "<no node>";
    auto* r = n->get<platform::MeshRenderer>();
    if (!r || !r->sharedMaterial()) return "<none>";
    return r->sharedMaterial()->name;
}

// Children of `root` built from a template (their names end in "(Clone)") whose name starts with `prefix`.
inline std::vector<platform::Node*> clonesNamed(const platform::Node& root, const std::string& prefix) {
    std::vector<platform::Node*> out;
    for (auto* c : root.children())
        if (c->name().rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace boardtest
