// Links from the board's play behaviours (dragging, swipes, cameras) to subsystems built on top of
// the board: the in-game controller's pause, the dialog host, the tutorial, the sound handler, the
// rotate buttons and the frame pacing. Those subsystems fill the hooks when they start; an empty
// hook means "not paused", "no dialog up", nobody listening, no sound.
#pragma once

#include <functional>

#include "platform/math.h"
#include "platform/node.h"

namespace board {

struct PlayLinks {
    // PlayHelper.gamePaused: true while the game is paused.
    static inline std::function<bool()> gamePaused;
    // Confirmation.state: greater than 0 while a dialog is up.
    static inline std::function<int()> dialogState;
    // Called on every release with a picked block (the tutorial sets Tutorial.change).
    static inline std::function<void()> tutorialChange;
    // AudioHandler.PlaySound(slot): restarts the clip of the numbered sound slot.
    static inline std::function<void(int slot)> playSound;
    // Called when a dragged block has settled: its root, where it was picked up and where it
    // landed (root positions). The move history (undo) listens.
    static inline std::function<void(platform::Node& root, platform::Vec3 from, platform::Vec3 to)> blockDropped;
    // Frame pacing request (vertical sync on/off, target frames per second).
    static inline std::function<void(bool vsync, int fps)> framePacing;

    static bool paused() { return gamePaused && gamePaused(); }
    static bool dialogUp() { return dialogState && dialogState() > 0; }
    static void sound(int slot) {
        if (playSound) playSound(slot);
    }
    // Clears every hook (tests, a fresh start).
    static void reset() {
        gamePaused = nullptr;
        dialogState = nullptr;
        tutorialChange = nullptr;
        playSound = nullptr;
        blockDropped = nullptr;
        framePacing = nullptr;
    }
};

// Quarter-turn requests of the rotate buttons: the game screen's buttons (UIManagerScript) set
// `game`, the designer's (UIManagerScriptDesign) set `design`; RotateCamera3 and RotateCamera4
// read and clear them.
struct RotateRequest {
    bool giroDerecha = false;
    bool giroIzda = false;
};
struct RotateRequests {
    static inline RotateRequest game;
    static inline RotateRequest design;
};

}  // namespace board
