/*
 * Checks the way from a font family name to glyph bitmaps: LocateFont asks fontconfig for a file,
 * and FontFace opens it and rasterises single characters. The tests use the real WenQuanYi Micro
 * Hei font, so it must be installed on the machine. The failure tests check that a missing font or
 * an unreadable file gives a message that says what is wrong. The FontFaceTest cases then look at
 * the shapes, positions and widths of the glyphs.
 */
#include "platform/render/ui/FontFace.h"
#include "platform/render/ui/FontLocator.h"
#include "platform/render/ui/UiRenderer.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

TEST(UiFontTest, FontconfigFindsAFaceThatDrawsChinese) {
    const FontLocation location = LocateFont("WenQuanYi Micro Hei");
    ASSERT_TRUE(location.found) << location.message;
    EXPECT_TRUE(std::filesystem::exists(location.file));
    // Fontconfig normally answers with its closest match, so finding some file is not enough: the
    // family must be the one asked for.
    EXPECT_NE(location.family.find("WenQuanYi"), std::string::npos) << location.family;
}

TEST(UiFontTest, NoChineseFaceIsAClearStartUpError) {
    // A configuration without a single font directory: nothing can draw the texts.
    FcConfig* installed = FcConfigReference(nullptr);
    // The extra reference taken above keeps the installed configuration alive while this empty one
    // takes its place as the current one.
    FcConfig* empty = FcConfigCreate();
    ASSERT_TRUE(FcConfigSetCurrent(empty));
    const FontLocation location = LocateFont("WenQuanYi Micro Hei");
    // The installed fonts are put back before any result is checked, as the current configuration
    // is shared by the whole process and later tests need it. The two calls below release only the
    // references held here.
    FcConfigSetCurrent(installed);
    FcConfigDestroy(installed);
    FcConfigDestroy(empty);

    EXPECT_FALSE(location.found);
    // The message must name both the family that was wanted and the package that provides it, so
    // that the reader knows what to install.
    EXPECT_NE(location.message.find("\"WenQuanYi Micro Hei\""), std::string::npos) << location.message;
    EXPECT_NE(location.message.find("fonts-wqy-microhei"), std::string::npos) << location.message;
}

// No window or GL context is created here, so the renderer has to report the bad font without
// needing one.
TEST(UiFontTest, UnreadableFontFileFailsTheRenderer) {
    UiRenderer::Options options;
    options.fontFile = "/nonexistent/armorfront-font.ttf";
    std::string error;
    EXPECT_EQ(UiRenderer::Create(error, options), nullptr);
    EXPECT_NE(error.find("cannot open font /nonexistent/armorfront-font.ttf"), std::string::npos) << error;
}

class FontFaceTest : public testing::Test {
protected:
    void SetUp() override {
        const FontLocation location = LocateFont("WenQuanYi Micro Hei");
        ASSERT_TRUE(location.found) << location.message;
        std::string error;
        // A font file can hold several faces, so the index found along with the file must be
        // passed on. Every test opens its own face, and a failed assertion here keeps the test
        // body from running.
        face = FontFace::Open(location.file, location.faceIndex, error);
        ASSERT_NE(face, nullptr) << error;
    }
    std::unique_ptr<FontFace> face;
};

int InkedTexels(const GlyphBitmap& bitmap) {
    // Coverage runs from 0 to 255; the threshold leaves out the faint edges that smoothing
    // produces.
    return static_cast<int>(std::count_if(bitmap.coverage.begin(), bitmap.coverage.end(),
                                          [](unsigned char c) { return c > 64; }));
}

TEST_F(FontFaceTest, ChineseGlyphsAreTheirOwnShapesNotTheMissingGlyphBox) {
    EXPECT_TRUE(face->HasGlyph(U'资'));
    EXPECT_TRUE(face->HasGlyph(U'金'));
    // A private-use code point near the very end of Unicode, which the font is expected to lack.
    // Rasterising it below yields the shape used for missing glyphs.
    EXPECT_FALSE(face->HasGlyph(0x10FFFD));
    const GlyphBitmap zi = face->Rasterize(U'资', 48);
    const GlyphBitmap jin = face->Rasterize(U'金', 48);
    const GlyphBitmap box = face->Rasterize(0x10FFFD, 48);
    // Both ideographs fill most of the em square with many strokes; they differ from each other
    // and from whatever the face draws for a glyph it lacks.
    EXPECT_GT(zi.width, 30);
    EXPECT_GT(zi.height, 30);
    EXPECT_GT(InkedTexels(zi), 300);
    EXPECT_GT(InkedTexels(jin), 300);
    EXPECT_NE(zi.coverage, jin.coverage);
    EXPECT_NE(zi.coverage, box.coverage);
    EXPECT_NE(jin.coverage, box.coverage);
}

TEST_F(FontFaceTest, BitmapsSitOnTheBaseline) {
    const GlyphBitmap x = face->Rasterize(U'x', 40);
    const GlyphBitmap g = face->Rasterize(U'g', 40);
    const GlyphBitmap space = face->Rasterize(U' ', 40);
    // The top is measured upwards from the baseline, so top minus height is where the bitmap ends.
    // A bitmap with top 20 and height 20 ends at 0, on the baseline; a descender makes the result
    // negative.
    EXPECT_NEAR(x.top - x.height, 0, 1) << "x stands on the baseline";
    EXPECT_LT(g.top - g.height, -4) << "g descends below it";
    EXPECT_GT(x.top, 10);
    EXPECT_LT(x.top, 40);
    // A space has nothing to draw but must still move the pen, so its width is 0 while its advance
    // is not.
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(face->Advance(U' ', 40), 0);
    EXPECT_NEAR(face->Advance(U'资', 40), 40, 2) << "ideographs are one em wide";
    // The line must be higher than its ascent to leave room for the parts below the baseline.
    EXPECT_GT(face->LineHeight(40), face->Ascent(40));
}

}  // namespace
}  // namespace engine
