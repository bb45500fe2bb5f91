/*
 * Turns the board being designed into a saved record and reports how the write went, for both the
 * current designer and the older one. In the current designer a save first asks cannotSave, then
 * builds the record with designerRecord, and writeBoard sends it to a location inside
 * outputDirectories. The older designer shares writeBoard and those directories, but has its own
 * piece codes and file names, and can also build a board back from a record. Both take the level
 * number from state::PlayMonitor::nivelActual, so that must be set before loading or saving.
 */
#include "designer/saving.h"

#include <array>

#include "board/design_movers.h"
#include "designer/designer.h"
#include "levels/family_piece.h"
#include "levels/loader.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "state/level_state.h"

namespace designer {

using levels::Family;

namespace {

// The order is a precedence: a piece carrying several of these behaviours gets its code from the
// one listed first, so moving an entry can change the saved codes.
constexpr std::array<Family, 7> kWriterOrder = {Family::ControlPieza,        Family::ControlPiezaPfuente,
                                                Family::ControlFijo,         Family::ControlPiezaCubetaB,
                                                Family::cambiaMascara,       Family::ControlPiezaFuente,
                                                Family::ControlPiezaC};

// An empty result means there is nowhere to write, either because the location is packaged or
// because the directory gives no path for the name. writeBoard relies on that to skip the write.
std::filesystem::path fullPath(const levels::FileLocation& location, const levels::Directories& dirs) {
    const platform::files::Directory* d = nullptr;
    switch (location.place) {
        case levels::Place::DataDirectory: d = &dirs.data; break;
        case levels::Place::DevelopmentDirectory: d = &dirs.development; break;
        case levels::Place::ProjectResourceDirectory: d = &dirs.projectResources; break;
        case levels::Place::Packaged: return {};
    }
    auto p = d->pathOf(location.name);
    return p ? *p : std::filesystem::path{};
}

}  // namespace

// Collects the behaviours in kWriterOrder, not in the order the node holds them, so the same set
// gives the same code. A piece with none passes an empty list.
std::string designerCodeOf(const platform::Node& piece) {
    std::vector<levels::CarriedBehaviour> carried;
    for (Family f : kWriterOrder)
        if (const levels::FamilyPiece* b = levels::familyPiece(piece, f)) carried.push_back({f, b->familyFlags()});
    return levels::designerCode(carried);
}

// A node without ControlFijo yields no flags and therefore gets "N", the same as one that has it
// but is not fixed.
std::string olderDesignerCodeOf(const platform::Node& piece) {
    auto f = levels::familyFlags(piece, Family::ControlFijo);
    return f && f->esPiezaFija ? "Y" : "N";
}

levels::Save designerRecord(const platform::Runtime& rt, int level) {
    return levels::recordBoard(rt, level, designerCodeOf);
}

levels::Directories outputDirectories() {
    levels::Directories dirs = levels::gameDirectories(
        platform::files::Directory(levels::LoaderSettings::projectResourceDirectory));
    // Only a missing development directory is filled in, so a configured one wins. With a data
    // root of /d the fallback is /d/designer.
    if (!dirs.development.valid()) {
        std::filesystem::path base = dirs.data.valid() ? dirs.data.root() : platform::files::defaultDataDirectory();
        dirs.development = platform::files::Directory(base / "designer");
    }
    return dirs;
}

SaveOutcome writeBoard(const levels::FileLocation& location, const levels::Directories& dirs,
                       const levels::Save& record, const std::string& what) {
    SaveOutcome out;
    out.path = fullPath(location, dirs);
    std::string error;
    // The empty path is tested first, so writeRecord never runs without a target. In that case
    // error is still empty and the next line supplies the reason.
    out.ok = !out.path.empty() && levels::writeRecord(location, dirs, record, &error);
    if (out.path.empty() && error.empty()) error = "there is no directory to write into";
    // Without a full path the message falls back to the bare file name, so the author still sees
    // which file was meant.
    const std::string where = out.path.empty() ? location.name : out.path.string();
    out.message = out.ok ? "Saved " + what + " (" + std::to_string(record.size()) + " pieces) to " + where
                         : "Could not save " + what + " to " + where + ": " + error;
    return out;
}

// ---- UIManagerScriptDesign's saving ----

std::optional<std::string> UIManagerScriptDesign::cannotSave(const std::string& what) const {
    // Returns the whole line to report, with `what` worked into the empty-board text. Emptiness is
    // tested first, so an empty board gives that reason even if a mover holds a block.
    const auto& rt = const_cast<UIManagerScriptDesign*>(this)->runtime();
    bool empty = true;
    for (const platform::Node* p : rt.findAllWithTag(levels::kPieceTag))
        if (!p->removalPending()) empty = false;
    if (empty) return "Nothing saved: the board is empty (" + what + " is left as it was)";
    // A screen without this mover passes the check; only a mover that still holds a picked root
    // blocks the save.
    if (auto* mover = rt.findFirst<board::MoveBloqueDesign2>(); mover && mover->pickedRoot())
        return "Nothing saved: a block is still moving; save again once it has landed";
    return std::nullopt;
}

void UIManagerScriptDesign::salvarEscena() {
    // Read once, so the check, the file name, the record and the message all speak of the same
    // level.
    const int n = state::PlayMonitor::nivelActual;
    // This has to come before the write, because returning here is what keeps the old file
    // untouched.
    if (auto why = cannotSave("level " + std::to_string(n))) return report(*why, true);
    SaveOutcome r = writeBoard(levels::designerLevelOutput(n, SaveSettings::platform), outputDirectories(),
                               designerRecord(runtime(), n), "level " + std::to_string(n));
    report(r.message, !r.ok);
}

// Follows the same steps as salvarEscena, with the solution's target; the record is made the same
// way from the board as it stands.
void UIManagerScriptDesign::salvarSolucion() {
    const int n = state::PlayMonitor::nivelActual;
    if (auto why = cannotSave("the solution of level " + std::to_string(n))) return report(*why, true);
    SaveOutcome r = writeBoard(levels::designerSolutionOutput(n, SaveSettings::platform), outputDirectories(),
                               designerRecord(runtime(), n), "the solution of level " + std::to_string(n));
    report(r.message, !r.ok);
}

// ---- the older designer ----

bool SaveLoadManagerDesign::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"salvarEscena", &SaveLoadManagerDesign::salvarEscena},
                               {"salvarEscenaSolucion", &SaveLoadManagerDesign::salvarEscenaSolucion}});
}

