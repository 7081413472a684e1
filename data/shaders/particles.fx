// The particle batches: every particle type draws its mesh (a unit quad, or a
// unit segment for the ribbons) once per record of its pool, the records
// arriving as per-instance inputs (POSITION1, TEXCOORD4-8, COLOR0-1). One
// technique per particle kind. With USE_MULTI_FRAME the diffuse sheet is an
// atlas of divTexW x divTexH images and the record's frame picks one.
// Particles blend over the finished picture: depth tested, never written.

float4x4 viewProjection;
float4x4 view;
float3 cameraLeft;        // the camera's right axis
float3 cameraUp;
float3 cameraFront;
float3 camPos;
float zfar = 3950.0;
int divTexH = 1;
int divTexW = 1;
float ribbonWidth = 0.05; // world units per unit of a ribbon record's width
texture2D diffuseTex_0 { filter = linear; address = clamp; }

glsl {
    // The texture coordinate of image `frame` of the atlas.
    vec2 atlasUV(vec2 uv, float frame)
    {
#ifdef USE_MULTI_FRAME
        float columns = float(max(divTexW, 1));
        float rows = float(max(divTexH, 1));
        float image = max(floor(frame + 0.5), 0.0);
        vec2 cell = vec2(mod(image, columns), mod(floor(image / columns), rows));
        return (uv + cell) / vec2(columns, rows);
#else
        return uv;
#endif
    }

    // A corner of a quad of `size` facing the camera, turned by `rotation`.
    vec3 billboard(vec3 centre, vec2 corner, float size, float rotation)
    {
        float c = cos(rotation);
        float s = sin(rotation);
        vec2 r = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y) * size;
        return centre + r.x * cameraLeft + r.y * cameraUp;
    }

    vec4 project(vec3 world) { return viewProjection * vec4(world, 1.0); }
}

// Basic and helical particles: billboards (flag red), stretched along the
// velocity (flag green), or lying flat.
vertex vsBasic {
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
        vec3 world;
        if (inFlags.r > 0.5) {
            world = billboard(inCentre, inCorner.xy, size, inSizeRotationFrame.y);
        } else if (inFlags.g > 0.5 && dot(inVelocity, inVelocity) > 0.0) {
            vec3 along = normalize(inVelocity);
            vec3 across = cross(cameraFront, along);
            across = dot(across, across) > 0.0 ? normalize(across) : cameraUp;
            world = inCentre + (inCorner.x * along + inCorner.y * across) * size;
        } else {
            world = inCentre + vec3(inCorner.x, 0.0, inCorner.y) * size;
        }
        vUV = atlasUV(inUV, inSizeRotationFrame.z);
        vColour = inColour;
        gl_Position = project(world);
    }
}

// Clouds: camera-facing puffs.
vertex vsClouds {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inCentre : POSITION1;
    in vec4 inSizeRotationFrame : TEXCOORD5;
    in vec3 inVelocity : TEXCOORD7;
    in vec4 inColour : COLOR0;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        vUV = atlasUV(inUV, inSizeRotationFrame.z);
        vColour = inColour;
        gl_Position = project(billboard(inCentre, inCorner.xy, inSizeRotationFrame.x, inSizeRotationFrame.y));
    }
}

// Birds: camera-facing, the frame flaps the wings through the atlas.
vertex vsBirds {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inCentre : POSITION1;
    in vec4 inSizeRotationFrame : TEXCOORD4;
    in vec3 inVelocity : TEXCOORD5;
    in vec4 inColour : COLOR0;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        vUV = atlasUV(inUV, inSizeRotationFrame.z);
        vColour = inColour;
        gl_Position = project(billboard(inCentre, inCorner.xy, inSizeRotationFrame.x, inSizeRotationFrame.y));
    }
}

// Butterflies: turned towards their heading on the screen.
vertex vsButterFly {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inCentre : POSITION1;
    in vec3 inSizeFrame : TEXCOORD4;
    in vec3 inHeading : TEXCOORD5;
    in vec4 inColour : COLOR0;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        float turn = atan(dot(inHeading, cameraUp), dot(inHeading, cameraLeft));
        vUV = atlasUV(inUV, inSizeFrame.y);
        vColour = inColour;
        gl_Position = project(billboard(inCentre, inCorner.xy, inSizeFrame.x, turn));
    }
}

