// "CoreDemo": a small screen that exercises the runtime without any game content: a ring of
// spinning nodes cloned from a template, an operation scheduled by name and a timed sequence.
#include "content/registry.h"
#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/log.h"

namespace content {

namespace {

class Spinner : public platform::Behaviour {
public:
    float degreesPerSecond = 90;
    void onFrame() override {
        node().setLocalRotation(node().localRotation() *
                                platform::Quat::axisAngle({0, 1, 0}, degreesPerSecond * runtime().deltaTime()));
    }
};

// Shows and hides its ring every second through an operation scheduled by name.
class Blinker : public platform::Behaviour {
public:
    void onFirstRun() override { invoke("doBlink", 1.0f); }
    void doBlink() {
        if (Node* ring = node().child("ring")) ring->setActive(!ring->activeSelf());
        ++blinks;
        invoke("doBlink", 1.0f);
    }
    bool callOperation(std::string_view name, const platform::OpArg& arg) override {
        return platform::dispatch(this, name, arg, {{"doBlink", &Blinker::doBlink}});
    }
    int blinks = 0;

private:
    using Node = platform::Node;
};

}  // namespace

void registerCoreDemo(platform::Runtime& rt) {
    rt.defineTemplate("DemoSpinner", [](platform::Node& root) {
        root.add<Spinner>();
        platform::Node& arm = root.runtime().createNode("arm", &root);
        arm.setLocalPosition({0, 0, 2});
        root.runtime().createNode("tip", &arm).setLocalPosition({0, 1, 0});
    });
    rt.registerScreen("CoreDemo", [](platform::Runtime& r) {
        platform::Node& cam = r.createNode("Main Camera");
        cam.setTag("MainCamera");
        cam.add<platform::Camera>();
        cam.setPosition({0, 30, -40});
        cam.setRotation(platform::lookRotation(platform::Vec3{0, -30, 40}));
        platform::Node& centre = r.createNode("centre");
        centre.add<Blinker>();
        platform::Node& ring = r.createNode("ring", &centre);
        for (int i = 0; i < 12; ++i) {
            float a = static_cast<float>(i) * 30.0f;
            platform::Quat turn = platform::Quat::axisAngle({0, 1, 0}, a);
            r.instantiate("DemoSpinner", turn.rotate({0, 0, 10}), turn, &ring);
        }
        platform::Sequence hello;
        hello.waitGame(0.5f).then([] { platform::log::write("The core demo has run for half a second."); });
        r.start(nullptr, std::move(hello));
    });
}

}  // namespace content
