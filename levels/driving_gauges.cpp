#include "levels/driving_gauges.h"

#include <cmath>
#include <cstdio>

namespace coal::game {

COAL_DESCRIBE(DrivingGauges,
              (std::vector<FieldInfo>{
                  COAL_FIELD(DrivingGauges, vehicle),
                  COAL_FIELD(DrivingGauges, speed),
                  COAL_FIELD(DrivingGauges, distance),
              }),
              (std::vector<OpInfo>{}));

void DrivingGauges::onFrame() {
    SceneObject& v = *vehicle;
    char line[40];
    const int kmh = static_cast<int>(std::lround(std::fabs(v.needVehicle().speed()) * 3.6f));
    if (kmh != shownSpeed_) {
        shownSpeed_ = kmh;
        std::snprintf(line, sizeof line, "%d km/h", kmh);
        speed->set(line);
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
            std::snprintf(line, sizeof line, "CHECKPOINT %d m", metres);
            distance->set(line);
        }
    }
}

}  // namespace coal::game
