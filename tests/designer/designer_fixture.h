// A runtime with the game's templates and screens for the designer tests, a designer controller
// on an empty scene, and the pieces it placed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/design_movers.h"
#include "board/piece_setup.h"
#include "board/play_links.h"
#include "content/content.h"
#include "content/pieces.h"
#include "content/relay_templates.h"
#include "designer/designer.h"
#include "designer/saving.h"
#include "levels/family_piece.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "state/level_state.h"

namespace designer_test {

using designer::UIManagerScriptDesign;
using platform::Node;

class DesignerTest : public ::testing::Test {
protected:
    platform::Runtime rt;
    UIManagerScriptDesign* ctrl = nullptr;

    void SetUp() override {
        state::resetLevelState();
        board::RotateRequests::design = {};
        content::registerAll(rt);
        ctrl = &rt.createNode("UIManagerScriptDesign").add<UIManagerScriptDesign>();
        ctrl->templates = content::pieceTemplates(rt);
        for (auto t : content::relayTemplates(rt)) ctrl->templates.push_back(t);
        rt.flushFirstRuns();
    }
    void TearDown() override {
        state::resetLevelState();
        platform::files::developmentDirectory() = {};
        platform::files::dataDirectory() = {};
        designer::SaveSettings::platform = levels::Platform::Desktop;
        board::MoveBloqueDesign2::resetBounds();
    }

    // The live pieces on the board, in creation order.
    std::vector<Node*> pieces() {
        std::vector<Node*> out;
        for (Node* n : rt.findAllWithTag("Pieza"))
            if (!n->removalPending()) out.push_back(n);
        return out;
    }
    std::vector<std::string> pieceNames() {
        std::vector<std::string> out;
        for (Node* n : pieces()) out.push_back(n->name());
        return out;
    }
    levels::PieceFlags flags(Node& piece, levels::Family f) {
        auto r = levels::familyFlags(piece, f);
        EXPECT_TRUE(r.has_value()) << piece.name() << " carries no " << levels::familyName(f);
        return r.value_or(levels::PieceFlags{});
    }
    // A template named `name` with the family behaviour `B` (a movable body like the catalogue's).
    template <class B>
    platform::TemplateRef defineTemplate(const std::string& name) {
        return rt.defineTemplate(name, [](Node& root) {
            root.setTag("Pieza");
            root.add<B>();
        });
    }
};

}  // namespace designer_test
