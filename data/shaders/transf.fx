// The golem's awakening: the runes of his awake texture light up from his
// feet to his head while "delta", the transformation's progress, runs from
// 0 to 1; above the front they are still stone, and a band of light rides
// the front. The front follows the height of the golem's own (bind-pose)
// mesh, so it climbs his body whatever pose he is in and wherever he stands.
// At 0 he looks as his stone look does, at 1 as his awake look.
// transfShaderTechnique is his geometry-buffer pass (the four deferred
// targets, as def.fx writes them: 0 depth, 1 normal xy and shadow, 2 diffuse,
// 3 light); transfShaderGlowTechnique draws the band and the lit runes into
// the glow buffer, black elsewhere, so that the golem hides the glow behind
// him. Both die out over the last tenth of the transformation.

float4x4 viewProjection;
float4x4 model;
float4x4 view;
float zfar = 1000.0;
float alpha = 1.0;
float diffuseAmount_0 = 1.0;
float4 bones[216];            // 72 bones x 12 floats: three axis rows, then the translation
texture2D diffuseTex_0 { filter = linear; address = wrap; }
// The transformation's progress: 0 all stone, 1 all awake.
float delta = 0.0;
// The height the front climbs, in mesh units from the soles up, and the
// half height of its band of light.
float transfHeight = 4.2;
float transfBand = 0.35;
// The stone that unlit runes show, and the light of the band and the runes
// (alpha: its strength in the glow buffer).
float3 transfStoneColor = { 0.42, 0.43, 0.39 };
float4 transfGlowColor = { 0.45, 0.95, 1.0, 1.0 };
// The cascaded shadow maps, as def.fx reads them.
float4x4 globalViewProjectionOffset;
float4x4 globalMediumViewProjectionOffset;
float4x4 globalFarViewProjectionOffset;
texture2D depthTextureGlobal { filter = point; address = clamp; }
texture2D depthMediumTextureGlobal { filter = point; address = clamp; }
texture2D depthFarTextureGlobal { filter = point; address = clamp; }
// The girl's own map and the matrix from world space onto it, as def.fx
// reads them: her shadow falls on him while he wakes.
float4x4 payerViewProjectionOffset;
texture2D depthTexturePlayer { filter = point; address = clamp; }

glsl {
    vec3 packDepth(float d)
    {
        vec3 e = fract(clamp(d, 0.0, 0.999999) * vec3(1.0, 255.0, 65025.0));
        e.xy -= e.yz / 255.0;
        return e;
    }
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

    // Where the front stands: from a band below the soles at 0 to a band
    // above the head at 1.
    float frontHeight() { return mix(-transfBand, transfHeight + transfBand, clamp(delta, 0.0, 1.0)); }
    // 1 where the golem is awake already (below the front), 0 stone.
    float awakeAt(float height)
    {
        float front = frontHeight();
        return 1.0 - smoothstep(front - 0.5 * transfBand, front + 0.5 * transfBand, height);
    }
    // 1 while the transformation runs, down to 0 over its last tenth.
    float fading() { return 1.0 - smoothstep(0.9, 1.0, delta); }
    // The band's light, 1 on the front, 0 a band's height away.
    float bandAt(float height)
    {
        float d = abs(height - frontHeight()) / max(transfBand, 1e-4);
        return (1.0 - smoothstep(0.0, 1.0, d)) * fading();
    }
    // How much of a texel of the awake texture is rune: the runes are the
    // cyan lines on its grey and mossy stone.
    float runeOf(vec3 texel) { return smoothstep(0.05, 0.5, texel.b - texel.r); }
}

vertex vsTransf {
    in vec3 inPosition : POSITION;
    in vec3 inNormal : NORMAL;
    in vec2 inUV0 : TEXCOORD0;
#ifdef USE_SKINNING
    in vec4 inBoneIndices : COLOR0;   // palette index / 255 per influence
    in vec4 inBoneWeights : COLOR1;   // 255ths, adding up to 1
#endif
    out vec2 vUV0;
    out vec3 vNormalView;
    out float vDepth;
    out float vAlpha;
    out float vHeight;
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
        // The skeleton stands at the golem's root transform: the skinned
        // point is in world space already.
        vec4 world = vec4(sp, 1.0);
        vec3 worldNormal = sn;
#else
        vec4 world = model * vec4(p, 1.0);
        vec3 worldNormal = mat3(model) * n;
#endif
        vAlpha = alpha < 0.0 ? 1.0 : alpha;
#ifdef USE_SKINNING
        // A skinned mesh keeps Cal3D's frame (z up); its skeleton turns it upright.
        vHeight = inPosition.z;
#else
        vHeight = inPosition.y;
#endif
        vWorld = world;
        vec4 viewPos = view * world;
        vNormalView = mat3(view) * worldNormal;
        vDepth = -viewPos.z / zfar;
        vUV0 = inUV0;
        gl_Position = viewProjection * world;
    }
}

fragment psTransf {
    in vec2 vUV0;
    in vec3 vNormalView;
    in float vDepth;
    in float vAlpha;
    in float vHeight;
    in vec4 vWorld;
    out vec4 outDepth : COLOR0;
    out vec4 outNormal : COLOR1;
    out vec4 outDiffuse : COLOR2;
    out vec4 outLight : COLOR3;
    void main()
    {
        vec3 living = vec3(1.0);
#ifdef DIFFUSEMAP_0_MAP
        living = texture(diffuseTex_0, vUV0).rgb * diffuseAmount_0;
#endif
        float unlit = runeOf(living) * (1.0 - awakeAt(vHeight));
        vec3 colour = mix(living, transfStoneColor, unlit);
        colour = mix(colour, transfGlowColor.rgb, 0.6 * bandAt(vHeight));
        vec3 n = normalize(vNormalView);
        float shadow = 1.0;
#ifdef USE_SHADOWS
        shadow = shadowTerm(vWorld);
#endif
        outDepth = vec4(packDepth(vDepth), 1.0);
        outNormal = vec4(n.xy * 0.5 + 0.5, shadow, 1.0);
        outDiffuse = vec4(colour, 1.0);
        outLight = vec4(1.0);
    }
}

fragment psTransfGlow {
    in vec2 vUV0;
    in vec3 vNormalView;
    in float vDepth;
    in float vAlpha;
    in float vHeight;
    in vec4 vWorld;
    out vec4 outColor : COLOR0;
    void main()
    {
        float runes = 0.0;
#ifdef DIFFUSEMAP_0_MAP
        runes = runeOf(texture(diffuseTex_0, vUV0).rgb) * awakeAt(vHeight) * fading();
#endif
        float light = max(bandAt(vHeight), 0.6 * runes);
        outColor = vec4(transfGlowColor.rgb * (transfGlowColor.a * light * vAlpha), 1.0);
    }
}

technique transfShaderTechnique {
    pass p0 { vertex = vsTransf; fragment = psTransf; }
}

technique transfShaderGlowTechnique {
    pass p0 { vertex = vsTransf; fragment = psTransfGlow; }
}
