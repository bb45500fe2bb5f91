/*
 * Switches the board between the player's pieces and the level's solution, and also restarts the
 * level. The value of `solution` decides which way doSolucionLevel() goes, so calling it twice
 * returns to the starting side. doSalvarTablero() leaves both a record in memory and a flag
 * telling whether the file was written, and doCargarTablero() picks its source from these two. The
 * level number for solutions comes from PlayMonitor::nivelActual.
 */
#include "levels/solution.h"

#include "platform/files.h"
#include "platform/log.h"
#include "state/level_state.h"
#include "state/play_monitor.h"

namespace levels {

void SaveLoadManager::doSolucionLevel() {
    if (solution == 1) {
        state::PlayMonitor::piezasMovibles = true;
        // Back to the board that was saved: a solution board stays one (--solution on a tenth level).
        state::PlayHelper::solutionOnBoard = snapshotIsSolution_;
        solution = 0;
        doBorradoPiezas();
        doCargarTablero();
    } else {
        solution = 1;
        state::PlayMonitor::piezasMovibles = false;
        // Kept before the flag is overwritten, since the way back restores it from here. Saving
        // must likewise precede removal, because the snapshot is recorded from the pieces on the
        // board.
        snapshotIsSolution_ = state::PlayHelper::solutionOnBoard;
        state::PlayHelper::solutionOnBoard = true;
        doSalvarTablero();
        doBorradoPiezas();
        doCargarSolucion();
    }
}

void SaveLoadManager::okSolution() {
    doSolucionLevel();
}

// Makes one swap now and the opposite one in SOLVE2 0.1 s later, so `solution` goes 0, 1, 0.
void SaveLoadManager::SOLVE() {
    doSolucionLevel();
    invoke("SOLVE2", 0.1f);
}

void SaveLoadManager::SOLVE2() {
    doSolucionLevel();
    stepPending_ = false;
    LoadingOverlay::hideNow();
}

void SaveLoadManager::doCargarSolucion() {
    if (LoaderSettings::developmentRun)
        doCargarSolucionDesign();
    else
        doCargarSolucionResources();
}

void SaveLoadManager::doCargarSolucionResources() {
    buildFrom(readRecord(packagedSolution(state::PlayMonitor::nivelActual), loaderDirectories()),
              "solution file");
}

void SaveLoadManager::doCargarSolucionDesign() {
    if (!buildFromDevelopmentFile(developmentSolution(state::PlayMonitor::nivelActual),
                                  "development solution file"))
        doCargarSolucionResources();
}

void SaveLoadManager::doSalvarTablero() {
    Save board = recordOfBoard();
    std::string error;
    snapshotWritten_ = writeRecord(boardSnapshot(), loaderDirectories(), board, &error);
    if (!snapshotWritten_)
        platform::log::write("The board snapshot could not be written: " + error + "; it is kept in memory.");
    // Moved only after the write, which still needs the record, and kept even when the write
    // succeeded.
    snapshotCopy_ = std::move(board);
}

void SaveLoadManager::doCargarTablero() {
    // A snapshot this loader failed to write leaves an older file behind: use the copy in memory.
    if (snapshotCopy_ && !snapshotWritten_) {
        save = *snapshotCopy_;
        doProcesoPiezas();
        return;
    }
    ReadResult r = readRecord(boardSnapshot(), loaderDirectories());
    if (!r.ok() && snapshotCopy_) {
        platform::log::write("The board snapshot could not be read (" + r.error.reason +
                             "); the board is rebuilt from the copy in memory.");
        // Filling in `save` makes ok() true, so buildFrom() receives a usable result.
        r.save = *snapshotCopy_;
    }
    buildFrom(std::move(r), "board snapshot");
}

void SaveLoadManager::doBorradoPiezas() {
    for (platform::Node* n : pieces()) runtime().remove(*n);
}

void SaveLoadManager::doRestartLevel() {
    if (cajaComplete) cajaComplete->setActive(false);
    state::PlayMonitor::piezasMovibles = true;
    state::PlayHelper::solutionOnBoard = false;
    doBorradoPiezas();
    doCargarEscena();
}

// Unlike doSolucionLevel(), this takes no snapshot and leaves `solution` and the flags as they
// are.
void SaveLoadManager::doTestSolution() {
    doBorradoPiezas();
    doCargarSolucion();
}

}  // namespace levels
