// The game screen's menu behaviours.
#include "menus/game_ui.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "board/play_links.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "state/level_state.h"

namespace menus {

// --- UIManagerScript ---

bool UIManagerScript::giroDerecha() {
    // The flags live in RotateRequests::game, shared with the board code; this class raises and
    // reads them but does not lower them.
    return board::RotateRequests::game.giroDerecha;
}
bool UIManagerScript::giroIzda() {
    return board::RotateRequests::game.giroIzda;
}
void UIManagerScript::RotacionDerecha() {
    board::RotateRequests::game.giroDerecha = true;
}
void UIManagerScript::RotacionIzquierda() {
    board::RotateRequests::game.giroIzda = true;
}

void UIManagerScript::botonNextDown() {
    // The selected level and the played level are separate counters, so both move: 4 and 4 become
    // 5 and 5, the second one in callNext().
    state::LevelButton::current_level += 1;
    callNext();
}

void UIManagerScript::callNext() {
    platform::log::write(std::to_string(state::PlayMonitor::nivelActual));
    // Raised before the screen is loaded, because UIManagerScript2 picks its template from this
    // number when it first runs. The log line above shows the old number.
    state::PlayMonitor::nivelActual += 1;
    runtime().loadScreen("Game");
}

void UIManagerScript::botonHomeDown() {
    runtime().loadScreen("Home");
}

void UIManagerScript::doLoadScene() {
    runtime().loadScreen("SelLevel1");
}

void UIManagerScript::showSolution() {
    if (cajaSolution) cajaSolution->setActive(true);
    // Locks the pieces while the question is open; if the player accepts, doSolucionLevel() sets
    // this flag again for the side it switches to.
    state::PlayMonitor::piezasMovibles = false;
}

void UIManagerScript::cancelSolution() {
    if (cajaSolution) cajaSolution->setActive(false);
}

void UIManagerScript::okSolution() {
    if (cajaSolution) cajaSolution->setActive(false);
    // This toggles, so accepting while the solution is on the board brings the saved board back.
    // Without a loader the call only closes the box.
    if (levels::SaveLoadManager::instance) levels::SaveLoadManager::instance->doSolucionLevel();
}

bool UIManagerScript::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"RotacionDerecha", &UIManagerScript::RotacionDerecha},
                               {"RotacionIzquierda", &UIManagerScript::RotacionIzquierda},
                               {"botonNextDown", &UIManagerScript::botonNextDown},
                               {"callNext", &UIManagerScript::callNext},
                               {"botonHomeDown", &UIManagerScript::botonHomeDown},
                               {"doLoadScene", &UIManagerScript::doLoadScene},
                               {"showSolution", &UIManagerScript::showSolution},
                               {"cancelSolution", &UIManagerScript::cancelSolution},
                               {"okSolution", &UIManagerScript::okSolution}});
}

// --- UIManagerScript1 ---

void UIManagerScript1::botonMenuDown() {
    runtime().loadScreen("SelLevel1");
}

void UIManagerScript1::salvarEscena() {
    respawns = runtime().findAllWithTag(levels::kPieceTag);
    levels::Save save;  // the list of codes stays empty
    save.level = state::PlayMonitor::nivelActual;
    for (platform::Node* n : respawns) {
        // Skipped before anything is appended, so the name and the three coordinate lists stay the
        // same length and entry i describes one piece in all four.
        if (n->removalPending()) continue;
        platform::Vec3 p = n->position();
        save.pieza.push_back(n->name());
        save.positionx.push_back(p.x);
        save.positiony.push_back(p.y);
        save.positionz.push_back(p.z);
    }
    std::string error;
    if (!levels::writeRecord(levels::exportedBoard(save.level), levels::loaderDirectories(), save, &error))
        platform::log::write("The board could not be written: " + error + ".");
}

bool UIManagerScript1::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"botonMenuDown", &UIManagerScript1::botonMenuDown},
                               {"salvarEscena", &UIManagerScript1::salvarEscena}});
}

// --- UIManagerScript2 ---

