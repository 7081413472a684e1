// The default material effect: the geometry-buffer pass of every mesh that
// has no effect of its own, and of the last level of detail. Writes the four
// deferred targets: 0 depth, 1 normal xy and shadow, 2 diffuse, 3 light.

float4x4 viewProjection;
float4x4 model;
float4x4 view;
float zfar = 1000.0;
float alpha = 1.0;
float diffuseAmount_0 = 1.0;
float4 bones[216];            // 72 bones x 12 floats: three axis rows, then the translation
texture2D diffuseTex_0 { filter = linear; address = wrap; }
texture2D lightMapTex_0 { filter = linear; address = clamp; }
texture2D normalMapTex_0 { filter = linear; address = wrap; }
// The cascaded shadow maps (clip depth seen from the sun) and the matrices
// from world space onto them; 15, 50 and 110 units across.
float4x4 globalViewProjectionOffset;
float4x4 globalMediumViewProjectionOffset;
float4x4 globalFarViewProjectionOffset;
texture2D depthTextureGlobal { filter = point; address = clamp; }
texture2D depthMediumTextureGlobal { filter = point; address = clamp; }
texture2D depthFarTextureGlobal { filter = point; address = clamp; }
// The girl's own map (clip depth from a camera a few metres from her
// towards the sun; she is none of the cascades' casters) and the matrix from
// world space onto it.
float4x4 payerViewProjectionOffset;
texture2D depthTexturePlayer { filter = point; address = clamp; }

glsl {
    // The geometry buffer's depth (-view z / far, 0..1) spread over the
    // red, green and blue bytes of its 8-bit target: 24 bits, not 8.
    vec3 packDepth(float d)
    {
        vec3 e = fract(clamp(d, 0.0, 0.999999) * vec3(1.0, 255.0, 65025.0));
        e.xy -= e.yz / 255.0;
        return e;
    }
    // Float i of the bone palette.
    float boneFloat(int i) { return bones[i >> 2][i & 3]; }

    // v transformed by bone b (row-vector convention, w = 1 for points).
    vec3 boneTransform(int b, vec3 v, float w)
    {
        int o = b * 12;
        vec3 r0 = vec3(boneFloat(o + 0), boneFloat(o + 1), boneFloat(o + 2));
        vec3 r1 = vec3(boneFloat(o + 3), boneFloat(o + 4), boneFloat(o + 5));
        vec3 r2 = vec3(boneFloat(o + 6), boneFloat(o + 7), boneFloat(o + 8));
        vec3 t = vec3(boneFloat(o + 9), boneFloat(o + 10), boneFloat(o + 11));
        return v.x * r0 + v.y * r1 + v.z * r2 + w * t;
    }

    // 1 lit, kShadowed in the shadow of the nearest cascade that holds the
    // point; 1 outside every cascade.
    const float kShadowed = 0.35;
    const float kShadowBias = 0.002;
    float cascadeTerm(mat4 toMap, sampler2D map, vec4 world, out bool inside)
    {
        vec4 t = toMap * world;
        // The girl's camera has a perspective: nothing behind its eye.
        inside = t.w > 0.0;
        if (!inside)
            return 1.0;
        vec3 c = t.xyz / t.w;
        inside = c.x > 0.0 && c.x < 1.0 && c.y > 0.0 && c.y < 1.0 && c.z < 1.0;
        if (!inside)
            return 1.0;
        return c.z - kShadowBias > texture(map, c.xy).r ? kShadowed : 1.0;
    }
    float sceneShadowTerm(vec4 world)
    {
        bool inside;
        float s = cascadeTerm(globalViewProjectionOffset, depthTextureGlobal, world, inside);
        if (inside)
            return s;
        s = cascadeTerm(globalMediumViewProjectionOffset, depthMediumTextureGlobal, world, inside);
        if (inside)
            return s;
        return cascadeTerm(globalFarViewProjectionOffset, depthFarTextureGlobal, world, inside);
    }
    // The scene's shadow and the girl's, wherever hers falls.
    float shadowTerm(vec4 world)
    {
        bool inside;
        float girl = cascadeTerm(payerViewProjectionOffset, depthTexturePlayer, world, inside);
        return min(girl, sceneShadowTerm(world));
    }
}

vertex vsGBuffer {
    in vec3 inPosition : POSITION;
    in vec3 inNormal : NORMAL;
    in vec2 inUV0 : TEXCOORD0;
#if defined(NUM_TEX_COORD) && NUM_TEX_COORD > 1
    in vec2 inUV1 : TEXCOORD1;
#endif
#ifdef USE_SKINNING
    in vec4 inBoneIndices : COLOR0;   // palette index / 255 per influence
    in vec4 inBoneWeights : COLOR1;   // 255ths, adding up to 1
#endif
#ifdef USE_INSTANCE
    in vec4 inWorld0 : TEXCOORD4;
    in vec4 inWorld1 : TEXCOORD5;
    in vec4 inWorld2 : TEXCOORD6;
    in vec4 inWorld3 : TEXCOORD7;
    in float inAlpha : TEXCOORD8;
#endif
    out vec2 vUV0;
    out vec2 vUV1;
    out vec3 vNormalView;
    out float vDepth;
    out float vAlpha;
    out vec4 vWorld;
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
        vAlpha = alpha;
#else
        world = model * vec4(p, 1.0);
        worldNormal = mat3(model) * n;
        vAlpha = alpha;
#endif
        vWorld = world;
        vec4 viewPos = view * world;
        vNormalView = mat3(view) * worldNormal;
        vDepth = -viewPos.z / zfar;
        vUV0 = inUV0;
#if defined(NUM_TEX_COORD) && NUM_TEX_COORD > 1
        vUV1 = inUV1;
#else
        vUV1 = inUV0;
#endif
        gl_Position = viewProjection * world;
    }
}

fragment psGBuffer {
    in vec2 vUV0;
    in vec2 vUV1;
    in vec3 vNormalView;
    in float vDepth;
    in float vAlpha;
    in vec4 vWorld;
    out vec4 outDepth : COLOR0;
    out vec4 outNormal : COLOR1;
    out vec4 outDiffuse : COLOR2;
    out vec4 outLight : COLOR3;
    void main()
    {
        vec4 diffuse = vec4(1.0);
#ifdef DIFFUSEMAP_0_MAP
        diffuse = texture(diffuseTex_0, vUV0) * diffuseAmount_0;
#endif
#ifdef USE_TRANS_LOD
        if (diffuse.a * vAlpha < 0.5)
            discard;
#endif
        vec3 n = normalize(vNormalView);
#ifndef HAS_NORMALS
        n = vec3(0.0, 0.0, 1.0);
#endif
        vec4 light = vec4(1.0);
#ifdef LIGHTMAP_0_MAP
        light = texture(lightMapTex_0, vUV1);
#endif
        outDepth = vec4(packDepth(vDepth), 1.0);
        float shadow = 1.0;
#ifdef USE_SHADOWS
        shadow = shadowTerm(vWorld);
#endif
        outNormal = vec4(n.xy * 0.5 + 0.5, shadow, 1.0);
        outDiffuse = vec4(diffuse.rgb, 1.0);
        outLight = light;
    }
}

technique defaultShader {
    pass p0 { vertex = vsGBuffer; fragment = psGBuffer; }
}

// The awake golem's look: the same geometry-buffer pass (its outline comes
// from the edge pass).
technique toonTechnique {
    pass p0 { vertex = vsGBuffer; fragment = psGBuffer; }
}
