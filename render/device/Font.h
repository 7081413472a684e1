#pragma once
// One drawable font of the game: a face at a height, weight and italic flag,
// with the colour and the alignment its texts are drawn with. Its device
// object is made by its user (create) once the faces are installed; without
// one it draws nothing. Owned by its user (a menu element, a text effect).
// Main thread only.

#include "render/device/DeviceFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ContextRender;

class Font {
public:
    Font(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue, int height, std::string face, int weight, int format,
         bool italic);
    Font(uint32_t colour, int height, std::string face, int weight, int format, bool italic);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Makes the device object on the context; false when none can be made.
    bool create(ContextRender& context);
    // Puts a device object in place (a test's recorder, or one made elsewhere).
    void setDeviceFont(std::unique_ptr<DeviceFont> deviceFont) { device = std::move(deviceFont); }
    bool hasDeviceFont() const { return device != nullptr; }

    // The whole text in the rectangle with the font's format and colour; an
    // empty text, or a font without its device object, draws nothing.
    void drawText(std::string_view text, const TextRect& rect);

    uint32_t getColour() const { return colour; }
    void setColour(uint32_t argb) { colour = argb; }
    int getHeight() const { return height; }
    const std::string& getFace() const { return face; }
    int getWeight() const { return weight; }
    int getFormat() const { return format; }
    void setFormat(int flags) { format = flags; }
    bool isItalic() const { return italic; }

private:
    std::unique_ptr<DeviceFont> device;
    uint32_t colour; // ARGB
    int height;      // character cell height, pixels
    std::string face;
    int weight; // 400 regular, 700 bold
    int format; // alignment flags
    bool italic;
};
