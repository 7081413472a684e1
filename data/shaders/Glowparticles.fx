// The glow twins of the particle techniques: a glowing particle type is
// drawn a second time into the glow buffer with "Glow" + its technique. The
// same geometry as particles.fx; the colour goes out at full strength.

float4x4 viewProjection;
float3 cameraLeft;
float3 cameraUp;
float3 cameraFront;
int divTexH = 1;
int divTexW = 1;
texture2D diffuseTex_0 { filter = linear; address = clamp; }

vertex vsBasicGlow {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inCentre : POSITION1;
    in vec4 inSizeRotationFrame : TEXCOORD5;
    in vec4 inFlags : COLOR1;
    in vec3 inVelocity : TEXCOORD7;
    in vec4 inColour : COLOR0;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        float size = inSizeRotationFrame.x;
        float c = cos(inSizeRotationFrame.y);
        float s = sin(inSizeRotationFrame.y);
        vec2 r = vec2(c * inCorner.x - s * inCorner.y, s * inCorner.x + c * inCorner.y) * size;
        vec3 world = inCentre + r.x * cameraLeft + r.y * cameraUp;
        if (inFlags.r <= 0.5 && inFlags.g > 0.5 && dot(inVelocity, inVelocity) > 0.0) {
            vec3 along = normalize(inVelocity);
            vec3 across = cross(cameraFront, along);
            across = dot(across, across) > 0.0 ? normalize(across) : cameraUp;
            world = inCentre + (inCorner.x * along + inCorner.y * across) * size;
        }
        vUV = inUV;
        vColour = inColour;
        gl_Position = viewProjection * vec4(world, 1.0);
    }
}

fragment psGlow {
    in vec2 vUV;
    in vec4 vColour;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTex_0, vUV) * vColour;
        outColor = vec4(c.rgb * c.a, c.a);
    }
}

technique GlowbasicParticleTech {
    pass p0 { vertex = vsBasicGlow; fragment = psGlow; cull = none; depthWrite = false;
              blend = true; blendSrc = one; blendDst = one; }
}
