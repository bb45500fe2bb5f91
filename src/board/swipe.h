// Swipe input: the board rotation by quarter turns of the camera pivot (SwipeHandler2 and its
// quadrant-rule variant SwipeHandler3), the four-way swipe detector the follow camera reads
// (SwipeManager), an up/down swipe detector (SwipeDetector), a swipe recorder for diagnostics
// (SwipeTest) and the level-select page restore (SwipeHandler1).
//
// The swipe behaviours read touches. Where the runtime reports none (desktop mouse, scripted
// input) they read one touch made from the pointer while button 0 is held: see swipeTouch().
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/prefs.h"

namespace board {

using platform::Node;
using platform::Vec3;

enum class FlickType { Inertia = 0, MoveOne = 1 };

// Bit flags.
enum SwipeDirection : int { None = 0, Left = 1, Right = 2, Up = 4, Down = 8 };

// This frame's touches for the swipe behaviours: the runtime's touches when there are any, else
// one touch (finger 0) from the pointer while button 0 is down, held or released this frame.
std::vector<platform::Touch> swipeTouches(const platform::Input& in);

// Shortest signed way from heading `from` to heading `to`, in degrees: (to - from) reduced into
// [0, 360), minus 360 when above 180.
float shortestTurn(float from, float to);

// The quarter-turn rotation of the camera pivot. SwipeHandler2 and SwipeHandler3 are the two
// configurations the game screen can carry.
class SwipeRotation : public platform::Behaviour {
public:
    Node* EsferaCamera = nullptr;
    float multiplicador = 1.0f;
    float smoothSpeed = 6.0f;
    bool handleSwipes = true;
    bool handleFlicks = true;
    FlickType flickType = FlickType::Inertia;
    float requiredForceForFlick = 7.0f;
    float maxForce = 15.0f;
    Vec3 rotationFinal{};
    Vec3 rotationInicial{};
    Vec3 startpos, oldpos, endpos;
    float startTime = 0;
    float length = 0, force = 0, degree = 0;
    bool SW = false;
    bool hayClick = false;
    bool areaCorrecta = false;
    std::uint32_t layer_mask = 0;
    Node* getAreaRotation = nullptr;

    void onFirstRun() override;
    void onFrame() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // Buttons: a quarter turn of the target heading to the left / right.
    void GirarIzquierda();
    void GirarDerecha();

    void HandleMobileSwipe();
    // Rotation-area test at a screen point: a ray of at most 1000 against layer "entrada".
    bool ReturnClickedObject1(platform::Vec2 screen);

    // The pivot's heading in degrees.
    float heading() const;

private:
    float stillFor_ = 0;  // how long the finger has been held still in this swipe

protected:
    // Whether the swipe that just ended may add a quarter turn (SwipeHandler3's quadrant rule).
    virtual bool mayTurn() { return true; }
    virtual void markTurned() = 0;

private:
    void setHeading(float h);
    void ease();
};

class SwipeHandler2 : public SwipeRotation {
public:
    using FlickType = board::FlickType;
    // Set whenever a quarter turn is added; cleared when a level starts.
    static inline bool girado = false;
    void onCreated() override;

protected:
    void markTurned() override { girado = true; }
};

class SwipeHandler3 : public SwipeRotation {
public:
    using FlickType = board::FlickType;
    static inline bool girado = false;
    float widthCenter = 0, heightCenter = 0;
    bool permitidoGiro = true;
    bool permitidoGiro1 = true;

    void onFirstRun() override;
    // The quadrant rule for a swipe from `start` to `end` (screen points, y up).
    bool quadrantAllows(platform::Vec2 start, platform::Vec2 end) const;

protected:
    bool mayTurn() override;
    void markTurned() override { girado = true; }
};

// Four-way swipe detector: a direction holds for the single frame of the release.
class SwipeManager : public platform::Behaviour {
public:
    static inline SwipeManager* Instance = nullptr;
    int Direction = None;
    float swipeResistanceX = 50.0f;
    float swipeResistanceY = 100.0f;
    float alturaMinima = 100000.0f;  // release points below this height count for left/right

    ~SwipeManager() override {
        if (Instance == this) Instance = nullptr;
    }
    void onFirstRun() override { Instance = this; }
    void onRemoved() override {
        if (Instance == this) Instance = nullptr;
    }
    void onFrame() override;
    bool IsSwiping(int dir) const { return (Direction & dir) == dir; }

private:
    platform::Vec2 touchPosition_;
};

// Up/down swipe detector.
class SwipeDetector : public platform::Behaviour {
public:
    enum class SwipeDirection { None = 0, Up = 1, Down = 2 };
    SwipeDirection lastSwipe = SwipeDirection::None;
    float lastSwipeTime = 0;
    float comfortZone = 70.0f;
    float maxSwipeTime = 0.5f;
    float minSwipeDist = 14.0f;

    void onFrame() override;

private:
    bool couldBeSwipe_ = false;
    platform::Vec2 startPos_;
    float startTime_ = 0;
};

// Records the last swipe's distance and duration (diagnostics only).
class SwipeTest : public platform::Behaviour {
public:
    float distance = 0;
    float duration = 0;
    void onFrame() override;

private:
    platform::Vec2 start_;
    float startTime_ = 0;
};

// Level select: shows the page of the last level played in the current mode.
class SwipeHandler1 : public platform::Behaviour {
public:
    using FlickType = board::FlickType;
    Node* paneles = nullptr;  // container of the level pages
    float distPaneles = 0;    // distance between two pages along x

    void onFirstRun() override;
    // The page stored for `mode` (1 for a missing or 0 value).
    static int storedPage(platform::PreferenceStore& prefs, int mode);
};

}  // namespace board
