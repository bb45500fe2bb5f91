/*
 * Turns and moves camera and view nodes from per-frame and physics hooks. Input arrives as shared
 * state: SwipeHandler2::girado for the hint, a RotateRequest for the button turns and
 * SwipeManager::Instance for the follow camera. The button turns clear their request themselves
 * once a turn is nearly done or is refused. CameraMotor turns its offset in onFrame but moves in
 * onPhysicsStep, so a swipe shows at the next physics step.
 */
#include "board/cameras.h"

#include <algorithm>
#include <cmath>

#include "board/swipe.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "state/prefs_keys.h"

namespace board {

using platform::Quat;

// --- HelpRotate ---

void HelpRotate::onFrame() {
    if (!checkSwipe || !SwipeHandler2::girado) return;
    if (fadeOut) fadeOut();
    state::keys::setHelpRotation(runtime().prefs(), 1);
    if (Rotation) Rotation->setActive(false);
    checkSwipe = false;
}

// --- RotateCamera3 / RotateCamera4 ---

void RotateCameraButtons::onFrame() {
    // check is true while no turn runs. A request stays raised during its turn: from heading 0 the
    // first frame sets the goal to 90, and the flag drops once the heading passes 87.
    RotateRequest& req = requests();
    constexpr float kDone = 3.0f;
    if (req.giroDerecha) {
        if (check) {
            currentRotationAngle = wantedRotationAngle;
            wantedRotationAngle += 90.0f;
            check = false;
            req.giroIzda = false;
        } else {
            float d = wantedRotationAngle - currentRotationAngle;
            if (d < -kDone) {
                // A left turn is under way: the right request is dropped and that turn goes on.
                req.giroDerecha = false;
            } else if (d < kDone) {
                req.giroDerecha = false;
                check = true;
            }
        }
    }
    if (req.giroIzda) {
        if (check) {
            currentRotationAngle = wantedRotationAngle;
            wantedRotationAngle -= 90.0f;
            check = false;
            req.giroDerecha = false;
        } else {
            float d = wantedRotationAngle - currentRotationAngle;
            if (d > kDone) {
                req.giroIzda = false;
            } else if (d > -kDone) {
                req.giroIzda = false;
                check = true;
            }
        }
    }
    // This runs with no request raised too, so the last degrees still close after the flag has
    // dropped.
    currentRotationAngle += shortestTurn(currentRotationAngle, wantedRotationAngle) *
                            platform::smoothFraction(speed, runtime().deltaTime());
    node().setLocalEulerAngles({0, currentRotationAngle, 0});
}

// --- LookToCamera ---

void LookToCamera::onFirstRun() {
    if (auto* cam = runtime().mainCamera()) camera_ = &cam->node();
}

void LookToCamera::onFrame() {
    // The camera is looked up once, on the first run, so its node may have gone since.
    if (!camera_ || !camera_->isLive()) return;
    Vec3 dir = camera_->position() - node().position();
    if (dir.lengthSquared() > 1e-12f) node().setRotation(platform::lookRotation(dir, {0, 1, 0}));
}

// --- RotateCamera1 ---

void RotateCamera1::onFrame() {
    // targetAngle is the signed turn still owed: the step has the opposite sign and is added back.
    // 90 takes 60 frames of -1.5 degrees, whatever the frame rate.
    if (targetAngle == 0) return;
    // Fixed steps; the last one takes only what is left, so any angle ends exactly at 0.
    float step = targetAngle > 0 ? -std::min(kStep, targetAngle) : std::min(kStep, -targetAngle);
    Vec3 centre = targetObject ? targetObject->position() : node().position();
    node().rotateAround(centre, {0, 1, 0}, step);
    targetAngle += step;
}

// --- RotateCamera5 ---

void RotateCamera5::onCreated() {
    if (PlayLinks::framePacing) PlayLinks::framePacing(false, 60);
}

// --- CameraController ---

void CameraController::onFrame() {
    if (!rotate) return;
    float step = rotationSpeed * runtime().deltaTime();
    float remaining = stopAtAngle - currentAngle;
    if (remaining > 360.0f) remaining -= 360.0f;
    // Cutting the step to what is left ends the swing exactly on stopAtAngle. With the defaults it
    // goes from (10, 0) to (0, 10) in local x and y in about a second.
    if (step >= remaining) {
        step = remaining;
        rotate = false;
    }
    currentAngle += step;
    float a = currentAngle * platform::kDeg2Rad;
    node().setLocalPosition({distanceFromCenter * std::cos(a), distanceFromCenter * std::sin(a), 0});
}

// --- CameraMotor ---

void CameraMotor::onFirstRun() {
    offset = {xOffset, yOffset, -10.0f * distance};
    dist = 300.0f;
}

void CameraMotor::onPhysicsStep() {
    if (!lookAt) return;
    float step = runtime().clock().fixedDeltaTime;
    Vec3 goal = lookAt->position() + offset;
    dist *= step;
    Vec3 goal2{goal.x, goal.y, dist};
    if (objeto) objeto->setPosition(goal);
    node().setPosition(platform::lerp(node().position(), goal2, platform::smoothFraction(smoothSpeed, step)));
    Vec3 dir = lookAt->position() - node().position();
    if (dir.lengthSquared() > 1e-12f) node().setRotation(platform::lookRotation(dir, {0, 1, 0}));
}

// The branches exclude one another, so a frame applies at most one quarter turn, with swipes ahead
// of keys.
void CameraMotor::onFrame() {
    auto& in = runtime().input();
    SwipeManager* sm = SwipeManager::Instance;
    if (sm && sm->IsSwiping(Right)) {
        offset = Quat::axisAngle({0, 1, 0}, 90).rotate(offset);
    } else if (sm && sm->IsSwiping(Left)) {
        offset = Quat::axisAngle({0, 1, 0}, -90).rotate(offset);
    } else if (in.keyDown(platform::Key::Up)) {
        offset = Quat::axisAngle({0, 0, 1}, -90).rotate(offset);
    } else if (in.keyDown(platform::Key::Down)) {
        offset = Quat::axisAngle({0, 0, 1}, 90).rotate(offset);
    }
}

// --- ArcBall ---

void ArcBall::onFirstRun() {
    node().setPosition({radius, 0, 0});
}

void ArcBall::onFrame() {
    auto& in = runtime().input();
    Vec3 pos = node().position();
    if (in.button(0)) {
        mouseX = in.axis("Mouse X");
        mouseZ = in.axis("Mouse Y");
    } else {
        // After release the drag fades by a fifth per frame: 10, 8, 6.4.
        mouseX -= mouseX / 5.0f;
        mouseZ -= mouseZ / 5.0f;
    }
    // The move follows the two tangent axes; the point is then pulled back onto the unit sphere
    // and scaled by radius at the end.
    pos += (right * mouseX - up * mouseZ) * radius * 0.25f;
    float len = pos.length();
    newPosition = len > 1e-5f ? pos / len : Vec3{};
    // right comes first, from the old up; up is then rebuilt from it, which keeps both axes square
    // to the new direction.
    right = platform::cross(up, newPosition).normalized();
    up = platform::cross(newPosition, right).normalized();

    float s = in.scroll();
    if (s > 0) {
        targetRadius = std::max(targetRadius / 1.1f, minRadius);
    } else if (s < 0) {
        targetRadius = std::min(targetRadius * 1.1f, maxRadius);
    }
    radius += (targetRadius - radius) * 0.1f;

    node().setPosition(newPosition * radius);
    if (newPosition.lengthSquared() > 0) node().setRotation(platform::lookRotation(-newPosition, up));
}

}  // namespace board
