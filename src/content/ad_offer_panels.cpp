// The older offer panels on the game screen: the solutions offer beside the hint button, which
// checkRewarded0 hides when it first runs, and the field holder checkRewarded.
#include "ads/offer_panels.h"
#include "content/ads_content.h"
#include "content/ui_style.h"

namespace content {

void addAdOfferPanels(platform::Runtime& rt, platform::Node& canvas) {
    namespace palette = style::palette;
    auto& offer = style::card(canvas, "offerSolutions", {1, 1}, {-24, -170}, {220, 64}, palette::kSun).node();
    style::text(offer, "Text", "FREE SOLUTIONS", {0.5f, 0.5f}, {0, 0}, {200, 56}, 24, palette::kInk);
    keepBelowAdBanner(offer);
    rt.createNode("checkRewarded0").add<ads::checkRewarded0>().offer = &offer;
    rt.createNode("checkRewarded").add<ads::checkRewarded>();
}

}  // namespace content
