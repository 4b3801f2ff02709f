#include "window/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace coal::win {

namespace {

// The symbols the interface draws as icons, beyond ASCII (sorted).
constexpr uint32_t kSymbols[] = {
    0x00B7,                          // middle dot
    0x00D7,                          // multiplication sign
    0x2022,                          // bullet
    0x2026,                          // ellipsis
    0x2139,                          // information
    0x2190, 0x2191, 0x2192, 0x2193,  // arrows
    0x21BA, 0x21BB,                  // circular arrows
    0x2302,                          // house
    0x25B2, 0x25B6, 0x25BC, 0x25C0,  // triangles
    0x25CF,                          // disc
    0x2605, 0x2606,                  // stars
    0x2630,                          // trigram (menu)
    0x266A, 0x266B,                  // notes
    0x2692,                          // hammer and pick
    0x2699,                          // gear
    0x26A0, 0x26A1,                  // warning, lightning
    0x2713, 0x2715,                  // check, cross
    0x2726,                          // four-pointed star
};

}  // namespace

uint32_t Font::next(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    const size_t extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return '?';
    }
    uint32_t cp = c & (0x3Fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return '?';
        }
        cp = cp << 6 | (byte(i + k) & 0x3Fu);
    }
    i += extra + 1;
    return cp;
}

const Font::Baked& Font::glyph(uint32_t c) const {
    if (c >= 32 && c < 127) return glyphs_[c - 32];
    auto it = std::lower_bound(codes_.begin(), codes_.end(), c);
    if (it != codes_.end() && *it == c) return symbols_[static_cast<size_t>(it - codes_.begin())];
    return glyphs_['?' - 32];
}

bool Font::load(const std::string& path, std::string& why) {
    // Without letters the atlas is all solid, so plain quads still draw.
    atlas_.assign(static_cast<size_t>(kAtlas) * kAtlas, 255);
    white_ = 0.5f;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty()) {
        why =
            "the font " + path + " cannot be read (install fonts-dejavu-core); texts are not drawn";
        return false;
    }
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        why = "the font " + path + " is not a font stb_truetype can read; texts are not drawn";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    std::vector<uint8_t> bitmap(static_cast<size_t>(kAtlas) * kAtlas, 0);

    // Shelf packing from the top left; the bottom rows stay free for the solid block.
    int penX = 1, penY = 1, shelf = 0;
    bool fits = true;
    auto bake = [&](uint32_t cp, Baked& out) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
        out.advance = static_cast<float>(adv) * scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kSpread, 128,
                                                   128.0f / kSpread, &w, &h, &xo, &yo);
        if (!sdf) return;  // a blank letter: only its advance
        if (penX + w + 1 > kAtlas) penX = 1, penY += shelf + 1, shelf = 0;
        if (penY + h + 1 > kAtlas - 8) {
            fits = false;
        } else {
            for (int row = 0; row < h; ++row)
                std::copy_n(sdf + row * w, w,
                            &bitmap[static_cast<size_t>(penY + row) * kAtlas + penX]);
            out.x0 = static_cast<uint16_t>(penX), out.y0 = static_cast<uint16_t>(penY);
            out.x1 = static_cast<uint16_t>(penX + w), out.y1 = static_cast<uint16_t>(penY + h);
            out.xoff = static_cast<float>(xo), out.yoff = static_cast<float>(yo);
            penX += w + 1;
            shelf = std::max(shelf, h);
        }
        stbtt_FreeSDF(sdf, nullptr);
    };
    for (uint32_t c = 32; c < 127; ++c)
        bake(c, glyphs_[c - 32]);
    codes_.clear();
    symbols_.clear();
    for (uint32_t cp : kSymbols) {
        if (!stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) continue;
        Baked b;
        bake(cp, b);
        codes_.push_back(cp);
        symbols_.push_back(b);
    }
    if (!fits) {
        why = "the letters of " + path + " do not fit the glyph atlas; texts are not drawn";
        return false;
    }
    atlas_ = std::move(bitmap);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    if (asc - desc > 0) ascent_ = static_cast<float>(asc) / static_cast<float>(asc - desc);
    // The solid block sits in the bottom right corner, below every shelf of letters.
    for (int y = kAtlas - 4; y < kAtlas; ++y)
        for (int x = kAtlas - 4; x < kAtlas; ++x)
            atlas_[static_cast<size_t>(y) * kAtlas + static_cast<size_t>(x)] = 255;
    white_ = (kAtlas - 2.0f) / kAtlas;
    loaded_ = true;
    return true;
}

float Font::width(std::string_view text, float height) const {
    float w = 0;
    for (size_t i = 0; i < text.size();)
        w += glyph(next(text, i)).advance;
    return w * height / kBakeHeight;
}

}  // namespace coal::win
