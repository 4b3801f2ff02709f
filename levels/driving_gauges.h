// The driver's gauges under the view: the speed in km/h and how far the next checkpoint is.
// Each line is written again only when its whole number changes.
#pragma once

#include <vector>

#include "platform/eng.h"

namespace coal::game {

class DrivingGauges : public Behaviour {
    COAL_BEHAVIOUR(DrivingGauges)
  public:
    ObjRef vehicle;    // the scene object with the vehicle controller
    TextRef speed;     // "42 km/h"
    TextRef distance;  // "CHECKPOINT 120 m", empty with no checkpoint to reach

    void onFrame() override;

  private:
    std::vector<SceneObject*> found_;
    int shownSpeed_ = -1, shownDistance_ = -2;
};

}  // namespace coal::game
