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

// Reads a TrueType file the way stb_truetype will, checking that every offset it follows lies
// inside the file and that no letter costs more than the atlas could ever use. Only tables()
// and letter() look at the file; nothing is read without its bounds checked first.
class FontCheck {
  public:
    explicit FontCheck(const std::vector<uint8_t>& file) : f_(file) {}

    // The table directory and the tables the letters need; empty when they hold.
    std::string tables() {
        if (f_.size() < 12) return "it is shorter than a font's header";
        const uint32_t version = u32(0);
        if (version != 0x00010000u && version != 0x74727565u)  // 1.0 or 'true'
            return "it is not a TrueType font";
        const size_t count = u16(4);
        if (!has(12, 16 * count)) return "its table directory runs past the end of the file";
        for (size_t i = 0; i < count; ++i) {
            const size_t rec = 12 + 16 * i;
            if (!has(u32(rec + 8), u32(rec + 12))) return "a table runs past the end of the file";
        }
        struct Need {
            const char* tag;
            Table* table;
            size_t least;
        } need[] = {{"cmap", &cmap_, 4}, {"loca", &loca_, 0},  {"head", &head_, 54},
                    {"glyf", &glyf_, 0}, {"hhea", &hhea_, 36}, {"hmtx", &hmtx_, 4},
                    {"maxp", &maxp_, 6}};
        for (Need& n : need) {
            *n.table = find(n.tag, count);
            if (!n.table->found) return std::string("it has no ") + n.tag + " table";
            if (n.table->size < n.least) return std::string("its ") + n.tag + " table is cut short";
        }
        locLong_ = u16(head_.at + 50);
        if (locLong_ > 1) return "its glyph index has an unknown format";
        glyphs_ = u16(maxp_.at + 4);
        if (glyphs_ == 0) return "it has no letters";
        if (loca_.size < (glyphs_ + 1) * (locLong_ ? 4u : 2u))
            return "its glyph index is cut short";
        longMetrics_ = u16(hhea_.at + 34);
        const size_t metrics =
            4 * longMetrics_ + (glyphs_ > longMetrics_ ? 2 * (glyphs_ - longMetrics_) : 0);
        if (longMetrics_ == 0 || hmtx_.size < metrics) return "its letter widths are cut short";
        const int height = s16(hhea_.at + 4) - s16(hhea_.at + 6);
        if (height <= 0) return "its letters have no height";
        scale_ = Font::kBakeHeight / static_cast<float>(height);
        return characterMap();
    }

    // The letter for code point cp (0: the font has none) and whether it can be baked.
    std::string letter(uint32_t cp, int& glyph) {
        glyph = 0;
        const uint32_t g = lookup(cp);
        if (g >= glyphs_) return "its character map names letters it does not have";
        glyph = static_cast<int>(g);
        size_t points = 0, parts = 0;
        std::string why = outline(g, 0, points, parts);
        if (!why.empty()) return why;
        size_t from = 0, to = 0;
        span(g, from, to);
        if (to == from) return {};  // blank: only its advance
        const size_t at = glyf_.at + from;
        const int x0 = s16(at + 2), y0 = s16(at + 4), x1 = s16(at + 6), y1 = s16(at + 8);
        if (x0 > x1 || y0 > y1) return "a letter's box is upside down";
        const double w = (x1 - x0) * static_cast<double>(scale_) + 2 * Font::kSpread + 2;
        const double h = (y1 - y0) * static_cast<double>(scale_) + 2 * Font::kSpread + 2;
        if (w > Font::kAtlas / 4 || h > Font::kAtlas / 4) return "a letter is too large to bake";
        // Each pixel of a distance field looks at every edge of its letter.
        work_ += w * h * static_cast<double>(points);
        if (work_ > kMostWork) return "its letters have too many points to bake";
        return {};
    }

  private:
    struct Table {
        size_t at = 0, size = 0;
        bool found = false;
    };
    // The most points a letter may have, the most parts a compound letter may be made of, how
    // deep parts may nest, and the most pixel-edge pairs the whole bake may take (DejaVu Sans
    // Bold takes about a tenth of it, some 50 ms): a damaged file cannot hold up the start.
    static constexpr size_t kMostPoints = 20000, kMostParts = 256;
    static constexpr int kMostDepth = 4;
    static constexpr double kMostWork = 5e7;

    bool has(size_t at, size_t n) const { return at <= f_.size() && n <= f_.size() - at; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(f_[at] << 8 | f_[at + 1]); }
    int s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(size_t at) const {
        return static_cast<uint32_t>(u16(at)) << 16 | static_cast<uint32_t>(u16(at + 2));
    }

