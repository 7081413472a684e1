// The light (unlit: full light, by coverage) of the transparent surfaces drawn with the default material
// effect (the last level of detail and meshes without an effect).

float4x4 viewProjection;
float4x4 model;
float4x4 view;
float zfar = 1000.0;
float alpha = 1.0;
float4 bones[216];            // 72 bones x 12 floats: three axis rows, then the translation
float diffuseAmount_0 = 1.0;
texture2D diffuseTex_0 { filter = linear; address = wrap; }

glsl {
    float boneFloat(int i) { return bones[i >> 2][i & 3]; }
    vec3 boneTransform(int b, vec3 v, float w)
    {
        int o = b * 12;
        vec3 r0 = vec3(boneFloat(o + 0), boneFloat(o + 1), boneFloat(o + 2));
        vec3 r1 = vec3(boneFloat(o + 3), boneFloat(o + 4), boneFloat(o + 5));
        vec3 r2 = vec3(boneFloat(o + 6), boneFloat(o + 7), boneFloat(o + 8));
        vec3 t = vec3(boneFloat(o + 9), boneFloat(o + 10), boneFloat(o + 11));
        return v.x * r0 + v.y * r1 + v.z * r2 + w * t;
    }
}

// Position, normal and texcoord0 of a mesh, skinned (USE_SKINNING) or
// placed by the instance stream (USE_INSTANCE); EXTRUDE moves the surface
// out along its normal by that many world units.
vertex vsMesh {
    in vec3 inPosition : POSITION;
    in vec3 inNormal : NORMAL;
    in vec2 inUV0 : TEXCOORD0;
#ifdef USE_SKINNING
    in vec4 inBoneIndices : COLOR0;
    in vec4 inBoneWeights : COLOR1;
#endif
#ifdef USE_INSTANCE
    in vec4 inWorld0 : TEXCOORD4;
    in vec4 inWorld1 : TEXCOORD5;
    in vec4 inWorld2 : TEXCOORD6;
    in vec4 inWorld3 : TEXCOORD7;
    in float inAlpha : TEXCOORD8;
#endif
    out vec2 vUV0;
    out vec3 vNormalView;
    out float vDepth;
    out float vAlpha;
    out vec4 vClip;
    void main()
    {
        vec3 p = inPosition;
        vec3 n = inNormal;
#ifdef USE_SKINNING
        vec3 sp = vec3(0.0);
        vec3 sn = vec3(0.0);
        for (int k = 0; k < 4; ++k) {
            int b = int(inBoneIndices[k] * 255.0 + 0.5);
            sp += inBoneWeights[k] * boneTransform(b, inPosition, 1.0);
            sn += inBoneWeights[k] * boneTransform(b, inNormal, 0.0);
        }
        p = sp;
        n = sn;
#endif
#ifdef EXTRUDE
        p += normalize(n + vec3(1e-6)) * EXTRUDE;
#endif
        vec4 world;
        vec3 worldNormal;
#ifdef USE_INSTANCE
        world = p.x * inWorld0 + p.y * inWorld1 + p.z * inWorld2 + inWorld3;
        worldNormal = n.x * inWorld0.xyz + n.y * inWorld1.xyz + n.z * inWorld2.xyz;
        vAlpha = inAlpha;
#elif defined(USE_SKINNING)
        // The skeleton stands at the object's root transform: the
        // skinned point is in world space already.
        world = vec4(p, 1.0);
        worldNormal = n;
        vAlpha = alpha < 0.0 ? 1.0 : alpha;
#else
        world = model * vec4(p, 1.0);
        worldNormal = mat3(model) * n;
        vAlpha = alpha < 0.0 ? 1.0 : alpha;
#endif
        vec4 viewPos = view * world;
        vNormalView = mat3(view) * worldNormal;
        vDepth = -viewPos.z / zfar;
        vUV0 = inUV0;
        vClip = viewProjection * world;
        gl_Position = vClip;
    }
}

fragment psAlphaLight {
    in vec2 vUV0;
    in vec3 vNormalView;
    in float vDepth;
    in float vAlpha;
    in vec4 vClip;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 diffuse = vec4(1.0);
#ifdef DIFFUSEMAP_0_MAP
        diffuse = texture(diffuseTex_0, vUV0) * diffuseAmount_0;
#endif
        float a = diffuse.a * vAlpha;
        if (a < 0.004)
            discard;
        outColor = vec4(1.0, 1.0, 1.0, a);
    }
}

technique AlphaLightdefaultShader {
    pass p0 { vertex = vsMesh; fragment = psAlphaLight; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
