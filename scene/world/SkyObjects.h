#pragma once
// The builders of the sky pieces the world makes itself: the skybox (the
// sky's cube map on the dome mesh) and the cloud domes (a cached material
// on the same mesh). Each returns a new world object at the origin, scaled
// uniformly, whose render record names its resources in the cache; the
// caller owns the object, the cache its mesh, material and cube map. Main
// thread only.

#include <memory>
#include <string>

class LoadManager;
class LoaderCounter;
class WorldObject;

namespace sky {

constexpr const char* kDomeMesh = ".\\data\\meshes\\skybox\\skybox.mesh";
constexpr const char* kCubeMap = ".\\data\\materials\\additional textures\\cubemap.dds";
constexpr const char* kCubeMapMap = "diffuseMap_0";       // the map whose defines the skybox sets
constexpr const char* kCubeMapParameter = "diffuseCub_0"; // the effect parameter of the cube map
constexpr int kCubeMapUvSet = 0;

} // namespace sky

// The dome mesh with the material of that name in slot 0, drawn by the
// shader and technique given.
std::unique_ptr<WorldObject> makeSkyCloudObject(LoadManager& cache, LoaderCounter* owner,
                                                const std::string& materialName, const std::string& shaderName,
                                                const std::string& techniqueName, float scale);
// The dome mesh with a material of its own (cached under the cube map's
// path) whose diffuse channel hands the sky's cube map to the shader.
// `materialName` names nothing: the material is cached under the cube map.
std::unique_ptr<WorldObject> makeSkybox(LoadManager& cache, const std::string& materialName, LoaderCounter* owner,
                                        const std::string& shaderAndTechnique, float scale);