    // The first table with the tag, as stb_truetype finds it.
    Table find(const char* tag, size_t count) const {
        for (size_t i = 0; i < count; ++i) {
            const size_t rec = 12 + 16 * i;
            if (std::equal(tag, tag + 4, f_.begin() + static_cast<std::ptrdiff_t>(rec)))
                return {u32(rec + 8), u32(rec + 12), true};
        }
        return {};
    }

    // The encoding stb_truetype would pick (the last Unicode one), which this game reads too.
    std::string characterMap() {
        const size_t count = u16(cmap_.at + 2);
        if (4 + 8 * count > cmap_.size) return "its character map is cut short";
        size_t pick = 0;
        bool found = false;
        for (size_t i = 0; i < count; ++i) {
            const size_t rec = cmap_.at + 4 + 8 * i;
            const uint16_t platform = u16(rec), encoding = u16(rec + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
                pick = u32(rec + 4);
                found = true;
            }
        }
        if (!found) return "its character map has no Unicode table";
        if (pick == 0 || pick > cmap_.size || cmap_.size - pick < 8)
            return "its character map points outside itself";
        map_ = cmap_.at + pick;
        format_ = u16(map_);
        size_t length = 0;
        if (format_ == 4) {
            length = u16(map_ + 2);
            if (length < 16) return "its character map is cut short";
            segments_ = u16(map_ + 6) / 2;
            if (16 + 8 * segments_ > length) return "its character map is cut short";
        } else if (format_ == 12) {
            if (cmap_.size - pick < 16) return "its character map is cut short";
            length = u32(map_ + 4);
            groups_ = u32(map_ + 12);
            if (groups_ > (length - std::min<size_t>(length, 16)) / 12)
                return "its character map is cut short";
        } else {
            return "its character map has a format this game does not read";
        }
        if (length > cmap_.size - pick) return "its character map runs past its table";
        mapEnd_ = map_ + length;
        return {};
    }

    uint32_t lookup(uint32_t cp) const {
        if (format_ == 12) {
            for (size_t i = 0; i < groups_; ++i) {
                const size_t g = map_ + 16 + 12 * i;
                if (cp >= u32(g) && cp <= u32(g + 4)) return u32(g + 8) + (cp - u32(g));
            }
            return 0;
        }
        if (cp > 0xFFFF) return 0;
        const size_t ends = map_ + 14, starts = ends + 2 * segments_ + 2;
        const size_t deltas = starts + 2 * segments_, ranges = deltas + 2 * segments_;
        for (size_t i = 0; i < segments_; ++i) {
            if (cp > u16(ends + 2 * i)) continue;
            const uint16_t start = u16(starts + 2 * i), delta = u16(deltas + 2 * i);
            if (cp < start) return 0;
            const uint16_t range = u16(ranges + 2 * i);
            if (range == 0) return (cp + delta) & 0xFFFFu;
            const size_t at = ranges + 2 * i + range + 2 * (cp - start);
            if (at + 2 > mapEnd_) return 0xFFFFFFFFu;  // outside: refused by the caller
            const uint16_t g = u16(at);
            return g == 0 ? 0 : (g + delta) & 0xFFFFu;
        }
        return 0;
    }

    // Where letter g lies in the glyf table: [from, to).
    void span(uint32_t g, size_t& from, size_t& to) const {
        if (locLong_) {
            from = u32(loca_.at + 4 * g), to = u32(loca_.at + 4 * g + 4);
        } else {
            from = 2u * u16(loca_.at + 2 * g), to = 2u * u16(loca_.at + 2 * g + 2);
        }
    }

