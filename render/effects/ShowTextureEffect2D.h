#pragma once
// "texEffect": a picture laid over the finished frame, set up by the script
// call "showTexture" and ended by "removeTexture". The picture is a cached
// texture (owned by the resource cache), or none.
// Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

class InterfaceTexture;

class ShowTextureEffect2D : public Effect {
public:
    explicit ShowTextureEffect2D(Render* render) : Effect(render) { }

    virtual void setTexture(InterfaceTexture* picture) { picture_ = picture; }
    InterfaceTexture* getTexture() const { return picture_; }

private:
    InterfaceTexture* picture_ = nullptr;
};
