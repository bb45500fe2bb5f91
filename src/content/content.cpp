// Registers the game's templates and screens in dependency order.
#include "content/content.h"

#include "content/game_flow.h"
#include "content/designer_screens.h"
#include "content/registry.h"

namespace content {

void registerAll(platform::Runtime& rt) {
    registerWaterTemplates(rt);
    registerPieceTemplates(rt);
    registerCoreDemo(rt);
    registerDemoScreens(rt);
    registerEnvironmentTemplates(rt);
    registerGameScreen(rt);
    registerFluidsScreen(rt);
    registerMenuScreens(rt);
    registerDesignerScreens(rt);
}

}  // namespace content
