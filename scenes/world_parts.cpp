#include "scenes/world_parts.h"

#include <algorithm>
#include <cmath>

#include "scenes/scene_parts.h"

namespace coal::game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180;

Quat pitch(float degrees) {
    return Quat::axisAngle({1, 0, 0}, degrees * kDeg);
}
Quat roll(float degrees) {
    return Quat::axisAngle({0, 0, 1}, degrees * kDeg);
}

SceneObject* shapeObject(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 at,
                         Vec3 size, Colour colour, Quat turn, bool isPart) {
    SceneObject* o = e.create(name, parent);
    o->position = at;
    o->rotation = turn;
    Visual& v = o->addVisual(shape, size, colour);
    v.part = isPart;
    v.surface = surfaceOf(colour);
    return o;
}

}  // namespace

Colour shade(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Surface surfaceOf(Colour c) {
    if (c.a < 0.999f) return Surface::Plain;  // glass and glowing curtains show no grain
    struct Kind {
        Colour colour;
        Surface surface;
    };
    static const Kind kinds[] = {
        {paint::kGrass, Surface::Grass},     {paint::kLeaves, Surface::Grass},
        {paint::kDirt, Surface::Dirt},       {paint::kTrack, Surface::Dirt},
        {paint::kGravel, Surface::Gravel},   {paint::kAsphalt, Surface::Asphalt},
        {paint::kLine, Surface::Asphalt},    {paint::kRock, Surface::Rock},
        {paint::kCaveFloor, Surface::Rock},  {paint::kCoal, Surface::Coal},
        {paint::kTimber, Surface::Wood},     {paint::kBark, Surface::Wood},
        {paint::kTyre, Surface::Rubber},     {paint::kSteel, Surface::Paint},
        {paint::kDarkSteel, Surface::Paint},
    };
    // A colour of the palette, or one of them made lighter or darker with shade().
    const Kind* best = nullptr;
    float bestMiss = 0.0004f, bestStray = 1e9f;
    for (const Kind& k : kinds) {
        const Colour p = k.colour;
        const float pp = p.r * p.r + p.g * p.g + p.b * p.b;
        const float f = (c.r * p.r + c.g * p.g + c.b * p.b) / pp;
        if (f < 0.5f || f > 1.7f) continue;
        const float dr = c.r - p.r * f, dg = c.g - p.g * f, db = c.b - p.b * f;
        const float miss = dr * dr + dg * dg + db * db, stray = std::fabs(f - 1);
        if (miss < bestMiss || (miss <= bestMiss * 1.5f && stray < bestStray)) {
            best = &k;
            bestMiss = std::max(miss, 1e-7f);
            bestStray = stray;
        }
    }
    return best ? best->surface : Surface::Paint;
}

Quat yaw(float degrees) {
    return Quat::axisAngle({0, 1, 0}, degrees * kDeg);
}

SceneObject* part(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size, Colour colour,
                  Quat turn) {
    return shapeObject(e, parent, "Part", shape, at, size, colour, turn, true);
}

SceneObject* glow(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size, Colour colour) {
    SceneObject* o = part(e, parent, shape, at, size, colour);
    o->visual->emissive = {colour.r, colour.g, colour.b, 0.9f};
    return o;
}

SceneObject* piece(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 at,
                   Vec3 size, Colour colour, Quat turn) {
    return shapeObject(e, parent, name, shape, at, size, colour, turn, false);
}

void collideAs(SceneObject* o, Shape shape, Vec3 size, Vec3 center) {
    // Boxes only: a scene loads every level it holds, so thousands of these are made on each
    // load, and a box costs nothing to make where a triangle mesh builds a tree. A round post
    // is a square one of about its cross-section; a round heap, rock or hill a wide low block
    // under a narrower high one, inside its outline, so that a vehicle stops where it touches;
    // a ramp (a wedge, full height at its back, -Z) two steps under its slope.
    switch (shape) {
        case Shape::Wedge:
            o->addBox({size.x, size.y * 0.5f, size.z * 0.5f},
                      center + Vec3{0, -size.y * 0.25f, -size.z * 0.25f});
            o->addBox({size.x, size.y * 0.75f, size.z * 0.25f},
                      center + Vec3{0, -size.y * 0.125f, -size.z * 0.375f});
            break;
        case Shape::Cylinder:
            o->addBox({size.x * 0.85f, size.y, size.z * 0.85f}, center);
            break;
        case Shape::Sphere:
        case Shape::Capsule:
            o->addBox({size.x * 0.9f, size.y * 0.5f, size.z * 0.9f}, center);
            o->addBox({size.x * 0.6f, size.y * 0.84f, size.z * 0.6f}, center);
            break;
        default:
            o->addBox(size, center);
            break;
    }
}

SceneObject* solid(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 at,
                   Vec3 size, Colour colour, Quat turn) {
    SceneObject* o = e.create(name, parent);
    o->position = at;
    o->rotation = turn;
    collideAs(o, shape, size);
    if (e.drawn()) o->addVisual(shape, size, colour).surface = surfaceOf(colour);
    return o;
}

SceneObject* solidPart(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size,
                       Colour colour, Quat turn) {
    SceneObject* o = solid(e, parent, "Part", shape, at, size, colour, turn);
    if (o->visual) o->visual->part = true;
    return o;
}

SceneObject* group(Engine& e, SceneObject* parent, const char* name, Vec3 at, float bounds) {
    SceneObject* g = e.create(name, parent);
    g->position = at;
    if (!e.drawn()) return g;
    Visual& v = g->addVisual(Shape::Box, {1, 1, 1}, {});
    v.visible = false;
    v.bounds = bounds;
    return g;
}

// ---------------------------------------------------------------------------------------------
// Vehicles

SceneObject* chaseCamera(Engine& e, SceneObject* parent, SceneObject* target) {
    SceneObject* cam = e.create("ChaseCamera", parent);
    Camera& c = cam->addCamera();
    c.rig = Camera::Rig::Chase;
    c.target = target->id;
    c.nearPlane = 0.5f;
    c.farPlane = 500;
    return cam;
}

void shot(SceneObject* cam, Vec3 from, Vec3 to, Vec3 lookFrom, Vec3 lookTo, float seconds) {
    Camera& c = cam->needCamera();
    c.rig = Camera::Rig::Shot;
    c.path[0] = from;
    c.path[1] = to;
    c.look[0] = lookFrom;
    c.look[1] = lookTo;
    c.shotSeconds = seconds;
    c.nearPlane = 0.5f;
    c.farPlane = 500;
}

void wheelDust(Engine& e, SceneObject* v, Colour colour) {
    for (float x : {-1.0f, 1.0f}) {
        SceneObject* dust = e.create("WheelDust", v);
        dust->position = {x * 1.1f, 0.35f, kWheels[2].z - 0.7f};
        dust->rotation = pitch(-135);  // backwards and up
        ParticleEffect& fx = dust->addParticles();
        fx.colour = colour;
        fx.count = 34;
        fx.size = 0.8f;
        fx.grow = 3.6f;
        fx.lifetime = 1.8f;
        fx.speed = 2.4f;
        fx.spread = 0.6f;
        fx.gravity = -0.6f;  // it drifts up
        fx.drag = 1.4f;      // and hangs where it was thrown
        fx.whileMoving = true;
        // Each wheel's own: a wheel on the road throws none while the other, on the verge of
        // dirt, still does.
        fx.onlyOver = Surface::Dirt;
    }
}

void headlights(Engine& e, SceneObject* v, float z, float y) {
    SceneObject* beam = e.create("Headlights", v);
    beam->position = {0, y, z + 5};
    Light& l = beam->addLight();
    l.colour = paint::kHeadlamp;
    l.intensity = 1.6f;
    l.range = 18;
}

void coalLoad(Engine& e, SceneObject* obj, Vec3 size) {
    (void)e;
    // A rounded heap: the object's own scale, where it has one, gives its size.
    Visual& v = obj->addVisual(Shape::Sphere, size, paint::kCoal);
    v.center = {0, 0.05f, 0};
    v.surface = Surface::Coal;
}

void fuelDrums(Engine& e, SceneObject* obj, float floor) {
    obj->scale = {1, 1, 1};
    const Colour drum{0.16f, 0.36f, 0.62f, 1};
    int k = 0;
    for (float x : {-0.35f, 0.35f})
        for (float z : {-0.35f, 0.35f}) {
            const Colour c = k++ % 3 ? drum : paint::kRed;
            SceneObject* d =
                part(e, obj, Shape::Cylinder, {x, floor + 0.45f, z}, {0.6f, 0.9f, 0.6f}, c);
            part(e, d, Shape::Cylinder, {0, 0.2f, 0}, {0.62f, 0.05f, 0.62f}, shade(c, 0.6f));
        }
}

// ---------------------------------------------------------------------------------------------
// Course markers

void checkpointGate(Engine& e, SceneObject* cp) {
    const Colour post{0.95f, 0.95f, 0.95f, 1};
    const Colour band{0.98f, 0.78f, 0.10f, 1};
    // The posts stand either side of the road, solid; the rest is only a look.
    for (float x : {-5.2f, 5.2f})
        solidPart(e, cp, Shape::Cylinder, {x, 2.8f, 0}, {0.45f, 5.6f, 0.45f}, post);
    if (!e.drawn()) return;
    for (float x : {-5.2f, 5.2f}) {
        for (float y : {1.0f, 2.6f, 4.2f})
            part(e, cp, Shape::Cylinder, {x, y, 0}, {0.47f, 0.6f, 0.47f}, paint::kRed);
        glow(e, cp, Shape::Sphere, {x, 5.8f, 0}, {0.55f, 0.55f, 0.55f}, band);
        part(e, cp, Shape::Box, {x, 0.08f, 0}, {1.1f, 0.16f, 1.1f}, paint::kDarkSteel);
    }
    SceneObject* banner = glow(e, cp, Shape::Box, {0, 5.0f, 0}, {10.9f, 1.1f, 0.3f}, band);
    banner->visual->emissive.a = 0.35f;
    part(e, cp, Shape::Box, {0, 5.0f, 0}, {10.0f, 0.5f, 0.34f}, paint::kRed);
    // A glowing line across the road and a faint curtain to drive through.
    glow(e, cp, Shape::Box, {0, 0.09f, 0}, {10.0f, 0.04f, 0.9f}, {0.3f, 0.95f, 0.4f, 1});
    SceneObject* curtain =
        part(e, cp, Shape::Box, {0, 2.2f, 0}, {10.0f, 4.4f, 0.05f}, {0.35f, 0.95f, 0.45f, 0.16f});
    curtain->visual->emissive = {0.3f, 0.9f, 0.4f, 0.5f};
}

namespace {

// How far a level arrow's nose is raised, degrees.
constexpr float kLevelArrowTilt = 25;

// The arrow itself, along +Z: a shaft and a head of two mirrored wedges whose long edges meet
// along the middle, bobbing.
void arrowShape(Engine& e, SceneObject* parent, float length, bool level) {
    const Colour c{0.25f, 0.95f, 0.35f, 1};
    const Colour lit{c.r, c.g, c.b, 0.55f};
    SceneObject* body = e.create("ArrowBody", parent);
    Visual& hold = body->addVisual(Shape::Box, {}, c);
    hold.visible = false;
    hold.part = true;
    if (level) hold.motion.kind = Motion::Kind::Upright;
    SceneObject* bob = e.create("ArrowBob", body);
    Visual& b = bob->addVisual(Shape::Box, {}, c);
    b.visible = false;
    b.part = true;
    b.motion.kind = Motion::Kind::Bob;
    b.motion.axis = {0, 1, 0};
    b.motion.amount = 0.2f;
    b.motion.rate = 3;
    // A level arrow is seen by the chase camera from behind and only just above: lying flat it
    // would show its edge. It is a thick arrow with its nose raised towards the sky, so its
    // face turns to the camera behind and it still points where it leads: straight on reads
    // as up the screen, a turn as up and to that side, back the way it came as down.
    SceneObject* frame = bob;
    if (level) {
        frame = e.create("ArrowTilt", bob);
        frame->rotation = pitch(-kLevelArrowTilt);
    }
    const float thick = level ? 0.16f : 0.09f, wide = level ? 0.26f : 0.2f;
    SceneObject* shaft = part(e, frame, Shape::Box, {0, 0, -length * 0.2f},
                              {length * wide, length * thick, length * 0.6f}, c);
    shaft->visual->emissive = lit;
    for (float side : {-1.0f, 1.0f}) {
        SceneObject* h =
            part(e, shaft, Shape::Wedge, {side * length * 0.24f, 0, length * 0.52f},
                 {length * thick, length * 0.48f, length * 0.45f}, c, roll(side * -90));
        h->visual->emissive = lit;
    }
}

}  // namespace

void pointerArrow(Engine& e, SceneObject* arrow, float length) {
    arrowShape(e, arrow, length, true);
}

void downArrow(Engine& e, SceneObject* arrow) {
    for (float turn : {0.0f, 90.0f}) {
        SceneObject* down = e.create("ArrowDown", arrow);
        down->rotation = yaw(turn) * pitch(90);  // +Z down
        arrowShape(e, down, 1.6f, false);
    }
}

void footprints(SceneObject* trail) {
    int i = 0;
    for (SceneObject* step : trail->children()) {
        Visual& v = step->addVisual(Shape::Sphere, {1, 1, 1}, {0.24f, 0.18f, 0.12f, 1});
        // Left and right in turn, half a foot either side of the trail's line, pressed into
        // the top of a yard's surface rather than hidden under it.
        v.center = {i++ % 2 ? 0.5f : -0.5f, 1.6f, 0};
        v.part = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Scenery

void road(Engine& e, SceneObject* parent, Vec3 from, Vec3 to, float width, Colour surface,
          bool markings) {
    if (!e.drawn()) return;
    Vec3 d = to - from;
    d.y = 0;
    const float len = d.length();
    if (len < 0.01f) return;
    const Quat turn = Quat::lookRotation(d);
    const Vec3 mid = (from + to) * 0.5f;
    SceneObject* r = piece(e, parent, "Road", Shape::Box, {mid.x, 0.035f, mid.z},
                           {width, 0.07f, len + width}, surface, turn);
    r->visual->ground = true;
    if (!markings) return;
    for (float x : {-1.0f, 1.0f})
        part(e, r, Shape::Box, {x * (width / 2 - 0.45f), 0.04f, 0}, {0.18f, 0.01f, len + width},
             paint::kLine);
    const int dashes = static_cast<int>(len / 7);
    for (int k = 0; k < dashes; ++k) {
        const float z = -len / 2 + 3.5f + static_cast<float>(k) * 7;
        part(e, r, Shape::Box, {0, 0.04f, z}, {0.2f, 0.01f, 3}, paint::kLine);
    }
}

std::vector<Vec3> courseWay(const std::vector<Vec3>& points, Vec3 start) {
    if (points.empty()) return {};
    // Along each column, out past its end and round into the next.
    std::vector<Vec3> way{start + Vec3{0, 0, -12}, points[0]};
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i], b = points[i + 1];
        if (std::fabs(b.x - a.x) > 1) {
            const float along = i > 0 && points[i - 1].z > a.z ? -1.0f : 1.0f;
            const Vec3 c1{a.x, 0, a.z + along * kTurnOut};
            way.push_back(c1);
            way.push_back({b.x, 0, c1.z});
        }
        way.push_back(b);
    }
    const Vec3 end = points.back();
    const Vec3 before = points.size() > 1 ? points[points.size() - 2] : start;
    const float along = std::fabs(end.x - before.x) > 1 ? 1.0f : (end.z >= before.z ? 1.0f : -1.0f);
    way.push_back(end + Vec3{0, 0, along * kTurnOut});
    return way;
}

void roadAlong(Engine& e, SceneObject* parent, const std::vector<Vec3>& points, Vec3 start,
               float width, Colour surface, bool markings) {
    if (!e.drawn()) return;
    const std::vector<Vec3> way = courseWay(points, start);
    for (size_t i = 0; i + 1 < way.size(); ++i)
        road(e, parent, way[i], way[i + 1], width, surface, markings);
}

void patch(Engine& e, SceneObject* parent, Vec3 at, Vec2 size, Colour colour, float yawDeg) {
    if (!e.drawn()) return;
    piece(e, parent, "Yard", Shape::Box, {at.x, 0.015f, at.z}, {size.x, 0.03f, size.y}, colour,
          yaw(yawDeg))
        ->visual->ground = true;
}

SceneObject* building(Engine& e, SceneObject* parent, const char* name, Vec3 at, Vec3 size,
                      Colour walls, Colour roof, float yawDeg) {
    SceneObject* b = e.create(name, parent);
    b->position = at;
    b->rotation = yaw(yawDeg);
    b->addBox(size, {0, size.y / 2, 0});
    if (!e.drawn()) return b;
    Visual& v = b->addVisual(Shape::Box, size, walls);
    v.center = {0, size.y / 2, 0};
    // Low ones are sheds of ribbed sheet; taller ones are built of concrete.
    const bool shed = size.y < 7;
    v.surface = shed ? Surface::Corrugated : Surface::Concrete;
    part(e, b, Shape::Box, {0, size.y + 0.12f, 0}, {size.x + 0.4f, 0.25f, size.z + 0.4f}, roof)
        ->visual->surface = shed ? Surface::Corrugated : Surface::Concrete;
    const Colour glass{0.22f, 0.30f, 0.38f, 1};
    const int floors = std::max(1, static_cast<int>(size.y / 3.2f));
    for (int f = 0; f < floors; ++f) {
        const float y = 1.7f + static_cast<float>(f) * 3.2f;
        if (y + 0.6f > size.y) break;
        part(e, b, Shape::Box, {0, y, 0}, {size.x * 0.86f, 1.1f, size.z + 0.06f}, glass);
        part(e, b, Shape::Box, {0, y, 0}, {size.x + 0.06f, 1.1f, size.z * 0.86f}, glass);
    }
    part(e, b, Shape::Box, {0, 1.1f, size.z / 2}, {1.5f, 2.2f, 0.12f}, shade(walls, 0.45f));
    return b;
}

void tree(Engine& e, SceneObject* parent, Vec3 at, float h, bool windy) {
    SceneObject* t = e.create("Tree", parent);
    t->position = at;
    const Vec3 trunkSize{0.3f + h * 0.03f, h * 0.5f, 0.3f + h * 0.03f};
    collideAs(t, Shape::Cylinder, trunkSize, {0, h * 0.25f, 0});
    if (!e.drawn()) return;
    Visual& trunk = t->addVisual(Shape::Cylinder, trunkSize, paint::kBark);
    trunk.center = {0, h * 0.25f, 0};
    if (windy) {
        trunk.motion.kind = Motion::Kind::Sway;
        trunk.motion.axis = {1, 0, 0.3f};
        trunk.motion.amount = 0.035f;
        trunk.motion.rate = 1.4f;
    }
    part(e, t, Shape::Sphere, {0, h * 0.62f, 0}, {h * 0.55f, h * 0.6f, h * 0.55f}, paint::kLeaves);
    part(e, t, Shape::Sphere, {h * 0.12f, h * 0.82f, -h * 0.05f}, {h * 0.36f, h * 0.36f, h * 0.36f},
         shade(paint::kLeaves, 1.15f));
}

void rock(Engine& e, SceneObject* parent, Vec3 at, float size, Colour colour) {
    SceneObject* r = solid(e, parent, "Rock", Shape::Sphere, at, {size * 1.3f, size * 0.8f, size},
                           colour, yaw(at.x * 37 + at.z * 11));
    if (r->visual) r->visual->surface = Surface::Rock;
}

void lampPost(Engine& e, SceneObject* parent, Vec3 at, bool lit) {
    SceneObject* p = solid(e, parent, "LampPost", Shape::Cylinder, at + Vec3{0, 3.5f, 0},
                           {0.18f, 7, 0.18f}, paint::kDarkSteel);
    if (!e.drawn()) return;
    part(e, p, Shape::Box, {0.6f, 3.4f, 0}, {1.4f, 0.12f, 0.3f}, paint::kDarkSteel);
    SceneObject* bulb = glow(e, p, Shape::Box, {1.1f, 3.3f, 0}, {0.5f, 0.1f, 0.3f}, paint::kLamp);
    if (!lit) bulb->visual->emissive.a = 0.15f;
}

void flag(Engine& e, SceneObject* parent, Vec3 at, Colour colour, bool windy) {
    SceneObject* pole = solid(e, parent, "Flag", Shape::Cylinder, at + Vec3{0, 4, 0},
                              {0.12f, 8, 0.12f}, paint::kSteel);
    if (!e.drawn()) return;
    SceneObject* cloth = e.create("FlagCloth", pole);
    cloth->position = {0, 3.3f, 0};
    Visual& v = cloth->addVisual(Shape::Box, {0.04f, 1.1f, 1.8f}, colour);
    v.center = {0, 0, 0.9f};
    v.part = true;
    if (windy) {
        v.motion.kind = Motion::Kind::Sway;
        v.motion.axis = {0, 1, 0};
        v.motion.amount = 0.35f;
        v.motion.rate = 2.6f;
    }
}

void fence(Engine& e, SceneObject* parent, Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    const float len = d.length();
    if (len < 0.5f) return;
    const Quat turn = Quat::lookRotation(d);
    SceneObject* f = e.create("Fence", parent);
    f->position = (from + to) * 0.5f + Vec3{0, 1.0f, 0};
    f->rotation = turn;
    // Rails and posts, solid as one panel from the ground up to the top rail.
    collideAs(f, Shape::Box, {0.12f, 1.3f, len}, {0, -0.35f, 0});
    if (!e.drawn()) return;
    f->addVisual(Shape::Box, {0.06f, 0.08f, len}, paint::kSteel);
    part(e, f, Shape::Box, {0, -0.5f, 0}, {0.06f, 0.08f, len}, paint::kSteel);
    const int posts = static_cast<int>(len / 3) + 1;
    for (int k = 0; k <= posts; ++k)
        part(e, f, Shape::Box, {0, -0.35f, -len / 2 + len * static_cast<float>(k) / posts},
             {0.1f, 1.3f, 0.1f}, paint::kDarkSteel);
}

void heap(Engine& e, SceneObject* parent, Vec3 at, Vec3 size, Colour colour) {
    solid(e, parent, "Heap", Shape::Sphere, at, {size.x, size.y * 2, size.z}, colour,
          yaw(at.x * 13 + at.z * 7));
}

namespace {
float distanceToWay(Vec3 p, const std::vector<Vec3>& way) {
    float best = 1e30f;
    for (size_t i = 0; i < way.size(); ++i) {
        const Vec3 a = way[i], b = i + 1 < way.size() ? way[i + 1] : way[i];
        Vec3 ab = b - a, ap = p - a;
        ab.y = ap.y = 0;
        const float l2 = ab.dot(ab);
        const float t = l2 > 0 ? std::clamp(ap.dot(ab) / l2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (ap - ab * t).length());
    }
    return best;
}
}  // namespace

void banks(Engine& e, SceneObject* parent, float half, Colour colour) {
    constexpr float kHigh = 4, kThick = 10;
    const float span = 2 * half + kThick;
    for (float side : {-1.0f, 1.0f}) {
        solid(e, parent, "Bank", Shape::Box, {0, kHigh / 2, side * half}, {span, kHigh, kThick},
              colour);
        solid(e, parent, "Bank", Shape::Box, {side * half, kHigh / 2, 0}, {kThick, kHigh, span},
              colour);
    }
}

float terrainHeight(float x, float z, uint32_t seed, float flat) {
    // A rounded square, as the level's own ground is square.
    const float ax = std::fabs(x), az = std::fabs(z);
    const float d = std::pow(std::pow(ax, 6.0f) + std::pow(az, 6.0f), 1.0f / 6.0f);
    auto smooth = [](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    const float s = static_cast<float>(seed % 97) * 0.61f;
    // Rolling crests from a few waves of their own lengths, never quite repeating.
    const float roll = 0.5f + 0.22f * std::sin(x * 0.021f + s) * std::cos(z * 0.017f - s) +
                       0.16f * std::sin((x + z) * 0.043f + 2 * s) +
                       0.12f * std::sin(x * 0.09f - z * 0.07f + s) * std::sin(z * 0.11f);
    // A berm over the banks first, then the hills.
    const float berm = smooth((d - flat) / 12) * 6;
    const float hills =
        smooth((d - flat - 10) / 90) * (10 + 44 * roll) + std::max(0.0f, d - flat - 100) * 0.12f;
    return berm + hills - 0.8f;  // the foot of the slope lies under the level's ground
}

void terrain(Engine& e, SceneObject* parent, uint32_t seed, float flat, float outer) {
    SceneObject* t = e.create("Terrain", parent);
    Visual& v = t->addVisual(Shape::Mesh, {1, 1, 1}, shade(paint::kGrass, 0.9f));
    v.surface = Surface::Grass;
    const int n = 56;
    const float cell = 2 * outer / static_cast<float>(n);
    auto at = [&](int i, int j) {
        const float x = -outer + static_cast<float>(i) * cell,
                    z = -outer + static_cast<float>(j) * cell;
        return Vec3{x, terrainHeight(x, z, seed, flat), z};
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // Cells wholly under the flat ground are never seen.
            if (std::max({a.y, b.y, c.y, d.y}) < -0.5f) continue;
            v.triangles.insert(v.triangles.end(), {a, b, c, a, c, d});
        }
    v.meshKey = nextMeshKey();
}

void countryside(Engine& e, SceneObject* parent, uint32_t seed, bool windy,
                 const std::vector<Vec3>& keepClear) {
    Dice dice{seed};
    // Hills on the horizon, round the square, beyond the banks that hold a vehicle: their
    // looks give way to the terrain rising round the square.
    for (int k = 0; k < 16; ++k) {
        const float a = static_cast<float>(k) / 16 * 2 * kPi + dice.range(-0.1f, 0.1f);
        const float r = dice.range(215, 240);
        const Vec3 at{std::sin(a) * r, -6, std::cos(a) * r};
        // The dice roll alike drawn or not, so that the trees after them stand in the same places.
        const Vec3 size{dice.range(70, 110), dice.range(36, 60), dice.range(60, 90)};
        const Colour c = shade(paint::kGrass, dice.range(0.75f, 0.95f));
        (void)at, (void)size, (void)c;
    }
    // The berm's foot lies 4 m inside the banks' face (200 m): a truck held by the banks stands
    // in grass at most 0.8 m deep, never under the slope it cannot climb.
    if (e.drawn()) terrain(e, parent, seed, 196, 560);
    for (int k = 0; k < 70; ++k) {
        const Vec3 at{dice.range(-185, 185), 0, dice.range(-185, 185)};
        const float h = dice.range(5, 10);
        const bool isRock = dice.next() < 0.25f;
        if (distanceToWay(at, keepClear) < 16) continue;
        if (isRock)
            rock(e, parent, at, h * 0.3f, shade(paint::kRock, dice.range(1.1f, 1.5f)));
        else
            tree(e, parent, at, h, windy);
    }
}

// ---------------------------------------------------------------------------------------------
// The cave

SceneObject* mineLamp(Engine& e, SceneObject* parent, Vec3 at, SceneObject* lightObject) {
    SceneObject* lamp = e.create("MineLampLook", parent);
    lamp->position = at;
    Visual& bracket = lamp->addVisual(Shape::Box, {0.12f, 0.5f, 0.12f}, paint::kDarkSteel);
    bracket.center = {0, 0.25f, 0};
    part(e, lamp, Shape::Cylinder, {0, 0, 0}, {0.32f, 0.12f, 0.32f}, paint::kDarkSteel);
    part(e, lamp, Shape::Sphere, {0, -0.12f, 0}, {0.26f, 0.26f, 0.26f}, {0.25f, 0.24f, 0.2f, 1});
    // The bulb's glow and its light go together, so that switching the light's object off
    // darkens both.
    SceneObject* light = lightObject ? lightObject : e.create("LampLight", lamp);
    glow(e, light, Shape::Sphere, {0, -0.12f, 0}, {0.28f, 0.28f, 0.28f}, paint::kLamp);
    Light& l = light->addLight();
    l.colour = paint::kLamp;
    l.intensity = 1.7f;
    l.range = 18;
    return lamp;
}

void tunnel(Engine& e, SceneObject* parent, Vec3 from, Vec3 to, float width, float height,
            uint32_t seed, bool closedFrom, bool closedTo) {
    Dice dice{seed};
    const float z0 = std::min(from.z, to.z), z1 = std::max(from.z, to.z), x = from.x;
    const float len = z1 - z0, mid = (z0 + z1) / 2;
    SceneObject* g = group(e, parent, "Tunnel", {x, 0, mid}, len / 2 + width + 10);
    const Colour rockC = shade(paint::kRock, 1.25f);
    solid(e, g, "TunnelRoof", Shape::Box, {0, height + 0.8f, 0}, {width + 6, 1.6f, len + 4},
          shade(rockC, 0.7f));
    // Walls of rough blocks, leaning a little.
    for (float side : {-1.0f, 1.0f})
        for (float z = -len / 2; z < len / 2; z += 6) {
            const float jut = dice.range(0, 1.2f);
            solid(e, g, "TunnelWall", Shape::Box,
                  {side * (width / 2 + 1.5f - jut * 0.5f), height / 2, z + 3},
                  {3 + jut, height + 1.5f, 6.6f}, shade(rockC, dice.range(0.8f, 1.15f)),
                  yaw(dice.range(-4, 4)) * roll(side * dice.range(0, 5)));
            if (dice.next() < 0.5f)
                rock(e, g, {side * (width / 2 - 0.3f), 0.2f, z + dice.range(0, 6)},
                     dice.range(0.6f, 1.3f), shade(rockC, dice.range(0.9f, 1.3f)));
        }
    const bool lowEnd = from.z <= to.z ? closedFrom : closedTo;
    const bool highEnd = from.z <= to.z ? closedTo : closedFrom;
    for (float z : {-len / 2 - 1.5f, len / 2 + 1.5f})
        if (z < 0 ? lowEnd : highEnd)
            solid(e, g, "TunnelEnd", Shape::Box, {0, height / 2, z}, {width + 6, height + 1.5f, 3},
                  shade(rockC, 0.85f));
    // Timber frames, a lamp on every other one.
    int k = 0;
    for (float z = -len / 2 + 6; z < len / 2; z += 15, ++k) {
        SceneObject* f = solid(e, g, "MineFrame", Shape::Box, {0, height - 0.25f, z},
                               {width - 0.6f, 0.45f, 0.45f}, paint::kTimber);
        for (float side : {-1.0f, 1.0f})
            solidPart(e, f, Shape::Box, {side * (width / 2 - 0.55f), -(height - 0.25f) / 2, 0},
                      {0.42f, height - 0.25f, 0.42f}, paint::kTimber);
        if (e.drawn())
            mineLamp(e, f, {(k % 2 ? -1.0f : 1.0f) * (width / 2 - 1.2f), -0.4f, 0}, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The sky

namespace {

// Looks made by the level builders themselves get the surface their colour says, as pieces
// made here do; glowing and see-through ones stay plain.
void surfaceEverything(Engine& e) {
    e.forEachObject([](SceneObject& o) {
        Visual* v = o.visual.get();
        if (!v || v->surface != Surface::Plain || v->emissive.a > 0) return;
        v->surface = surfaceOf(v->colour);
    });
}

}  // namespace

void daylight(Engine& e, SceneObject* world) {
    surfaceEverything(e);
    SceneObject* sun = e.create("Sun", world);
    Light& l = sun->addLight(Light::Kind::Sun);
    l.colour = {1.0f, 0.95f, 0.84f, 1};
    l.intensity = 0.78f;
    l.direction = {-0.45f, -0.85f, 0.55f};  // from behind a vehicle setting out along +Z
    l.sky = {0.58f, 0.73f, 0.90f, 1};
    l.ambient = {0.40f, 0.42f, 0.48f, 1};
    l.fogStart = 200;
    l.fogEnd = 640;
}

void underground(Engine& e, SceneObject* world) {
    surfaceEverything(e);
    SceneObject* sun = e.create("CaveAir", world);
    Light& l = sun->addLight(Light::Kind::Sun);
    l.intensity = 0;  // no sun down here: lamps only
    l.sky = {0.015f, 0.014f, 0.016f, 1};
    l.ambient = {0.24f, 0.22f, 0.20f, 1};
    l.fogStart = 30;
    l.fogEnd = 140;
}

void dressGround(SceneObject* ground, Colour colour) {
    const Collider& c = *ground->collider();
    Visual& v = ground->addVisual(Shape::Box, c.size, colour);
    v.center = c.center;
    v.surface = surfaceOf(colour);
    v.ground = true;
}

}  // namespace coal::game
