// Camera and view behaviours: the rotation hint (HelpRotate), quarter turns on the rotate buttons
// (RotateCamera3 for the game screen, RotateCamera4 for the designer), facing the main camera
// (LookToCamera), a fixed-step turn around a target (RotateCamera1), frame pacing (RotateCamera5),
// a one-off quarter-circle swing (CameraController), a swipe-turned follow camera (CameraMotor) and
// an orbit camera driven by dragging and the scroll wheel (ArcBall).
#pragma once

#include <functional>

#include "board/play_links.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/node.h"

namespace board {

using platform::Node;
using platform::Vec3;

// Hides the board-turning hint once the board has been turned by a swipe and remembers it.
class HelpRotate : public platform::Behaviour {
public:
    bool checkSwipe = true;
    std::function<void()> fadeOut;  // the hint's fade-out animation
    Node* Rotation = nullptr;       // the hint
    void onFrame() override;
};

// Quarter turns of the own node on the rotate-button requests, easing towards the new heading.
class RotateCameraButtons : public platform::Behaviour {
public:
    bool check = true;
    float currentRotationAngle = 0;
    float wantedRotationAngle = 0;
    float speed = 0.1f;
    void onFrame() override;

protected:
    virtual RotateRequest& requests() = 0;
};

class RotateCamera3 : public RotateCameraButtons {
protected:
    RotateRequest& requests() override { return RotateRequests::game; }
};

class RotateCamera4 : public RotateCameraButtons {
protected:
    RotateRequest& requests() override { return RotateRequests::design; }
};

// Keeps the own node facing the main camera.
class LookToCamera : public platform::Behaviour {
public:
    void onFirstRun() override;
    void onFrame() override;

private:
    Node* camera_ = nullptr;
};

// Turns the own node about the world's vertical axis through `targetObject` in 1.5 degree steps
// until `targetAngle` is used up.
class RotateCamera1 : public platform::Behaviour {
public:
    static constexpr float kStep = 1.5f;
    float targetAngle = 90.0f;
    Node* targetObject = nullptr;
    void onFrame() override;
};

// Asks for 60 frames per second without waiting for vertical sync.
class RotateCamera5 : public platform::Behaviour {
public:
    void onCreated() override;
};

// Swings the own node once along a quarter circle of radius 10.
class CameraController : public platform::Behaviour {
public:
    float currentAngle = 0;
    float distanceFromCenter = 10.0f;
    bool rotate = true;
    float rotationSpeed = 90.0f;
    float stopAtAngle = 90.0f;
    void onFrame() override;
};

// Follow camera whose offset is turned by swipes (SwipeManager) and the arrow keys.
class CameraMotor : public platform::Behaviour {
public:
    Node* lookAt = nullptr;
    Node* objeto = nullptr;
    float distance = 5.0f;
    float xOffset = 0, yOffset = 0;
    float smoothSpeed = 7.5f;
    Vec3 offset;
    float dist = 0;
    void onFirstRun() override;
    void onPhysicsStep() override;
    void onFrame() override;
};

// Orbit camera around the world origin.
class ArcBall : public platform::Behaviour {
public:
    float radius = 5.0f;
    float targetRadius = 8.0f;
    float minRadius = 1.5f;
    float maxRadius = 10.0f;
    float mouseX = 0, mouseZ = 0;
    Vec3 newPosition;
    Vec3 right{0, 0, 1};
    Vec3 up{0, 1, 0};
    void onFirstRun() override;
    void onFrame() override;
};

}  // namespace board