void SaveLoadManagerDesign::onFirstRun() {
    load(state::SelectLevel::var_solucion != 0);
}

void SaveLoadManagerDesign::load(bool solution) {
    const int n = state::PlayMonitor::nivelActual;
    const levels::FileLocation at = solution ? levels::olderDesignerSolutionRead(n) : levels::olderDesignerLevelRead(n);
    // A level with no older file is an ordinary case: nothing is built or logged. A file that
    // exists but cannot be read is logged below, and also builds nothing.
    if (!platform::resources::exists(at.name)) return;
    levels::ReadResult r = levels::readRecord(at, levels::gameDirectories());
    if (!r.ok()) {
        platform::log::write("older designer: " + at.name + " cannot be read: " + r.error.reason);
        return;
    }
    build(*r.save, solution);
}

void SaveLoadManagerDesign::build(const levels::Save& save, bool solution) {
    // The shortest list sets the count, so uneven lists cannot be read past their end: 10 names
    // with only 8 x positions build 8 pieces.
    const std::size_t n = std::min({save.pieza.size(), save.positionx.size(), save.positiony.size(),
                                    save.positionz.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const bool fixed = save.codeAt(i) == "Y";
        // One entry can place several clones at the same position, because the name may match more
        // than one template.
        for (platform::TemplateRef t : matchingTemplates(templates, save.pieza[i], cloneEveryMatch)) {
            platform::Node* clone = runtime().instantiate(t, save.positionAt(i), {});
            if (!clone) continue;
            if (!solution) clone->setName("test");
            if (!fixed) continue;
            // The order matters for a level: ControlPieza is tried first, and the loop stops at
            // the first behaviour found, so one behaviour per clone is marked fixed.
            std::vector<Family> tried = solution ? std::vector<Family>{Family::ControlFijo}
                                                 : std::vector<Family>{Family::ControlPieza, Family::ControlFijo};
            bool set = false;
            for (Family f : tried)
                if (levels::FamilyPiece* b = levels::familyPiece(*clone, f)) {
                    // The flags are read, changed and put back whole, so the piece's other flags
                    // keep their values.
                    levels::PieceFlags flags = b->familyFlags();
                    flags.esPiezaFija = true;
                    b->setFamilyFlags(flags);
                    set = true;
                    break;
                }
            if (!set && solution)
                platform::log::write("older designer: " + save.pieza[i] + " has no ControlFijo for its fixed code");
        }
    }
}

SaveOutcome SaveLoadManagerDesign::write(const levels::FileLocation& location, const std::string& what) {
    // Refilled before the write, so the list describes the latest attempt even if that fails. The
    // pointers are borrowed from the runtime and must not be used after their nodes are gone.
    lastWritten.clear();
    for (platform::Node* p : runtime().findAllWithTag(levels::kPieceTag))
        if (!p->removalPending()) lastWritten.push_back(p);
    levels::Save record = levels::recordBoard(runtime(), state::PlayMonitor::nivelActual, olderDesignerCodeOf);
    SaveOutcome r = writeBoard(location, outputDirectories(), record, what);
    platform::log::write(r.message);
    return r;
}

void SaveLoadManagerDesign::salvarEscena() {
    const int n = state::PlayMonitor::nivelActual;
    write(levels::olderDesignerLevelWritten(n), "older level " + std::to_string(n));
}

void SaveLoadManagerDesign::salvarEscenaSolucion() {
    const int n = state::PlayMonitor::nivelActual;
    write(levels::olderDesignerSolutionWritten(n), "older solution " + std::to_string(n));
}

}  // namespace designer
