// The level loader `SaveLoadManager`: builds the board of the game screen from a level record
// (one clone of a piece template per entry, at the stored place, with the stored colour and
// fixed/texture code), and swaps the board for the level's stored solution and back through a
// snapshot of the player's board in the data directory (solution.cpp).
//
// Decisions of this implementation:
//  - A clone whose template lacks the family behaviour of its name gets no flags (a log line
//    says so); a coloured entry whose clone lacks `ControlPiezaC` keeps the entry's name only.
//  - An entry without a stored position ends the build there (the pieces built so far stay).
//  - The snapshot is written crash-safe (the new file replaces the old one whole). The loader also
//    keeps the snapshot it wrote in memory and rebuilds from that copy when the file cannot be read
//    back, so the player's board is never lost to a failed write or a damaged file.
//  - `instance` is cleared when its loader goes away, so nothing reaches a removed loader.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/save.h"
#include "platform/behaviour.h"
#include "platform/runtime.h"

namespace levels {

// The screen's loading overlay (the dialog host's `loading` node). The dialog host sets `hide`
// when it starts; without it hiding does nothing.
struct LoadingOverlay {
    static inline std::function<void()> hide;
    static void hideNow() {
        if (hide) hide();
    }
};

// Settings of the loader.
struct LoaderSettings {
    // A desktop development run: level and solution files are first looked for in the development
    // directory (platform::files::developmentDirectory()).
    static inline bool developmentRun = false;
    // Where the development exports `salvarEscena` and `salvarEscenaSolucion` write.
    static inline std::filesystem::path projectResourceDirectory;
};

class SaveLoadManager : public platform::Behaviour {
public:
    // The live loader (set when it first runs, cleared when it goes away).
    static inline SaveLoadManager* instance = nullptr;
    // Why the last level, solution or snapshot read failed (the board was left empty); empty
    // after a read that worked.
    std::string loadError;

    // Piece templates in the order in which an entry's name is tested against their names.
    std::vector<platform::TemplateRef> templates;
    // The last record read (level, solution or snapshot).
    Save save;
    // 1 while the solution board is shown.
    int solution = 0;
    // A completion box of the game screen, hidden by the board-only restart.
    platform::Node* cajaComplete = nullptr;

    void onFirstRun() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // Level N.
    void doCargarEscena();
    void doCargarEscenaResources();
    void doCargarEscenaDesign();
    // Builds the pieces of `save`.
    void doProcesoPiezas();

    // Solutions, snapshot and restart (solution.cpp).
    void doSolucionLevel();
    void okSolution();
    void SOLVE();
    void SOLVE2();
    void doCargarSolucion();
    void doCargarSolucionResources();
    void doCargarSolucionDesign();
    void doSalvarTablero();
    void doCargarTablero();
    void doBorradoPiezas();
    void doRestartLevel();
    void doTestSolution();

    // Development exports of the current board (the game never calls them).
    void salvarEscena();
    void salvarEscenaSolucion();

    // True from the start-up of a tenth level until its solution step has swapped back (the loading
    // overlay covers the board meanwhile, so nothing should be played yet).
    bool solutionStepPending() const { return stepPending_; }

    // The pieces on the board (live nodes tagged "Pieza" whose removal is not pending), in the
    // order the writers use.
    std::vector<platform::Node*> pieces() const;
    // The record the game's writer makes of the current board.
    Save recordOfBoard() const;

private:
    // Replaces `save` with a read record and builds it; false (nothing built) when reading failed.
    bool buildFrom(ReadResult result, const char* what);
    // Reads and builds `file` of the development directory when it exists there (a damaged file
    // builds nothing); false when there is no such file.
    bool buildFromDevelopmentFile(const FileLocation& file, const char* what);
    std::optional<Save> snapshotCopy_;
    bool snapshotWritten_ = false;  // the file holds snapshotCopy_
    bool snapshotIsSolution_ = false;  // the saved board was the stored solution
    bool stepPending_ = false;
};

// The directories the loader reads and writes (data, development, project resources).
Directories loaderDirectories();

}  // namespace levels
