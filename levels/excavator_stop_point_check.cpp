/*
 * Compares the name of whatever enters the trigger, passes a match to the level manager's stop and
 * then deactivates its own object.
 */
#include "levels/excavator_stop_point_check.h"

#include "levels/new_level10_manager.h"

namespace coal::game {

COAL_DESCRIBE(ExcavatorStopPointCheck, (std::vector<FieldInfo>{}), (std::vector<OpInfo>{}));

void ExcavatorStopPointCheck::onTriggerEnter(Collider& other) {
    if (other.owner->name != "NewExcavator") return;
    eng::log("EXCAVATOR IN");
    NewLevel10Manager::instance->ExcavatorStop();
    object().setActive(false);  // the excavator stops here once
}

}  // namespace coal::game
