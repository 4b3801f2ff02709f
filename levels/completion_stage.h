// What a level's end shows behind its pop-up: the moment its objective names (the dumper
// loaded under the chute, the load tipped at the refinery or at the merchant's), set up in the
// level's scenery and shown as the level's own objects go at the completion, in the same
// frame as the pop-up, so the level's own timing is kept.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class CompletionStage : public Behaviour {
    COAL_BEHAVIOUR(CompletionStage)
  public:
    ObjRef stage;  // the set piece, hidden until then

    // Its object is one of the level's own, so this runs as the completion hides them.
    void onDisable() override;
};

}  // namespace coal::game