// Fireflies: small camera-facing sparks.
vertex vsFFly {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inCentre : POSITION1;
    in vec2 inWSize : TEXCOORD4;
    in vec4 inColour : COLOR0;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        vUV = inUV;
        vColour = inColour;
        gl_Position = project(billboard(inCentre, inCorner.xy, inWSize.y, 0.0));
    }
}

// Ribbons: the segment from a sample to the next one, widened across the
// view, its width tapered by the profile.
vertex vsRibbon {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inPoint : POSITION1;
    in vec3 inPrevious : TEXCOORD5;
    in vec3 inNext : TEXCOORD6;
    in vec3 inAfterNext : TEXCOORD7;
    in vec2 inWidthProfile : TEXCOORD8;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        float t = clamp(inCorner.x, 0.0, 1.0);
        vec3 along = inNext - inPoint;
        vec3 p = mix(inPoint, inNext, t);
        vec3 across = cross(along, camPos - p);
        across = dot(across, across) > 0.0 ? normalize(across) : cameraUp;
        float width = inWidthProfile.x * ribbonWidth * inWidthProfile.y;
        vUV = inUV;
        vColour = vec4(1.0, 1.0, 1.0, inWidthProfile.y);
        gl_Position = project(p + across * inCorner.y * width);
    }
}

// Glide trails: one fading spot per trail point.
vertex vsThread {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inPoint : POSITION1;
    in vec2 inAlphaWidth : TEXCOORD5;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        vUV = inUV;
        vColour = vec4(1.0, 1.0, 1.0, clamp(inAlphaWidth.x, 0.0, 1.0));
        gl_Position = project(billboard(inPoint, inCorner.xy, max(inAlphaWidth.y, 0.0), 0.0));
    }
}

// Plants: upright quads standing on the ground, turned by their yaw, tilted
// and swayed at the top, darkened where the sun is blocked.
vertex vsVegetation {
    in vec3 inCorner : POSITION;
    in vec2 inUV : TEXCOORD0;
    in vec3 inRoot : POSITION1;
    in vec4 inSizeImagePhaseTilt : TEXCOORD4;
    in vec4 inSwayLight : TEXCOORD5;
    in vec4 inYaw : TEXCOORD6;
    out vec2 vUV;
    out vec4 vColour;
    void main()
    {
        float size = inSizeImagePhaseTilt.x;
        float height = inCorner.y + 0.5;
        float yaw = inYaw.w;
        vec3 side = vec3(cos(yaw), 0.0, sin(yaw));
        float lean = sin(inSizeImagePhaseTilt.w) * height;
        vec3 sway = vec3(inSwayLight.x, 0.0, inSwayLight.y) * height * sin(inSwayLight.z + inSizeImagePhaseTilt.z * 6.2831853);
        vec3 world = inRoot + (side * (inCorner.x + lean) + vec3(0.0, height, 0.0)) * size + sway;
        vUV = atlasUV(vec2(inUV.x, inUV.y), max(inSizeImagePhaseTilt.y, 0.0));
        vColour = vec4(vec3(inSwayLight.w), 1.0);
        gl_Position = project(world);
    }
}

fragment psParticle {
    in vec2 vUV;
    in vec4 vColour;
    out vec4 outColor : COLOR0;
    void main() { outColor = texture(diffuseTex_0, vUV) * vColour; }
}

fragment psPlant {
    in vec2 vUV;
    in vec4 vColour;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTex_0, vUV) * vColour;
        if (c.a < 0.5)
            discard;
        outColor = c;
    }
}

technique basicParticleTech {
    pass p0 { vertex = vsBasic; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique helicalParticleTech {
    pass p0 { vertex = vsBasic; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique cloudsParticleTech {
    pass p0 { vertex = vsClouds; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique birdsParticleTech {
    pass p0 { vertex = vsBirds; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique butterFlyParticleTech {
    pass p0 { vertex = vsButterFly; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique fFlyParticleTech {
    pass p0 { vertex = vsFFly; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique helixParticleTech {
    pass p0 { vertex = vsRibbon; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique threadParticleTech {
    pass p0 { vertex = vsThread; fragment = psParticle; cull = none; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique vegetationParticleTech {
    pass p0 { vertex = vsVegetation; fragment = psPlant; cull = none; }
}
