// The cloud domes' colour: the clouds of the dome's cube map (its alpha)
// blended over the skybox in the diffuse target. Like the skybox the dome
// stands around the eye on the far plane, so its clouds show only where no
// opaque surface was drawn, and it writes no depth. Transparent surfaces
// drawn before it (the level's, which come first) left their depth in the
// depth target where at least half opaque: the clouds stay behind those
// too. The target's alpha stays as the skybox wrote it (the final mix
// reads it as "a surface is here").

float4x4 viewProjection;
float4x4 model;
float3 camPos;
float alpha = 1.0;
float diffuseAmount_0 = 1.0;
float widthWindow = 1280.0;
float heightWindow = 720.0;
textureCube diffuseCub_0 { filter = linear; address = clamp; }
texture2D accDepthTexture { filter = point; mipFilter = none; address = clamp; }

vertex vsDome {
    in vec3 inPosition : POSITION;
    out vec3 vLocal; // the cube map's direction: the clouds turn with the dome
    void main()
    {
        vLocal = inPosition;
        vec4 clip = viewProjection * vec4(camPos + mat3(model) * inPosition, 1.0);
        gl_Position = clip.xyww; // depth 1, the cleared depth: behind every surface
    }
}

fragment psClouds {
    in vec3 vLocal;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 clouds = vec4(1.0, 1.0, 1.0, 0.0);
#if defined(DIFFUSE_C_MAP_0_MAP) || defined(DIFFUSEMAP_0_MAP)
        clouds = texture(diffuseCub_0, vLocal) * diffuseAmount_0;
#endif
        float a = clamp(clouds.a * alpha, 0.0, 1.0);
        if (a < 0.004)
            discard;
        vec2 uv = gl_FragCoord.xy / max(vec2(widthWindow, heightWindow), vec2(1.0));
        if (any(greaterThan(texture(accDepthTexture, uv).rgb, vec3(0.0))))
            discard; // a surface's depth: the sky has none
        outColor = vec4(clouds.rgb, a);
    }
}

technique AlphaColorskybox {
    pass p0 { vertex = vsDome; fragment = psClouds; cull = none; depthWrite = false; depthFunc = lessEqual;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; colorWrite = rgb; }
}
