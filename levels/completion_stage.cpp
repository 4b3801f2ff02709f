/*
 * Reveals the set piece at the moment the object carrying this behaviour is disabled.
 */
#include "levels/completion_stage.h"

namespace coal::game {

COAL_DESCRIBE(CompletionStage, (std::vector<FieldInfo>{COAL_FIELD(CompletionStage, stage)}),
              (std::vector<OpInfo>{}));

void CompletionStage::onDisable() {
    stage->setActive(true);
}

}  // namespace coal::game
