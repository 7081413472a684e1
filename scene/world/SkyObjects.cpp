/*
 * Builds the world's sky pieces as world objects that share one dome mesh. Both builders start
 * from makeDome, which returns the object and passes its render record back through a reference;
 * they give the record a material and move it into the object as the last step. The cloud dome
 * draws with a material looked up by name, while the skybox creates its material on first use and
 * fills it once.
 */
#include "scene/world/SkyObjects.h"

#include "gameplay/objects/WorldObject.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/frame/RenderObject.h"
#include "resources/LoadManager.h"

namespace {

// A default world object at the origin, scaled, drawing the dome mesh.
std::unique_ptr<WorldObject> makeDome(LoadManager& cache, LoaderCounter* owner, float scale,
                                      std::unique_ptr<RenderObject>& record)
{
    auto object = std::make_unique<WorldObject>();
    object->setPosition(Vector3());
    object->setMatrix(matrixScaling(scale, scale, scale));
    record = std::make_unique<RenderObject>();
    record->setMesh(cache.getMesh(sky::kDomeMesh, owner));
    return object;
}

} // namespace

std::unique_ptr<WorldObject> makeSkyCloudObject(LoadManager& cache, LoaderCounter* owner,
                                                const std::string& materialName, const std::string& shaderName,
                                                const std::string& techniqueName, float scale)
{
    std::unique_ptr<RenderObject> record;
    auto object = makeDome(cache, owner, scale, record);
    Material* material = cache.getMaterial(materialName);
    // With no material under that name the shader name is empty, and setMaterial still receives
    // the null pointer.
    const std::string fallback = material ? material->getShaderName() : std::string();
    record->setMaterial(fallback, shaderName, material, 0, techniqueName);
    object->setRenderInstance(std::move(record));
    return object;
}

std::unique_ptr<WorldObject> makeSkybox(LoadManager& cache, const std::string& materialName, LoaderCounter* owner,
                                        const std::string& shaderAndTechnique, float scale)
{
    (void)materialName;
    std::unique_ptr<RenderObject> record;
    auto object = makeDome(cache, owner, scale, record);
    // A second world finds the material already made and reuses it as it is.
    Material* material = cache.getMaterial(sky::kCubeMap);
    // Taken before the pointer is filled in, because both tests below ask whether this call
    // created the material. Only the creating call adds the defines and the diffuse texture, so a
    // second skybox does not add them again.
    const bool made = material == nullptr;
    if (made)
        material = cache.addMaterial(sky::kCubeMap, std::make_unique<Material>(shaderAndTechnique, shaderAndTechnique));
    // Requested on each call, even when the material is reused, so the request carries this owner
    // too.
    CubeMap* cube = cache.getCubeMap(owner, sky::kCubeMap);
    if (made) {
        material->addMapDefines(sky::kCubeMapMap, sky::kCubeMapUvSet);
        MaterialProperty diffuse;
        diffuse.addTexture(cube, sky::kCubeMapUvSet, sky::kCubeMapParameter, sky::kCubeMap);
        material->setProperty(kChannelDiffuse, diffuse);
    }
    record->setMainMaterial(material, shaderAndTechnique, shaderAndTechnique);
    object->setRenderInstance(std::move(record));
    return object;
}
