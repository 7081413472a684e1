// Drawing of the menu's text elements and of its corner picture.

#include "platform/math/Math3D.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/frame/Render.h"
#include "render/menu/ButtonFont.h"
#include "render/menu/CheckBox.h"
#include "render/menu/DoubleRadio.h"
#include "render/menu/ImageMenu.h"
#include "render/menu/LabelFont.h"
#include "render/menu/MenuText.h"
#include "render/menu/SplineButton.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <string>

using menutext::drawCaptionAndValue;
using menutext::drawShadow;
using menutext::kShadowOffset;

void ButtonFont::draw()
{
    if (!font)
        return;
    drawShadow(*font, text, {x + kShadowOffset, y + kShadowOffset, x + width, y + height});
    Font& shown = selected && selectedFont ? *selectedFont : *font;
    shown.drawText(text, {x, y, x + width, y + height});
}

void CheckBoxFont::draw()
{
    if (!font)
        return;
    Font& shown = selected && selectedFont ? *selectedFont : *font;
    drawCaptionAndValue(*font, shown, x, y, width, height, text, getValue() ? "ON" : "OFF");
}

void SplineButtonFont::draw()
{
    if (!font)
        return;
    Font& shown = selected && selectedFont ? *selectedFont : *font;
    drawCaptionAndValue(*font, shown, x, y, width, height, text, " < " + std::to_string(getValue()) + " >");
}

std::string DoubleRadio::valueText() const
{
    if (!first || !second || !*first || !*second)
        return {};
    return " < " + **first + "X" + **second + " >";
}

void DoubleRadioFont::draw()
{
    if (!font)
        return;
    Font& shown = selected && selectedFont ? *selectedFont : *font;
    drawCaptionAndValue(*font, shown, x, y, width, height, text, valueText());
}

void LabelFont::draw()
{
    if (!font)
        return;
    const int o = kShadowOffset;
    const int right = x + width + o;
    const int bottom = y + height;
    drawShadow(*font, text, {x + o, y + o, right, bottom});
    if (border) {
        drawShadow(*font, text, {x + o, y - o, right, bottom});
        drawShadow(*font, text, {x - o, y + o, right, bottom});
        drawShadow(*font, text, {x - o, y - o, right, bottom});
    }
    font->drawText(text, {x, y, right, bottom});
}

void ImageMenu::draw()
{
    ContextRender* context = ContextRender::getCurrentContext();
    gpu::Device* device = context ? context->getDevice() : nullptr;
    if (!device || !texture || !texture->isUploaded() || !variant || !variant->ensureEffect(context))
        return;
    // The window of the current world's renderer; without a world, the back
    // buffer (the same size).
    uint32_t screenW = 0, screenH = 0;
    MultiScene* world = getCurrentMultiScene();
    if (Render* render = world ? world->getRenderer() : nullptr) {
        screenW = render->getWidth();
        screenH = render->getHeight();
    } else {
        device->surfaceSize(device->backBuffer(), screenW, screenH);
    }
    if (screenW == 0 || screenH == 0)
        return;
    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    const float r = H / W;
    // x from 0 at the left edge to 1 at the right, y from 0 at the top to 1
    // at the bottom.
    const Matrix projection = matrixOrthoOffCenterRH(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    const float du = device->caps().halfTexel / W, dv = device->caps().halfTexel / H;

    // The mirrored corners in strip order: top left, bottom left, top right,
    // bottom right of each quad; (x0, x1, y0, y1, u at x0, u at x1, v at y0,
    // v at y1). The texture's corner (1, 1) always lies at the inner corner.
    struct Corner {
        float x0, x1, y0, y1, uLeft, uRight, vTop, vBottom;
    };
    const Corner corners[3] = {
        {1.0f - r / 2, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f}, // top right
        {1.0f - r / 2, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, // bottom right
        {0.0f, r / 2, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},        // bottom left
    };

    unsigned passes = 0;
    if (!variant->begin(&passes))
        return;
    auto eachPass = [&](auto&& drawQuad) {
        for (unsigned pass = 0; pass < passes; ++pass) {
            variant->beginPass(pass);
            variant->setTexture("diffuseTexture", texture);
            variant->setMatrix("viewProjection", projection);
            variant->commitChanges();
            drawQuad();
            variant->endPass();
        }
    };
    eachPass([&] { ContextRender::drawScreenQuad(0.0f, 0.0f, r / 2, 0.5f, screenW, screenH); });
    for (const Corner& c : corners) {
        const QuadVertex quad[4] = {
            {c.x0, c.y0, 0.0f, c.uLeft + du, c.vTop + dv},
            {c.x0, c.y1, 0.0f, c.uLeft + du, c.vBottom + dv},
            {c.x1, c.y0, 0.0f, c.uRight + du, c.vTop + dv},
            {c.x1, c.y1, 0.0f, c.uRight + du, c.vBottom + dv},
        };
        eachPass([&] { context->drawStrip(quad); });
    }
    variant->end();
}
