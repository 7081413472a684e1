#pragma once
// A picture on a menu page: a texture of the resource cache drawn with a
// shader variant of its cache (neither owned). Owned by its page. Main
// thread only.

class InstanceShader;
class InterfaceTexture;

class Image {
public:
    Image(float x, float y, float width, float height, InterfaceTexture* texture, InstanceShader* variant)
        : x(x), y(y), width(width), height(height), texture(texture), variant(variant)
    {
    }
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual void draw() { }

    InterfaceTexture* getTexture() const { return texture; }
    InstanceShader* getVariant() const { return variant; }

protected:
    float x, y, width, height; // as the menu file gives them (fractions of the window)
    InterfaceTexture* texture; // of the resource cache; may be null: the picture never draws
    InstanceShader* variant;   // may be null: the picture never draws
};
