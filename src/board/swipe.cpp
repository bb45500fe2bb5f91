/*
 * Turns touch or mouse input into quarter turns of the camera pivot, and holds a few smaller swipe
 * readers and the placing of the stored page. A rotating swipe must begin on a rotation area; the
 * pivot then follows the finger, and a strong enough flick on release moves the target
 * rotationFinal by 90 degrees. ease() brings the pivot to that target over the following frames.
 * SW and hayClick decide between following and easing, and the whole rotation pauses while a block
 * is moving.
 */
#include "board/swipe.h"

#include <cmath>
#include <string>

#include "board/block_movement.h"
#include "platform/collision.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

namespace board {

using platform::Touch;
using platform::TouchPhase;
using platform::Vec2;

namespace {
constexpr const char* kLayerEntrada = "entrada";
constexpr float kAreaRayLength = 1000.0f;
}  // namespace

// Real touches take precedence; without them, button 0 acts as finger 0. Press and release are
// tested before the held state, so a press frame reports Began rather than Moved, and an idle
// mouse gives an empty list.
std::vector<Touch> swipeTouches(const platform::Input& in) {
    if (in.touchCount() > 0) return in.touches();
    Touch t;
    t.fingerId = 0;
    t.position = in.pointer();
    t.deltaPosition = in.pointerDelta();
    if (in.buttonDown(0)) {
        t.phase = TouchPhase::Began;
    } else if (in.buttonUp(0)) {
        t.phase = TouchPhase::Ended;
    } else if (in.button(0)) {
        t.phase = (in.pointerDelta() == Vec2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
    } else {
        return {};
    }
    return {t};
}

float shortestTurn(float from, float to) {
    return platform::deltaAngle(from, to);
}

// --- SwipeRotation ---

namespace {
void linkBoardTurn() {
    state::StateLinks::resetBoardTurn = [] { SwipeHandler2::girado = false; };
}
// Linked at start-up too, so the first level start of a run finds the hook.
const bool kBoardTurnLinked = (linkBoardTurn(), true);
}  // namespace

void SwipeHandler2::onCreated() {
    // A level start clears the flag through the state module's hook.
    (void)kBoardTurnLinked;
    linkBoardTurn();
}

void SwipeRotation::onFirstRun() {
    if (EsferaCamera) rotationInicial = EsferaCamera->localEulerAngles();
    rotationFinal = {0, 0, 0};
    degree = 0;
    layer_mask = platform::layers::mask({kLayerEntrada});
}

void SwipeRotation::onFrame() {
    if (BlockMovment::MoviendoBloque) {
        // A touch that begins while a block moves is not a swipe from a rotation area; without
        // this its moves would be taken for the earlier swipe's once the block has settled.
        for (const platform::Touch& t : swipeTouches(runtime().input()))
            if (t.phase == TouchPhase::Began) areaCorrecta = false;
        // Returning here also suspends ease(), so a turn under way waits until the block has
        // settled.
        return;
    }
    HandleMobileSwipe();
}

bool SwipeRotation::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(
        this, name, arg,
        {{"GirarIzquierda", &SwipeRotation::GirarIzquierda}, {"GirarDerecha", &SwipeRotation::GirarDerecha}});
}

// Only the target changes here; the pivot moves when ease() runs. The target is not wrapped, so
// repeated turns may pass -360, which shortestTurn() copes with.
void SwipeRotation::GirarIzquierda() {
    rotationFinal.y -= 90.0f;
    markTurned();
}

void SwipeRotation::GirarDerecha() {
    rotationFinal.y += 90.0f;
    markTurned();
}

float SwipeRotation::heading() const {
    return EsferaCamera ? EsferaCamera->localEulerAngles().y : 0.0f;
}

void SwipeRotation::setHeading(float h) {
    // All three angles are written, so any x or z tilt of the pivot goes to zero.
    if (EsferaCamera) EsferaCamera->setLocalEulerAngles({0, h, 0});
}

// Casts a ray from the screen point and accepts only a node on the rotation-area layer.
// getAreaRotation is written on success alone, so a miss keeps the previous area.
bool SwipeRotation::ReturnClickedObject1(Vec2 screen) {
    auto& cw = runtime().collision();
    auto ray = cw.mainCameraRay(screen);
    if (!ray) return false;
    auto hit = cw.raycast(*ray, kAreaRayLength, layer_mask);
    int entrada = platform::layers::byName(kLayerEntrada);
    if (!hit || !hit->node || entrada < 0 || hit->node->layer() != entrada) return false;
    getAreaRotation = hit->node;
    return true;
}

namespace {
// The finger-following turn and the flick length are written per frame of a 60 frames per second
// game; they use that frame time at every frame rate, so a swipe turns and flicks the same at 30
// or 144 frames per second (scaled by the real frame time, a fast screen never flicked).
constexpr float kReferenceFrame = 1.0f / 60.0f;
// A finger held still this long ends the swipe's motion (SW). A shorter stillness is a frame
// between two input events of a screen faster than its touch or mouse reports.
constexpr float kStillBeforeStop = 0.05f;
}  // namespace

void SwipeRotation::HandleMobileSwipe() {
    auto& rt = runtime();
    const float dt = kReferenceFrame;
    auto touches = swipeTouches(rt.input());
    // With two or more fingers down the swipe state is left alone, though ease() below may still
    // run.
    if (touches.size() == 1) {
        const Touch& t = touches.front();
        Vec3 pos{t.position.x, 0, t.position.y};
        if (t.phase == TouchPhase::Began) {
            if (ReturnClickedObject1(t.position)) {
                areaCorrecta = true;
                startTime = static_cast<float>(rt.time());
                length = 0;
                // A press that never moves leaves SW false, so its release is not taken for a
                // flick.
                SW = false;
                startpos = oldpos = pos;
                // Holds ease() back while the finger is turning the pivot.
                hayClick = true;
            } else {
                areaCorrecta = false;
            }
        }
        if (areaCorrecta) {
            switch (t.phase) {
                case TouchPhase::Moved:
                    SW = true;
                    stillFor_ = 0;
                    // Vertical movement alone does not turn, but oldpos then stays put and the
                    // distance counts later: 30 up, then 40 right, is measured as 50. With
                    // multiplicador 50 that gives 50 * 0.08 * 50 / 60, about 3.3 degrees.
                    if (handleSwipes && pos.x != oldpos.x) {
                        float dx = pos.x - oldpos.x, dz = pos.z - oldpos.z;
                        degree = multiplicador * 0.08f * std::sqrt(dx * dx + dz * dz) * dt;
                        if (dx < 0) degree = -degree;
                        setHeading(heading() + degree);
                        oldpos = pos;
                    }
                    break;
                case TouchPhase::Stationary:
                    stillFor_ += rt.deltaTime();
                    // Three still frames of 1/60 s reach the limit; the small tolerance absorbs
                    // rounding in the sum.
                    if (stillFor_ >= kStillBeforeStop - 1e-6f) SW = false;
                    break;
                case TouchPhase::Canceled:
                    SW = false;
                    break;
                case TouchPhase::Ended:
                    if (SW && handleFlicks) {
                        // Releases ease() even if the flick proves too weak, so the pivot springs
                        // back to the last target.
                        hayClick = false;
                        endpos = pos;
                        // Must follow the endpos assignment, because SwipeHandler3::mayTurn()
                        // judges the swipe by startpos and endpos.
                        bool allowed = mayTurn();
                        float dx = endpos.x - startpos.x, dz = endpos.z - startpos.z;
                        length = 0.35f * std::sqrt(dx * dx + dz * dz) * dt;
                        if (dx < 0) length = -length;
                        float duration = static_cast<float>(rt.time()) - startTime;
                        // A swipe of 300 to the right in 0.25 s has length 0.35 * 300 / 60 = 1.75
                        // and force 7 before clamping. A zero duration gives no force instead of
                        // dividing by zero.
                        force = duration > 0 ? length / duration : 0.0f;
                        force = std::clamp(force, -maxForce, maxForce);
                        if (std::fabs(force) > requiredForceForFlick && flickType == FlickType::MoveOne &&
                            allowed) {
                            // An exactly vertical swipe has a positive length and so turns by +90.
                            rotationFinal.y += length < 0 ? -90.0f : 90.0f;
                            markTurned();
                        }
                    }
                    break;
                case TouchPhase::Began:
                    break;
            }
        }
    }
    // SW stays set after a flick, so easing carries on in later frames until something such as a
    // new press on an area clears it.
    if (SW && !hayClick) ease();
}

void SwipeRotation::ease() {
    if (!EsferaCamera) return;
    float h = heading();
    // Taking the short way matters at the wrap: from heading 350 to target 90 the turn is +100,
    // not -260.
    float d = shortestTurn(h, rotationFinal.y);
    setHeading(h + d * platform::smoothFraction(smoothSpeed, runtime().deltaTime()));
}

// --- SwipeHandler3 ---

void SwipeHandler3::onFirstRun() {
    SwipeRotation::onFirstRun();
    // The centre is measured once, so a later change of screen size does not move the quadrants.
    Vec2 size = runtime().input().screenSize();
    widthCenter = size.x / 2;
    heightCenter = size.y / 2;
}

// A start in the upper left allows every direction. The lower right refuses right-down and
// left-up; the other two quadrants refuse right-up and left-down. Purely horizontal or vertical
// swipes always pass, as a refusal needs movement on both axes.
bool SwipeHandler3::quadrantAllows(Vec2 start, Vec2 end) const {
    bool leftHalf = start.x < widthCenter;
    bool upperHalf = start.y >= heightCenter;
    bool right = end.x > start.x, left = end.x < start.x;
    bool up = end.y > start.y, down = end.y < start.y;
    if (upperHalf && leftHalf) return true;
    if (!upperHalf && !leftHalf) return !((right && down) || (left && up));
    return !((right && up) || (left && down));
}

bool SwipeHandler3::mayTurn() {
    permitidoGiro = quadrantAllows({startpos.x, startpos.z}, {endpos.x, endpos.z});
    return permitidoGiro && permitidoGiro1;
}

// --- SwipeManager ---

void SwipeManager::onFrame() {
    // Cleared each frame, so a swipe can be read only in the frame of its release.
    Direction = None;
    auto& in = runtime().input();
    if (in.buttonDown(0)) touchPosition_ = in.pointer();
    if (in.buttonUp(0)) {
        Vec2 release = in.pointer();
        // Press minus release, so a positive x means a move to the left. The axes are judged
        // separately, and a diagonal swipe can set two direction bits.
        Vec2 d = touchPosition_ - release;
        if (std::fabs(d.x) > swipeResistanceX && release.y < alturaMinima)
            Direction |= d.x >= 0 ? Left : Right;
        if (std::fabs(d.y) > swipeResistanceY) Direction |= d.y >= 0 ? Down : Up;
    }
}

// --- SwipeDetector ---

void SwipeDetector::onFrame() {
    auto touches = swipeTouches(runtime().input());
    if (touches.empty()) return;
    const Touch& t = touches.front();
    float now = static_cast<float>(runtime().time());
    switch (t.phase) {
        case TouchPhase::Began:
            lastSwipe = SwipeDirection::None;
            lastSwipeTime = 0;
            couldBeSwipe_ = true;
            startPos_ = t.position;
            startTime_ = now;
            break;
        case TouchPhase::Moved:
            // Straying sideways disqualifies the gesture until the next press, even if the finger
            // comes back.
            if (std::fabs(t.position.x - startPos_.x) > comfortZone) couldBeSwipe_ = false;
            break;
        case TouchPhase::Ended: {
            float dy = t.position.y - startPos_.y;
            if (couldBeSwipe_ && now - startTime_ < maxSwipeTime && std::fabs(dy) > minSwipeDist) {
                lastSwipe = dy >= 0 ? SwipeDirection::Up : SwipeDirection::Down;
                lastSwipeTime = now;
            }
            break;
        }
        default:
            break;
    }
}

// --- SwipeTest ---

void SwipeTest::onFrame() {
    auto touches = swipeTouches(runtime().input());
    if (touches.empty()) return;
    const Touch& t = touches.front();
    float now = static_cast<float>(runtime().time());
    if (t.phase == TouchPhase::Began) {
        start_ = t.position;
        startTime_ = now;
    } else if (t.phase == TouchPhase::Ended) {
        // Both results are written only on release and keep their values until the next one.
        distance = (t.position - start_).length();
        duration = now - startTime_;
    }
}

// --- SwipeHandler1 ---

int SwipeHandler1::storedPage(platform::PreferenceStore& prefs, int mode) {
    int page = state::keys::getPanelPage(prefs, mode);
    // A stored 0 counts as page 1.
    return page == 0 ? 1 : page;
}

void SwipeHandler1::onFirstRun() {
    int page = storedPage(runtime().prefs(), state::ModeManager::parte);
    if (page >= 1 && page <= 5) state::SelectLevel::ventana = page;
    if (!paneles) return;
    Vec3 p = paneles->localPosition();
    // Page 3 puts the panels at -2 * distPaneles. A page outside 1 to 5 shows the first position
    // and leaves ventana unchanged.
    p.x = (page >= 2 && page <= 5) ? -distPaneles * static_cast<float>(page - 1) : 0.0f;
    paneles->setLocalPosition(p);
}

}  // namespace board
