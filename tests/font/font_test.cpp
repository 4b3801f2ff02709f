// The interface's font from a damaged file: whatever the bytes, loading either bakes the letters
// or says why not, and never reads outside the file (AddressSanitizer watches the CI run).
#include "window/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace coal::win {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<uint8_t> fontBytes() {
    std::ifstream in(kDejaVu, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t{f[at]} << 24 | uint32_t{f[at + 1]} << 16 | uint32_t{f[at + 2]} << 8 | f[at + 3];
}

// The offset of a table in the file.
size_t tableAt(const std::vector<uint8_t>& f, const char* tag) {
    const size_t count = size_t{f[4]} << 8 | f[5];
    for (size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, f.begin() + static_cast<long>(12 + 16 * i)))
            return be32(f, 12 + 16 * i + 8);
    return 0;
}

// Loads the bytes as the game does, from a file.
bool loadFile(Font& font, const std::vector<uint8_t>& bytes, std::string& why) {
    // One file per test: the suite runs its tests side by side.
    const std::string file = ::testing::TempDir() + "coal_font_" + std::to_string(::getpid()) +
                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".ttf";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return font.load(file, why);
}

// A damaged font leaves the atlas solid and says, in one line, what to do.
void expectRefused(const std::vector<uint8_t>& bytes) {
    Font font;
    std::string why;
    EXPECT_FALSE(loadFile(font, bytes, why));
    EXPECT_FALSE(font.loaded());
    EXPECT_NE(why.find(".ttf "), std::string::npos) << why;  // names the file
    EXPECT_NE(why.find("texts are not drawn"), std::string::npos) << why;
    ASSERT_EQ(font.atlas().size(), size_t{Font::kAtlas} * Font::kAtlas);
    EXPECT_EQ(font.atlas()[0], 255);
    // Texts measure and lay out as nothing, without reading letters that were never baked.
    int quads = 0;
    font.layout("Play", 0, 0, 20, [&](const GlyphQuad&) { ++quads; });
    EXPECT_EQ(quads, 0);
}

class FontFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ttf_ = fontBytes();
        if (ttf_.empty()) GTEST_SKIP() << kDejaVu << " is not installed";
    }
    std::vector<uint8_t> ttf_;
};

TEST_F(FontFile, TheSystemFontBakesEveryLetter) {
    Font font;
    std::string why;
    ASSERT_TRUE(loadFile(font, ttf_, why)) << why;
    EXPECT_TRUE(font.loaded());
    EXPECT_GT(font.width("Play", 20), 20.0f);
    int quads = 0;
    font.layout("\xE2\x96\xB6 Play", 0, 0, 20, [&](const GlyphQuad&) { ++quads; });
    EXPECT_EQ(quads, 5);  // the triangle and four letters; the blank has none
}

TEST_F(FontFile, ATruncatedFileIsRefused) {
    // Inside the directory, inside a table the letters need, and one byte short of whole.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{100}, tableAt(ttf_, "glyf") + 4096,
                       tableAt(ttf_, "loca") + 100, ttf_.size() / 2, ttf_.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> cutShort(ttf_.begin(), ttf_.begin() + static_cast<long>(cut));
        if (cut == ttf_.size() - 1) {
            // The last table (prep) is not one the letters need: cut into the glyph index.
            cutShort = ttf_;
            cutShort.resize(tableAt(ttf_, "loca") + 64);
        }
        expectRefused(cutShort);
    }
}

TEST_F(FontFile, GarbageIsRefused) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(ttf_.size());
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    expectRefused(noise);
    // A TrueType header in front of the noise: the directory's offsets point anywhere.
    noise[0] = 0, noise[1] = 1, noise[2] = 0, noise[3] = 0;
    expectRefused(noise);
    expectRefused({});
}

// Offsets and counts in the tables the letters are read from, overwritten with garbage: each
// file either bakes or is refused, and none is read outside its bytes.
TEST_F(FontFile, DamagedTablesNeverReadOutsideTheFile) {
    std::mt19937 random(11);
    const size_t glyf = tableAt(ttf_, "glyf"), loca = tableAt(ttf_, "loca");
    const size_t cmap = tableAt(ttf_, "cmap"), hhea = tableAt(ttf_, "hhea");
    const std::vector<std::pair<size_t, size_t>> regions = {
        {12, 19 * 16},  // the directory
        {cmap, 400},    // the character map's header and first segments
        {loca, 400},    // the glyph index of the first letters
        {glyf, 20000},  // the first letters' outlines
        {hhea, 36},     // the metrics header
        {tableAt(ttf_, "head"), 54},
        {tableAt(ttf_, "maxp"), 6},
    };
    int refused = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bad = ttf_;
        const auto& [at, size] = regions[static_cast<size_t>(round) % regions.size()];
        for (int k = 0; k < 8; ++k)
            bad[at + random() % size] = static_cast<uint8_t>(random());
        Font font;
        std::string why;
        if (!loadFile(font, bad, why)) {
            ++refused;
            EXPECT_NE(why.find("texts are not drawn"), std::string::npos) << why;
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace coal::win
