/*
 * Bakes the font, the cloud texture and the surface textures, and hands them to the caller.
 * Threads draw job numbers from one atomic counter, bake each job and store the result under the
 * mutex. The take and wait methods block on a condition variable until the matching result is
 * stored. Without threads, the first caller to ask runs the same job loop itself.
 */
#include "window/bakes.h"

#include <algorithm>

#include "platform/portable.h"
#include "platform/visual.h"
#include "window/surfaces.h"

namespace coal::win {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The levels below a square picture of `channels` bytes a pixel, each half the size of the one
// above, every pixel the mean of the four above it, down to 1x1. Made here rather than by the
// GL driver, whose software one would draw them with a shader it must compile first.
std::vector<std::vector<uint8_t>> withLevels(std::vector<uint8_t> top, int size, int channels) {
    std::vector<std::vector<uint8_t>> levels;
    levels.push_back(std::move(top));
    for (int s = size / 2; s >= 1; s /= 2) {
        // This reference is last used before the push_back below, which may reallocate the vector
        // and leave it dangling.
        const std::vector<uint8_t>& up = levels.back();
        const int w = s * 2;
        std::vector<uint8_t> down(static_cast<size_t>(s * s * channels));
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                for (int c = 0; c < channels; ++c) {
                    const auto at = [&](int xx, int yy) {
                        return static_cast<int>(
                            up[static_cast<size_t>((yy * w + xx) * channels + c)]);
                    };
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                    at(2 * x + 1, 2 * y + 1);
                    // Adding 2 rounds to nearest: a sum of 7 gives 2, where plain division would
                    // give 1.
                    down[static_cast<size_t>((y * s + x) * channels + c)] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
        levels.push_back(std::move(down));
    }
    return levels;
}

}  // namespace

int Bakes::jobs() const {
    return kFirstLayer + kSurfaceLayers;
}

Bakes::~Bakes() {
    // Pushes the counter past the last job, so each baker leaves its loop after the bake in hand.
    next_.store(jobs(), std::memory_order_relaxed);
    for (std::thread& t : bakers_)
        t.join();
}

void Bakes::start() {
    if (started_) return;
    started_ = true;
    pixels_.resize(static_cast<size_t>(jobs()));
    // The font is left out, having its own flag. Set before any thread exists, so no lock is
    // needed.
    texturesLeft_ = jobs() - 1;
    if (!portable::kThreads) return;  // made when asked for
    // A core is left to the thread that opens the window meanwhile.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which still gives one baker; 16 cores give six.
    const int bakers = std::clamp(cores - 1, 1, 6);
    bakers_.reserve(static_cast<size_t>(bakers));
    for (int i = 0; i < bakers; ++i)
        bakers_.emplace_back([this] { work(); });
}

void Bakes::bake(int job) {
    if (job == kFont) {
        Font f;
        std::string why;
        f.load(kFontPath, why);
        std::lock_guard lock(mutex_);
        font_ = std::move(f);
        fontWhy_ = std::move(why);
        fontDone_ = true;
        baked_.notify_all();
        return;
    }
    // Baked outside the lock, so bakers hold each other up only for the move. Job 2 is Surface 1.
    std::vector<std::vector<uint8_t>> px =
        job == kClouds
            ? withLevels(cloudTexture(kCloudSize), kCloudSize, 1)
            : withLevels(surfaceTexture(static_cast<Surface>(job - kFirstLayer + 1), kSurfaceSize),
                         kSurfaceSize, 4);
    std::lock_guard lock(mutex_);
    pixels_[static_cast<size_t>(job)] = std::move(px);
    if (--texturesLeft_ == 0) baked_.notify_all();
}

void Bakes::work() {
    // Relaxed order is enough: the counter only hands out numbers, and results pass through the
    // mutex.
    for (int job; (job = next_.fetch_add(1, std::memory_order_relaxed)) < jobs();)
        bake(job);
}

void Bakes::bakeAllHere() {
    start();
    // On a later call the counter is already past the end, so nothing is baked twice.
    if (bakers_.empty()) work();
}

Font Bakes::takeFont(std::string& warning) {
    bakeAllHere();
    std::unique_lock lock(mutex_);
    baked_.wait(lock, [this] { return fontDone_; });
    if (!fontWhy_.empty()) warning = fontWhy_;
    // Moves the font out, so take it once.
    return std::move(font_);
}

bool Bakes::texturesReady() {
    if (bakers_.empty()) bakeAllHere();
    std::lock_guard lock(mutex_);
    return texturesLeft_ == 0;
}

void Bakes::waitForTextures() {
    bakeAllHere();
    std::unique_lock lock(mutex_);
    baked_.wait(lock, [this] { return texturesLeft_ == 0; });
}

void Bakes::releaseTextures() {
    std::lock_guard lock(mutex_);
    // Swapping with an empty vector frees the memory, which clear() would keep. layer() and
    // clouds() must not be called afterwards.
    for (size_t i = kClouds; i < pixels_.size(); ++i)
        std::vector<std::vector<uint8_t>>().swap(pixels_[i]);
}

}  // namespace coal::win
