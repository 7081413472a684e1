#pragma once
// The renderer's upload list as the extra-texture reader sees it: it only
// records what is appended.

#include "resources/PendingTextureList.h"

#include <vector>

class FakeUploads final : public PendingTextureList {
public:
    void addTexture(InterfaceTexture* texture) override { textures.push_back(texture); }
    std::vector<InterfaceTexture*> textures;
};
