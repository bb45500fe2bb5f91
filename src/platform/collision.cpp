// Placeholder so the platform library links; replaced by the real collision world.
#include "platform/collision.h"

namespace platform {

struct CollisionWorld::Impl {};

void Volume::attached() { runtime().collision().volumeAttached(*this); }
void Volume::liveChanged() { runtime().collision().volumeLiveChanged(*this); }

CollisionWorld::CollisionWorld(Runtime& rt) : rt_(rt), impl_(new Impl) {}
CollisionWorld::~CollisionWorld() { delete impl_; }
std::optional<RayHit> CollisionWorld::raycast(const Ray&, float, std::uint32_t) const { return std::nullopt; }
std::vector<Volume*> CollisionWorld::overlapSphere(Vec3, float, std::uint32_t) const { return {}; }
bool CollisionWorld::checkSphere(Vec3, float, std::uint32_t) const { return false; }
std::optional<Ray> CollisionWorld::mainCameraRay(Vec2) const { return std::nullopt; }
void CollisionWorld::physicsStep(Runtime&) {}
void CollisionWorld::nodeRemoved(Node&) {}
void CollisionWorld::volumeAttached(Volume&) {}
void CollisionWorld::volumeLiveChanged(Volume&) {}

}  // namespace platform
