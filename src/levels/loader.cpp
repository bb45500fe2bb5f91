/*
 * Turns a stored level record into pieces on the board, and the board back into a record. At
 * start-up the loader publishes itself as the live instance and loads either the level or its
 * solution. The level paths meet in one routine that takes a read result, keeps the record in
 * `save` and builds from it. Building clones the template that matches an entry, then sets colour
 * and flags on the clone. The level number comes from shared play state, so that must be set
 * before a load or an export.
 */
#include "levels/loader.h"

#include <algorithm>
#include <cmath>

#include "levels/family_piece.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "platform/log.h"
#include "state/level_state.h"
#include "state/play_monitor.h"

namespace levels {

using platform::Node;

Directories loaderDirectories() {
    Directories d;
    // The set is put together anew on each call, so a changed `projectResourceDirectory` counts
    // from the next read or write. With an empty setting `projectResources` keeps its default
    // value.
    d.data = platform::files::dataDirectory();
    d.development = platform::files::developmentDirectory();
    if (!LoaderSettings::projectResourceDirectory.empty())
        d.projectResources = platform::files::Directory(LoaderSettings::projectResourceDirectory);
    return d;
}

void SaveLoadManager::onFirstRun() {
    instance = this;
    solution = 0;
    state::PlayHelper::solutionOnBoard = state::SelectLevel::var_solucion != 0;
    if (state::SelectLevel::var_solucion != 0)
        doCargarSolucion();
    else
        doCargarEscena();
    // The remainder is 0 for levels 10, 20 and so on. There the overlay is not hidden here, and
    // `solutionStepPending` reports true from now on.
    if (state::LevelButton::current_level % 10 != 0) {
        LoadingOverlay::hideNow();
    } else {
        // Every tenth level shows its solution for a moment; SOLVE2 lifts the overlay.
        stepPending_ = true;
        invoke("SOLVE", 1.0f);
    }
}

void SaveLoadManager::onRemoved() {
    // Another loader may already have taken over `instance` when this one goes; the test leaves
    // that registration and the solution flag alone.
    if (instance == this) {
        instance = nullptr;
        state::PlayHelper::solutionOnBoard = false;
    }
}

bool SaveLoadManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    // Operations are reached by name here, so a key must stay equal to the text its callers pass.
    return platform::dispatch(this, name, arg,
                              {{"doCargarEscena", &SaveLoadManager::doCargarEscena},
                               {"doCargarEscenaResources", &SaveLoadManager::doCargarEscenaResources},
                               {"doCargarEscenaDesign", &SaveLoadManager::doCargarEscenaDesign},
                               {"doProcesoPiezas", &SaveLoadManager::doProcesoPiezas},
                               {"doSolucionLevel", &SaveLoadManager::doSolucionLevel},
                               {"okSolution", &SaveLoadManager::okSolution},
                               {"SOLVE", &SaveLoadManager::SOLVE},
                               {"SOLVE2", &SaveLoadManager::SOLVE2},
                               {"doCargarSolucion", &SaveLoadManager::doCargarSolucion},
                               {"doCargarSolucionResources", &SaveLoadManager::doCargarSolucionResources},
                               {"doCargarSolucionDesign", &SaveLoadManager::doCargarSolucionDesign},
                               {"doSalvarTablero", &SaveLoadManager::doSalvarTablero},
                               {"doCargarTablero", &SaveLoadManager::doCargarTablero},
                               {"doBorradoPiezas", &SaveLoadManager::doBorradoPiezas},
                               {"doRestartLevel", &SaveLoadManager::doRestartLevel},
                               {"doTestSolution", &SaveLoadManager::doTestSolution},
                               {"salvarEscena", &SaveLoadManager::salvarEscena},
                               {"salvarEscenaSolucion", &SaveLoadManager::salvarEscenaSolucion}});
}

bool SaveLoadManager::buildFrom(ReadResult result, const char* what) {
    if (!result.ok()) {
        // A failed read leaves `save` as it was, so it can still hold an earlier record while
        // `loadError` is set.
        loadError = std::string("the ") + what + " could not be read: " + result.error.reason;
        platform::log::warn(loadError + ".");
        return false;
    }
    loadError.clear();
    save = std::move(*result.save);
    // The result speaks for the read alone: entries that the build skips or cannot place do not
    // turn it into false.
    doProcesoPiezas();
    return true;
}

void SaveLoadManager::doCargarEscena() {
    if (LoaderSettings::developmentRun)
        doCargarEscenaDesign();
    else
        doCargarEscenaResources();
}

