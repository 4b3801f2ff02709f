// What a level's end shows behind its pop-up: the moment its objective names (the dumper
// loaded under the chute, the load tipped at the belt, at the refinery or at the merchant's,
// the dumper parked at the dumper area), set up in the level's scenery and shown as the
// level's own objects go at the completion (or its last cut-scene ends), in the same frame as
// the pop-up, so the level's own timing is kept.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class CompletionStage : public Behaviour {
    COAL_BEHAVIOUR(CompletionStage)
  public:
    ObjRef stage;  // the set piece, hidden until then

    // Its object is one of the level's own, or the cut-scene that ends the level, so this
    // runs as the completion hides them or as the cut-scene ends.
    void onDisable() override;
};

}  // namespace coal::game
