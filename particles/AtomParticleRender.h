#pragma once
// One draw batch: all the particles of one type, drawn with one instanced
// call per pass. The batch owns nothing: the technique belongs to its
// Shader, the material to LoadManager, the instance mesh to the type.
// Copied by value into ParticleRenderManager's lists; main thread.

class InstanceShader;
class InterfaceParticleType;
class Material;
class MeshDoubleBufferInstance;

struct AtomParticleRender {
    InstanceShader* technique = nullptr; // the compiled technique variant
    Material* material = nullptr;
    MeshDoubleBufferInstance* mesh = nullptr; // the type's instance mesh
    InterfaceParticleType* type = nullptr;
};
