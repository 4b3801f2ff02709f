#include "levels/driving_gauges.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace coal::game {

COAL_DESCRIBE(DrivingGauges,
              (std::vector<FieldInfo>{
                  COAL_FIELD(DrivingGauges, vehicle),
                  COAL_FIELD(DrivingGauges, speed),
                  COAL_FIELD(DrivingGauges, distance),
              }),
              (std::vector<OpInfo>{}));

namespace {

// The number, then the words after it: a gauge's line is written every few frames while the
// vehicle speeds up or slows down, so it is put together without a formatted print.
std::string_view line(char (&buf)[40], std::string_view before, int n, std::string_view after) {
    before.copy(buf, before.size());
    char* end = std::to_chars(buf + before.size(), buf + sizeof buf - after.size(), n).ptr;
    after.copy(end, after.size());
    return {buf, static_cast<size_t>(end - buf) + after.size()};
}

}  // namespace

void DrivingGauges::onFrame() {
    SceneObject& v = *vehicle;
    char buf[40];
    const int kmh = static_cast<int>(std::lround(std::fabs(v.needVehicle().speed()) * 3.6f));
    if (kmh != shownSpeed_) {
        shownSpeed_ = kmh;
        speed->set(line(buf, "", kmh, " km/h"));
    }
    // The course shows one checkpoint at a time: the one to reach next.
    static const Tag kCheckPoints = Tag::of("CheckPoints");
    eng::findWithTag(kCheckPoints, found_);
    const Vec3 at = v.worldPosition();
    float nearest = -1;
    for (const SceneObject* cp : found_) {
        Vec3 d = cp->worldPosition() - at;
        d.y = 0;
        const float len = d.length();
        if (nearest < 0 || len < nearest) nearest = len;
    }
    // In whole five metres, so the line does not flicker as the truck rolls.
    const int metres = nearest < 0 ? -1 : static_cast<int>(std::lround(nearest / 5)) * 5;
    if (metres != shownDistance_) {
        shownDistance_ = metres;
        if (metres < 0) {
            distance->set("");
        } else {
            distance->set(line(buf, "CHECKPOINT ", metres, " m"));
        }
    }
}

}  // namespace coal::game
