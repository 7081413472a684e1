// The sky behind everything: the skybox the world makes (the sky's cube map
// on the sky dome) drawn in the geometry-buffer pass. The dome stands
// around the eye whatever its own position, turned with its piece, and on
// the far plane: it fills only the pixels no surface covered, and is never
// cut by the far distance. It writes no depth (the device's or the
// target's), so the fog, the light volumes and the god rays pass it by; it
// casts no shadow and never glows. The sun's glow is added around the
// sun's true direction (the cube map turns with the skybox, the sun does
// not). The cloud domes blend over it in the transparent passes
// (AlphaColorskybox.fx and its three twins).

float4x4 viewProjection;
float4x4 model;
float3 camPos;
float diffuseAmount_0 = 1.0;
float3 invDirSun;                 // towards the sun; zero until the world has finished loading
float3 lightColorSun = { 1, 0.95, 0.85 };
float intensitySun = 1.0;
textureCube diffuseCub_0 { filter = linear; address = clamp; }

glsl {
    // A sky without a cube map: blue above, pale at the horizon, the sea of
    // clouds' white below.
    vec3 plainSky(vec3 dir)
    {
        vec3 horizon = vec3(0.78, 0.86, 0.95);
        if (dir.y >= 0.0)
            return mix(horizon, vec3(0.18, 0.38, 0.78), sqrt(dir.y));
        return mix(horizon, vec3(0.92, 0.93, 0.96), min(1.0, -dir.y * 4.0));
    }
    vec3 skyColour(vec3 dir)
    {
#if defined(DIFFUSEMAP_0_MAP) || defined(DIFFUSE_C_MAP_0_MAP)
        return texture(diffuseCub_0, dir).rgb * diffuseAmount_0;
#else
        return plainSky(dir);
#endif
    }
    // A warm halo around the sun: a tight core and a wide, faint haze.
    vec3 sunGlow(vec3 dir)
    {
        float toSun = max(dot(dir, invDirSun), 0.0);
        float glow = 0.35 * pow(toSun, 48.0) + 0.12 * pow(toSun, 6.0);
        return lightColorSun * intensitySun * glow;
    }
}

vertex vsSky {
    in vec3 inPosition : POSITION;
    out vec3 vLocal;  // the cube map's direction: the map turns with the piece
    out vec3 vWorld;  // the direction seen, in the world
    void main()
    {
        vLocal = inPosition;
        vWorld = mat3(model) * inPosition;
        vec4 clip = viewProjection * vec4(camPos + vWorld, 1.0);
        gl_Position = clip.xyww; // depth 1, the cleared depth: behind every surface
    }
}

fragment psSky {
    in vec3 vLocal;
    in vec3 vWorld;
    out vec4 outDepth : COLOR0;
    out vec4 outNormal : COLOR1;
    out vec4 outDiffuse : COLOR2;
    out vec4 outLight : COLOR3;
    void main()
    {
        outDepth = vec4(0.0);                    // as cleared: no surface, no fog
        outNormal = vec4(0.5, 0.5, 1.0, 1.0);    // facing the eye, in no shadow
        outDiffuse = vec4(min(skyColour(normalize(vLocal)) + sunGlow(normalize(vWorld)), vec3(1.0)), 1.0);
        outLight = vec4(1.0);                    // unlit: the sky shows its own colour
    }
}

// Seen from inside, either winding; the depth test keeps it behind what the
// frame drew before it, and it writes no depth for what comes after.
technique skybox {
    pass p0 { vertex = vsSky; fragment = psSky; cull = none; depthWrite = false; depthFunc = lessEqual; }
}
