// The engine components a scene object can carry, listed once.
//
// Everything that goes over the whole set is generated from this list: the SceneObject members
// and their `need*` forms, `SceneObject::add<C>()`, the component references behaviours hold
// (`TextRef`...), the `CompKind` enumeration, the words scenario paths use after an object and
// the `show` text of each. A new component is its struct in object.h (with a
// `void show(StateLine&) const` that writes its state) plus one line here.
//
//   X(Type, member, Name, "keyword", Holder)
//     Type      the component struct
//     member    the SceneObject member that holds it
//     Name      gives need##Name(), Name##Ref and CompKind::Name
//     keyword   the word after `.` in a scenario path
//     Holder    One: at most one per object. Many: a list (colliders), of which paths and
//               references see the first.
#pragma once

#define COAL_COMPONENTS(X)                                    \
    X(Text, text, Text, "text", One)                          \
    X(Image, image, Image, "image", One)                      \
    X(Button, button, Button, "button", One)                  \
    X(RectTransform, rect, Rect, "rect", One)                 \
    X(AudioSource, sound, Sound, "sound", One)                \
    X(RigidBody, body, Body, "body", One)                     \
    X(Collider, colliders, Collider, "collider", Many)        \
    X(VehicleController, vehicle, Vehicle, "vehicle", One)    \
    X(Animator, animator, Animator, "animator", One)          \
    X(ParticleEffect, particles, Particles, "particles", One) \
    X(Camera, camera, Camera, "camera", One)                  \
    X(FirstPersonController, walker, Walker, "walker", One)   \
    X(Visual, visual, Visual, "visual", One)
