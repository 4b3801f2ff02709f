#include "window/font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace coal::win {

bool Font::load(const std::string& path, std::string& why) {
    // Without letters the atlas is all white, so plain quads still draw.
    atlas_.assign(static_cast<size_t>(kAtlas) * kAtlas, 255);
    white_ = 0.5f;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        why =
            "the font " + path + " cannot be read (install fonts-dejavu-core); texts are not drawn";
        return false;
    }
    std::vector<uint8_t> bitmap(static_cast<size_t>(kAtlas) * kAtlas, 0);
    stbtt_bakedchar baked[95];
    int rows = stbtt_BakeFontBitmap(ttf.data(), 0, kBakeHeight, bitmap.data(), kAtlas, kAtlas, 32,
                                    95, baked);
    if (rows == 0) {
        why = "the font " + path + " is not a font stb_truetype can read; texts are not drawn";
        return false;
    }
    atlas_ = std::move(bitmap);
    for (int i = 0; i < 95; ++i)
        glyphs_[i] = {baked[i].x0,   baked[i].y0,   baked[i].x1,      baked[i].y1,
                      baked[i].xoff, baked[i].yoff, baked[i].xadvance};
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, ttf.data(), 0)) {
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        if (asc - desc > 0) ascent_ = static_cast<float>(asc) / static_cast<float>(asc - desc);
    }
    // The white block sits in the bottom right corner, below the last row of letters (the
    // baking leaves rows > 0 only when everything fitted above the bottom edge).
    for (int y = kAtlas - 4; y < kAtlas; ++y)
        for (int x = kAtlas - 4; x < kAtlas; ++x)
            atlas_[static_cast<size_t>(y) * kAtlas + static_cast<size_t>(x)] = 255;
    white_ = (kAtlas - 2.0f) / kAtlas;
    loaded_ = true;
    return true;
}

float Font::width(std::string_view text, float height) const {
    float w = 0;
    for (unsigned char c : text)
        w += glyph(c).advance;
    return w * height / kBakeHeight;
}

}  // namespace coal::win
