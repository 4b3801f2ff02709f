// Draws a prepared frame with OpenGL 3.3 core (or OpenGL ES 3.0: the shaders are the same
// source with another first line): the world lit by one sun and the sky, one instanced draw
// call per group of the draw list, then the interface in one call over it. The frame goes into
// a framebuffer of our own, so the last frame can be read back for a screenshot at any time
// and ids can be drawn into another for picking.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"
#include "platform/draw_list.h"
#include "window/font.h"

namespace coal::win {

class Renderer {
  public:
    // Needs a current GL context. False with the reason when the shaders do not build.
    bool init(bool es, std::string& why, std::string& warning);
    void shutdown();

    // Draws into the frame framebuffer at this size and copies it to the window's.
    void draw(const DrawList& list, int width, int height);
    // The id (DrawInstance::pick) of what the world draws at (x, y), origin top left; 0 for
    // nothing. Draws the list's world again into the picking framebuffer.
    uint32_t pick(const DrawList& list, int width, int height, int x, int y);
    // The last drawn frame, RGB, rows from the top.
    bool readFrame(std::vector<uint8_t>& rgb, int& width, int& height);

    const RenderCounts& counts() const { return counts_; }

  private:
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        int w = 0, h = 0;
    };
    struct MeshBuffer {
        unsigned vao = 0, vbo = 0;
        int vertices = 0;
        uint64_t used = 0;  // the frame it was last drawn in
    };
    void resize(Target& t, int w, int h);
    void uploadInstances(const DrawList& list);
    // Where each program's uniforms are, looked up once when it is linked (-1: not used by it).
    struct WorldProgram {
        unsigned id = 0;
        int view = -1, projection = -1, eye = -1, sunDirection = -1, sun = -1, ambient = -1,
            sky = -1, fog = -1, lightCount = -1, lightPosition = -1, lightColour = -1;
        void locate();
    };
    struct UiProgram {
        unsigned id = 0;
        int screen = -1, atlas = -1;
    };
    void drawWorld(const DrawList& list, const WorldProgram& program, bool pickPass);
    void drawUi(const DrawList& list, int width, int height);
    MeshBuffer* shapeBuffer(const DrawGroup& g);
    void pointInstances(uint32_t first);

    WorldProgram worldProgram_, pickProgram_;
    UiProgram uiProgram_;
    MeshBuffer shapes_[kShapeCount];
    std::unordered_map<uint32_t, MeshBuffer> meshes_;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    size_t uiCapacity_ = 0;
    unsigned atlas_ = 0;
    Font font_;
    std::vector<float> uiVertices_;
    std::vector<float> meshScratch_;
    Target frame_, picking_;
    RenderCounts counts_;
    uint64_t frameNo_ = 0;
    bool ready_ = false;
};

}  // namespace coal::win