void UIManagerScript2::onFirstRun() {
    int n = state::PlayMonitor::nivelActual;
    // Level N uses template N - 1, except that level 0 uses template 1: 0 gives 1, 1 gives 0, 2
    // gives 1 and 5 gives 4. Levels 0 and 2 therefore share a template.
    int index = n == 0 ? 1 : n - 1;
    nivel = index;
    // Catches a negative level as well as a short list or an empty entry; `nivel` has already been
    // set by then.
    if (index < 0 || index >= static_cast<int>(levelTemplates.size()) || !levelTemplates[index]) {
        platform::log::write("There is no level template at position " + std::to_string(index) + ".");
        return;
    }
    runtime().instantiate(levelTemplates[index], {}, {});
}

// --- SetContent ---

namespace {

std::shared_ptr<platform::Material> cement() {
    // Created on the first call and then shared, so each mesh given cement refers to the same
    // material object and a change to it shows on all of them.
    static std::shared_ptr<platform::Material> m =
        std::make_shared<platform::Material>(platform::Color{0.72f, 0.71f, 0.68f, 1}, "Cement");
    return m;
}

platform::MeshRenderer* meshOf(platform::Node* n) {
    // Accepts null and returns null for a node without a mesh, so callers need a single test.
    return n ? n->get<platform::MeshRenderer>() : nullptr;
}

// Every mesh under `n` (not `n` itself), in hierarchy order.
void meshesUnder(platform::Node& n, std::vector<platform::MeshRenderer*>& out) {
    for (platform::Node* c : n.children()) {
        // A node's own mesh is added before those below it, and this order decides which match
        // SetMR() finds first.
        if (auto* m = c->get<platform::MeshRenderer>()) out.push_back(m);
        meshesUnder(*c, out);
    }
}

std::string lower(std::string s) {
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which a plain char can hold for non-ASCII text.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void SetContent::onFirstRun() {
    platform::Node& self = node();
    platform::Node* parent = self.parent();
    const auto& own = self.children();
    if (!own.empty())
        if (auto* m = meshOf(own[0])) m->setSharedMaterial(cement());
    if (parent && !parent->children().empty()) {
        platform::Node* first = parent->children()[0];
        // Goes one level down when the parent's first child has children of its own, otherwise
        // uses that child itself. It may be this very node, when it comes first under its parent.
        if (!first->children().empty()) first = first->children()[0];
        if (auto* m = meshOf(first)) m->setSharedMaterial(cement());
    }
    // Remembers the mesh of the second child, which SetMR() later gives the material it finds.
    if (own.size() > 1) mr = meshOf(own[1]);
    invoke("SetMR", 0.4f);
    // Hides the parent's direct children whose name contains "lant" in exactly this case, so
    // "Planta" matches and "PLANTA" does not.
    if (parent)
        for (platform::Node* c : parent->children())
            if (c->name().find("lant") != std::string::npos) c->setActive(false);
}

void SetContent::SetMR() {
    platform::Node* parent = node().parent();
    // Repeated on each attempt, before the search, so the layer is set even while no match exists.
    if (parent && !parent->children().empty()) parent->children()[0]->setLayer(13);
    std::vector<platform::MeshRenderer*> meshes;
    if (parent) meshesUnder(*parent, meshes);
    for (auto* m : meshes) {
        platform::log::write(m->node().name());
        platform::Node* holder = m->node().parent();
        // The test is on the name of the node above the mesh, not on the mesh's own node, and
        // ignores case, so "Chorro1" matches.
        if (holder && lower(holder->name()).find("chorro") != std::string::npos) {
            if (mr) mr->setSharedMaterial(m->sharedMaterial());
            // The first match ends the search and the retries, even when there is no `mr` to
            // receive the material.
            return;
        }
    }
    platform::log::write("Error");
    // Reached when no mesh matched or there is no parent. The search runs again every 0.4 s until
    // a match appears, logging the names it visits each time.
    invoke("SetMR", 0.4f);
}

bool SetContent::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"SetMR", &SetContent::SetMR}});
}

}  // namespace menus
