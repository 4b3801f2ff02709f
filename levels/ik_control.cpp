/*
 * Poses the player's hands on the gun in two passes. The physics step turns the player's state
 * into a pose set number and places the gun to match; the IK pass then reads that number and pulls
 * the hands to the set's targets. ClassNum is the link between them, so IKPoints needs set 0 for
 * locomotion and set 1 for aiming.
 */
#include "levels/ik_control.h"

namespace coal::game {

COAL_DESCRIBE(IKControl,
              (std::vector<FieldInfo>{
                  COAL_FIELD(IKControl, playerState, &kPlayerState),
                  COAL_FIELD(IKControl, animator),
                  COAL_FIELD(IKControl, Gun),
                  COAL_FIELD(IKControl, ikActive),
                  COAL_FIELD(IKControl, ClassNum),
                  COAL_FIELD(IKControl, IKPoints),
                  COAL_FIELD(IKControl, player),
              }),
              (std::vector<OpInfo>{}));

const IKControl::IKPointsClass& IKControl::points(int32_t i) const {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (i < 0 || static_cast<size_t>(i) >= IKPoints.size())
        throw ConfigFault(&IKPoints, i, "is out of range");
    return IKPoints[static_cast<size_t>(i)];
}

void IKControl::onCreate() {
    // Replaces any animator set beforehand with one taken from the player.
    animator = AnimatorRef(&*player);
}

void IKControl::onPhysicsStep() {
    if (playerState == PlayerState::Locomotion) {
        ClassNum = 0;
        // The gun is optional: without it the set number still changes and the hands still follow.
        if (SceneObject* gun = Gun.get()) {
            SceneObject& pose = *points(0).GunTransform;
            gun->rotation = pose.rotation;
            gun->position = pose.position;
        }
    }
    if (playerState == PlayerState::Aiming) {
        ClassNum = 1;
        if (SceneObject* gun = Gun.get()) {
            SceneObject& pose = *points(1).GunTransform;
            gun->position = pose.position;
            gun->rotation = pose.rotation;
        }
    }
}

void IKControl::onIkPass() {
    Animator* a = animator.get();
    if (!a || !a->enabled) return;
    if (!ikActive) {
        IkGoal& right = a->goal(IkGoalId::RightHand);
        right.positionWeight = 0;
        right.rotationWeight = 0;
        return;
    }
    for (IkGoalId g :
         {IkGoalId::RightHand, IkGoalId::LeftHand, IkGoalId::RightFoot, IkGoalId::LeftFoot}) {
        a->goal(g).positionWeight = 1;
        a->goal(g).rotationWeight = 1;
    }
    const IKPointsClass& set = points(ClassNum);
    // A set may lack a hand target, and that hand's goal then keeps its earlier place.
    if (SceneObject* left = set.leftHand.get()) {
        a->goal(IkGoalId::LeftHand).position = left->worldPosition();
        a->goal(IkGoalId::LeftHand).rotation = left->worldRotation();
    }
    if (SceneObject* right = set.rightHand.get()) {
        a->goal(IkGoalId::RightHand).position = right->worldPosition();
        a->goal(IkGoalId::RightHand).rotation = right->worldRotation();
    }
}

}  // namespace coal::game
