// The interface's letters: DejaVu Sans Bold baked once into a glyph atlas as signed distance
// fields, so one bake draws crisp letters from a caption to a title, and the same texture gives
// soft shadows. Printable ASCII plus the few symbols the interface uses as icons (arrows, star,
// gear, notes, house, circular arrows, check, cross); texts are UTF-8. A small solid block in a
// corner lets plain quads draw from the same texture in the same call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace coal::win {

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y down
    float u0, v0, u1, v1;
};

class Font {
  public:
    static constexpr int kAtlas = 1024;
    static constexpr float kBakeHeight = 48;
    // How far, in baked pixels, the distance field reaches either side of a letter's edge;
    // the atlas stores 0.5 on the edge.
    static constexpr int kSpread = 6;

    // False with the reason when the font cannot be read, or is damaged; texts are then left
    // out and the atlas is all solid. Nothing of a damaged file is trusted: the tables and
    // letters stb_truetype would read are checked to lie inside it first.
    bool load(const std::string& path, std::string& why);
    // The same from the bytes of a font file; `name` names it in the reason.
    bool load(const std::vector<uint8_t>& ttf, const std::string& name, std::string& why);
    bool loaded() const { return loaded_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    float whiteU() const { return white_; }
    float whiteV() const { return white_; }

    // The width of a line of text at this letter height, in pixels.
    float width(std::string_view text, float height) const;
    // The distance from the top of a line to its baseline, per pixel of letter height.
    float ascent() const { return ascent_; }
    // Calls emit(GlyphQuad) for each letter, starting at x on the baseline y.
    template <class F>
    void layout(std::string_view text, float x, float y, float height, F&& emit) const {
        const float k = height / kBakeHeight, inv = 1.0f / kAtlas;
        for (size_t i = 0; i < text.size();) {
            const Baked& b = glyph(next(text, i));
            if (b.x1 > b.x0)
                emit(GlyphQuad{x + b.xoff * k, y + b.yoff * k,
                               x + (b.xoff + float(b.x1 - b.x0)) * k,
                               y + (b.yoff + float(b.y1 - b.y0)) * k, b.x0 * inv, b.y0 * inv,
                               b.x1 * inv, b.y1 * inv});
            x += b.advance * k;
        }
    }

    // The next code point of UTF-8 text at byte i, moving i past it; a broken sequence reads
    // as one '?' per byte.
    static uint32_t next(std::string_view s, size_t& i);

  private:
    struct Baked {
        uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float xoff = 0, yoff = 0, advance = 0;
    };
    const Baked& glyph(uint32_t c) const;

    std::vector<uint8_t> atlas_;
    Baked glyphs_[95];             // ' ' to '~'
    std::vector<uint32_t> codes_;  // the symbols beyond ASCII, sorted
    std::vector<Baked> symbols_;   // their letters, in the same order
    float ascent_ = 0.8f;
    float white_ = 0;
    bool loaded_ = false;
};

}  // namespace coal::win
