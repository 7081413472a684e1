// The cloud domes' colour: the clouds of the dome's cube map (its alpha)
// blended over the skybox in the diffuse target. Like the skybox the dome
// stands around the eye on the far plane, so its clouds show only where no
// surface was drawn, and it writes no depth. The target's alpha stays as
// the skybox wrote it (the final mix reads it as "a surface is here").

float4x4 viewProjection;
float4x4 model;
float3 camPos;
float alpha = 1.0;
float diffuseAmount_0 = 1.0;
textureCube diffuseCub_0 { filter = linear; address = clamp; }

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
        outColor = vec4(clouds.rgb, a);
    }
}

technique AlphaColorskybox {
    pass p0 { vertex = vsDome; fragment = psClouds; cull = none; depthWrite = false; depthFunc = lessEqual;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; colorWrite = rgb; }
}
