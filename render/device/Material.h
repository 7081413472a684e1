#pragma once
// How a surface is drawn: the effect and technique to use. Materials are read
// from the material files into `LoadManager`'s material cache (the name is
// only the cache key) and live until exit. Main thread.

#include <string>

class Material {
public:
    Material(std::string shaderName, std::string techniqueName)
        : shaderName(std::move(shaderName)), techniqueName(std::move(techniqueName))
    {
    }
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const std::string& getShaderName() const { return shaderName; }
    const std::string& getTechniqueName() const { return techniqueName; }

protected:
    std::string shaderName;
    std::string techniqueName;
};
