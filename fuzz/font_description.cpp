// A font description on any content: a font whose sheet is a small white image reads the input
// as its description file through the framework's storage, as at its first load, then measures
// and draws every printable character and the input itself as text, through the environment's
// graphics on the null drawing device.
#include "framework/Font.h"
#include "framework/Graphics.h"
#include "framework/WideString.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinResourceLoader.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Tarn::WinResourceLoader> loader;

// A 4 x 4 opaque white RGBA PNG: the sheet every glyph is cut from, whatever its rectangle.
const std::uint8_t kSheet[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9,
    0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
    0x8f, 0x06, 0x18, 0x48, 0x17, 0x00, 0x00, 0x78, 0x3c, 0x3f, 0xc1, 0xe1, 0x95, 0x95, 0xef,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Drawing costs a few matrix products a glyph: only the start of a long input is drawn.
constexpr std::size_t kDrawnBytes = 64;

// Measures and draws the text; drawing leaves the transform stack as it found it.
void use(const Tarn::Font& font, const std::string& text) {
    Tarn::Graphics& graphics = *Tarn::winEnv().getGraphics();
    const int depth = graphics.getTransformDepth();
    Tarn::Font::getStringWidth(&font, Tarn::WideString(text.c_str()));
    Tarn::Font::drawString(graphics, &font, Tarn::WideString(text.substr(0, kDrawnBytes).c_str()),
                           0.5f);
    zelfuzz::check(graphics.getTransformDepth() == depth,
                   "drawing a text leaves the transform stack as it was");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelfuzz::startEnvironment();
    loader = std::make_unique<Tarn::WinResourceLoader>("en", "", Tarn::winEnv().d3d());
    zelfuzz::writeFile(zelfuzz::scratchFolder() + "/font.png", kSheet, sizeof kSheet);
    // Handlers run last first: the loader goes before the environment.
    std::atexit([] { loader.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = zelfuzz::scratchFolder() + "/font";
    zelfuzz::writeFile(path + ".txt", data, size);

    Tarn::Font font(path, loader.get());
    zelfuzz::check(font.acquire(), "the font loads with its sheet");
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) {
        printable += c;
    }
    use(font, printable.substr(0, kDrawnBytes));
    use(font, printable.substr(kDrawnBytes));
    use(font, std::string(reinterpret_cast<const char*>(data), size));
    const Tarn::WideString empty("");
    zelfuzz::check(Tarn::Font::getStringWidth(&font, empty) == 0, "an empty text measures 0");
    font.release();
    return 0;
}