void SaveLoadManager::doCargarEscenaResources() {
    const int n = state::PlayMonitor::nivelActual;
    buildFrom(readRecord(packagedLevel(n), loaderDirectories()), "level file");
}

void SaveLoadManager::doCargarEscenaDesign() {
    if (!buildFromDevelopmentFile(developmentLevel(state::PlayMonitor::nivelActual),
                                  "development level file"))
        doCargarEscenaResources();
}

bool SaveLoadManager::buildFromDevelopmentFile(const FileLocation& file, const char* what) {
    const Directories dirs = loaderDirectories();
    if (!dirs.development.valid() || !dirs.development.exists(file.name)) return false;
    // The result of `buildFrom` is not passed on. A file that exists but cannot be read still
    // counts as found, so the packaged level does not take its place and `loadError` keeps the
    // reason.
    buildFrom(readRecord(file, dirs), what);
    return true;
}

void SaveLoadManager::doProcesoPiezas() {
    platform::Runtime& rt = runtime();
    // The shortest list decides: with 5, 5 and 4 coordinates, entries 0 to 3 have a place and
    // entry 4 ends the build.
    const std::size_t positions =
        std::min({save.positionx.size(), save.positiony.size(), save.positionz.size()});
    for (std::size_t i = 0; i < save.pieza.size(); ++i) {
        if (i >= positions) {
            platform::log::write("The record has no position for piece " + std::to_string(i) +
                                 "; the rest is skipped.");
            return;
        }
        const std::string& name = save.pieza[i];
        const platform::Vec3 at = save.positionAt(i);
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
            platform::log::write("The piece " + name + " has no valid position; it is skipped.");
            continue;
        }
        const std::string code(save.codeAt(i));
        const int colour = colourOf(name);

        platform::TemplateRef chosen = nullptr;
        // The first template whose name occurs anywhere in the entry's name is taken. If one
        // template's name is part of another's, the longer one has to come first in `templates`,
        // or the shorter one catches its entries.
        for (platform::TemplateRef t : templates) {
            if (t && name.find(t->name) != std::string::npos) {
                chosen = t;
                break;
            }
        }
        if (!chosen) continue;

        Node* clone = rt.instantiate(chosen, at, platform::Quat{}, nullptr);
        if (!clone) continue;
        if (colour != 0) {
            // `recordOfBoard` works out the family from the node's name, so a coloured clone takes
            // over the full name of its entry.
            clone->setName(name);
            setPieceColour(*clone, colour);
        }
        // The code "N" leaves the clone with the flags its template carries.
        if (code != "N") {
            const Family family = familyOf(name);
            if (family == Family::None) continue;
            // The template's own flags are the starting point, so a flag that the code does not
            // touch keeps its setting when all are written back.
            PieceFlags flags = familyFlags(*clone, family).value_or(PieceFlags{});
            applyCode(family, code, flags);
            if (!setFamilyFlags(*clone, family, flags))
                platform::log::write("The piece " + name + " has no " + std::string(familyName(family)) +
                                     " behaviour; its code " + code + " is ignored.");
        }
    }
}

std::vector<Node*> SaveLoadManager::pieces() const {
    std::vector<Node*> out;
    // A node whose removal is pending can still turn up in the search by tag, so it is filtered
    // out here.
    for (Node* n : runtime().findAllWithTag(kPieceTag))
        if (!n->removalPending()) out.push_back(n);
    return out;
}

Save SaveLoadManager::recordOfBoard() const {
    return recordBoard(runtime(), state::PlayMonitor::nivelActual, [](const Node& n) {
        const Family family = familyOf(n.name());
        // A piece without a behaviour for its family is coded from default flags instead of being
        // left out.
        return gameCode(family, familyFlags(n, family).value_or(PieceFlags{}));
    });
}

void SaveLoadManager::salvarEscena() {
    std::string error;
    // A failed export is only logged; the board and `save` stay unchanged.
    if (!writeRecord(exportedBoard(state::PlayMonitor::nivelActual), loaderDirectories(), recordOfBoard(),
                     &error))
        platform::log::write("The board could not be exported: " + error + ".");
}

void SaveLoadManager::salvarEscenaSolucion() {
    std::string error;
    if (!writeRecord(exportedSolution(state::PlayMonitor::nivelActual), loaderDirectories(), recordOfBoard(),
                     &error))
        platform::log::write("The solution could not be exported: " + error + ".");
}

}  // namespace levels
