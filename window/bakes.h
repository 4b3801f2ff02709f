// What the renderer makes by code before it can draw all it draws: the letters' atlas (the font
// file read and baked), the surfaces' texture layers and the clouds. Together they take longer
// than opening the window, its GL context and its shaders, so they are made off the main thread
// from before the window is opened, by a few threads of their own, the letters first (the first
// frame has text; the textures are first seen on the main menu). The renderer takes each when it
// needs it. Where the program has no threads (the web page) each is made when first asked for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "window/font.h"

namespace coal::win {

class Bakes {
  public:
    static constexpr int kSurfaceSize = 256;  // pixels square, a power of two
    static constexpr int kCloudSize = 256;

    Bakes() = default;
    // Bakes not begun are dropped; the ones running are waited for.
    ~Bakes();
    Bakes(const Bakes&) = delete;
    Bakes& operator=(const Bakes&) = delete;

    // Starts baking and returns at once; called again, it does nothing.
    void start();
    // The letters, waiting for them if they are still being baked. Without them (no font
    // file, or a damaged one) `warning` says why, and the font is one that lays out nothing.
    Font takeFont(std::string& warning);
    // Whether every texture is made, without waiting.
    bool texturesReady();
    // Waits until every texture is made.
    void waitForTextures();
    // Once made: the pixels of surface layer `l` (kSurfaceSize square, RGBA; the layer of
    // Surface l + 1) and of the clouds (kCloudSize square, one byte a pixel), at mip level
    // `level` (0 the whole size, each next one half as wide, to 1x1).
    const std::vector<uint8_t>& layer(int l, int level) const {
        return pixels_[static_cast<size_t>(kFirstLayer + l)][static_cast<size_t>(level)];
    }
    const std::vector<uint8_t>& clouds(int level) const {
        return pixels_[kClouds][static_cast<size_t>(level)];
    }
    // The pixels are not wanted any more (they are on the GPU).
    void releaseTextures();

  private:
    enum Job { kFont, kClouds, kFirstLayer };
    int jobs() const;
    void work();  // a baker thread: the next job not taken, until none is left
    void bake(int job);
    void bakeAllHere();

    bool started_ = false;
    Font font_;
    std::string fontWhy_;
    bool fontDone_ = false;                                  // under mutex_
    int texturesLeft_ = 0;                                   // under mutex_
    std::vector<std::vector<std::vector<uint8_t>>> pixels_;  // a job's levels
    std::mutex mutex_;
    std::condition_variable baked_;
    std::atomic<int> next_{0};
    std::vector<std::thread> bakers_;  // last: joined before what they bake into goes
};

}  // namespace coal::win
