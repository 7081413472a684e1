#pragma once
// The menu's corner picture: one corner of a frame, mirrored into the four
// corners of the screen as squares half the screen's height, drawn with the
// "basicTechnique" variant of "lastPass". The band between the corners is
// left untouched. Main thread only.

#include "render/menu/Image.h"

class ImageMenu : public Image {
public:
    using Image::Image;
    // Nothing until the texture is uploaded and the variant is ready.
    void draw() override;
};