    // Walks letter g as stb_truetype's outline reader will, counting its points.
    std::string outline(uint32_t g, int depth, size_t& points, size_t& parts) const {
        if (g >= glyphs_) return "a compound letter names a letter the font does not have";
        size_t from = 0, to = 0;
        span(g, from, to);
        if (from == to) return {};
        if (from > to || to > glyf_.size) return "a letter lies outside the glyf table";
        const size_t base = glyf_.at + from, size = to - from;
        if (size < 10) return "a letter is cut short";
        const int contours = s16(base);
        if (contours == 0) return {};
        if (contours > 0) {
            const size_t nc = static_cast<size_t>(contours);
            size_t p = 10 + 2 * nc + 2;
            if (p > size) return "a letter is cut short";
            int last = -1;
            for (size_t i = 0; i < nc; ++i) {
                const int end = u16(base + 10 + 2 * i);
                if (end <= last) return "a letter's outlines are out of order";
                last = end;
            }
            const size_t n = static_cast<size_t>(last) + 1;
            points += n + 2 * nc;
            if (points > kMostPoints) return "a letter has too many points";
            p += u16(base + 10 + 2 * nc);
            size_t xBytes = 0, yBytes = 0;
            uint8_t flags = 0, repeat = 0;
            for (size_t i = 0; i < n; ++i) {
                if (repeat == 0) {
                    if (p >= size) return "a letter is cut short";
                    flags = f_[base + p++];
                    if (flags & 8) {
                        if (p >= size) return "a letter is cut short";
                        repeat = f_[base + p++];
                    }
                } else {
                    --repeat;
                }
                xBytes += (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
                yBytes += (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
            }
            if (p > size || xBytes + yBytes > size - p) return "a letter is cut short";
            return {};
        }
        if (depth >= kMostDepth) return "a compound letter nests too deeply";
        size_t p = 10;
        for (bool more = true; more;) {
            if (++parts > kMostParts) return "a compound letter has too many parts";
            if (p + 4 > size) return "a letter is cut short";
            const uint16_t flags = u16(base + p), part = u16(base + p + 2);
            p += 4;
            if (!(flags & 2)) return "a compound letter is placed by points, which is not read";
            p += (flags & 1) ? 4 : 2;
            p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (p > size) return "a letter is cut short";
            if (std::string why = outline(part, depth + 1, points, parts); !why.empty()) return why;
            more = flags & 32;
        }
        return {};
    }

    const std::vector<uint8_t>& f_;
    Table cmap_, loca_, head_, glyf_, hhea_, hmtx_, maxp_;
    size_t glyphs_ = 0, longMetrics_ = 0;
    unsigned locLong_ = 0;
    float scale_ = 1;
    size_t map_ = 0, mapEnd_ = 0, segments_ = 0, groups_ = 0;
    unsigned format_ = 0;
    double work_ = 0;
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
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        // Without letters the atlas is all solid, so plain quads still draw.
        atlas_.assign(static_cast<size_t>(kAtlas) * kAtlas, 255);
        white_ = 0.5f;
        loaded_ = false;
        why =
            "the font " + path + " cannot be read (install fonts-dejavu-core); texts are not drawn";
        return false;
    }
    return load(ttf, path, why);
}

bool Font::load(const std::vector<uint8_t>& ttf, const std::string& name, std::string& why) {
    // Without letters the atlas is all solid, so plain quads still draw.
    atlas_.assign(static_cast<size_t>(kAtlas) * kAtlas, 255);
    white_ = 0.5f;
    loaded_ = false;
    // stb_truetype believes every offset the file gives, so nothing of it is handed over
    // before each table and each letter it will read is known to lie inside the file.
    FontCheck check(ttf);
    std::string problem = check.tables();
    std::vector<int> ascii(95, 0), symbols;
    for (uint32_t c = 32; c < 127 && problem.empty(); ++c)
        problem = check.letter(c, ascii[c - 32]);
    std::vector<uint32_t> present;
    for (uint32_t cp : kSymbols) {
        if (!problem.empty()) break;
        int g = 0;
        problem = check.letter(cp, g);
        if (g == 0) continue;  // not in the font: drawn as '?'
        present.push_back(cp);
        symbols.push_back(g);
    }
    if (!problem.empty()) {
        why = "the font " + name + " is damaged (" + problem +
              "); texts are not drawn: reinstall fonts-dejavu-core";
        return false;
    }
    stbtt_fontinfo info;
    // The copy stb_truetype reads: it takes a pointer it never writes through.
    std::vector<unsigned char> data(ttf.begin(), ttf.end());
    if (!stbtt_InitFont(&info, data.data(), 0)) {
        why = "the font " + name + " is not a font stb_truetype can read; texts are not drawn";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    std::vector<uint8_t> bitmap(static_cast<size_t>(kAtlas) * kAtlas, 0);

    // Shelf packing from the top left; the bottom rows stay free for the solid block.
    int penX = 1, penY = 1, shelf = 0;
    bool fits = true;
    auto bake = [&](int g, Baked& out) {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
        out.advance = static_cast<float>(adv) * scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&info, scale, g, kSpread, 128, 128.0f / kSpread, &w, &h, &xo, &yo);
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
    for (uint32_t c = 32; c < 127; ++c) {
        glyphs_[c - 32] = Baked{};
        bake(ascii[c - 32], glyphs_[c - 32]);
    }
    codes_ = present;
    symbols_.assign(present.size(), Baked{});
    for (size_t i = 0; i < present.size(); ++i)
        bake(symbols[i], symbols_[i]);
    if (!fits) {
        why = "the letters of " + name + " do not fit the glyph atlas; texts are not drawn";
        codes_.clear();
        symbols_.clear();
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
