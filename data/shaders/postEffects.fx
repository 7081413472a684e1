// Screen effects drawn over the finished frame: colour fades, picture
// overlays, the warning and tutorial sprites, lens flares, god rays and the
// anti-aliasing pass. Every technique draws the position + texcoord0 quad.

float4x4 viewProjection;
float delta = 1.0;                 // fade factor 0..1
float3 color = { 0, 0, 0 };
// tutorial sprite sheet
int currentFrame = 0;
float frameWidth = 1.0;
float frameHeight = 1.0;
int rows = 1;
int columns = 1;
float2 topLeftCorner = { 0, 0 };
float2 bottomRightCorner = { 1, 1 };
// lens flare
float spin = 0.0;
int indexTex = 0;
float2 pos = { 0, 0 };
float aplha = 1.0;
// god rays
float3 ScreenLightPos = { 0.5, 0.5, 0 };
float Density = 0.8;
float Weight = 0.6;
float Decay = 0.95;
float Exposure = 0.3;
// anti-aliasing
float widthWindow = 1280.0;
float heightWindow = 720.0;
texture2D diffuseTexture { filter = linear; mipFilter = none; address = clamp; }
texture2D mixTexture { filter = linear; mipFilter = none; address = clamp; }

vertex vsScreen {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main()
    {
        vUV = inUV;
        gl_Position = viewProjection * vec4(inPosition, 1.0);
    }
}

// Each effect of the chain draws into a cleared target: the overlays compose
// the image so far (diffuseTexture) with what they lay over it themselves.

// A full-screen colour fade: the frame towards `color` by delta.
fragment psColor {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec3 c = texture(diffuseTexture, vUV).rgb;
        outColor = vec4(mix(c, color, clamp(delta, 0.0, 1.0)), 1.0);
    }
}

// A picture (mixTexture) over the frame by its alpha, faded by delta; the
// warning vignette and the menu backdrop are laid the same way.
fragment psTex {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec3 c = texture(diffuseTexture, vUV).rgb;
        vec4 p = texture(mixTexture, vUV);
        outColor = vec4(mix(c, p.rgb, p.a * clamp(delta, 0.0, 1.0)), 1.0);
    }
}

// One frame of a sprite sheet (mixTexture) of rows x columns frames, laid
// into the pixel rectangle topLeftCorner..bottomRightCorner of the frame.
fragment psTutorial {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec3 c = texture(diffuseTexture, vUV).rgb;
        vec2 pixel = vUV * vec2(textureSize(diffuseTexture, 0));
        vec2 size = max(bottomRightCorner - topLeftCorner, vec2(1e-5));
        vec2 local = (pixel - topLeftCorner) / size;
        if (any(lessThan(local, vec2(0.0))) || any(greaterThan(local, vec2(1.0)))) {
            outColor = vec4(c, 1.0);
            return;
        }
        int cols = max(columns, 1);
        int frame = clamp(currentFrame, 0, max(rows, 1) * cols - 1);
        vec2 cell = vec2(float(frame % cols), float(frame / cols));
        vec4 s = texture(mixTexture, (cell + local) * vec2(frameWidth, frameHeight));
        outColor = vec4(mix(c, s.rgb, s.a * clamp(delta, 0.0, 1.0)), 1.0);
    }
}

// The frame as it is (the text effects draw their text over the copy).
fragment psPlain {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main() { outColor = vec4(texture(diffuseTexture, vUV).rgb, 1.0); }
}

// One flare sprite: the quad drawn around the origin is moved to `pos` (y
// down, as the chain's matrix reads it).
vertex vsFlare {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main()
    {
        vUV = inUV;
        gl_Position = viewProjection * vec4(inPosition.xy + pos, inPosition.z, 1.0);
    }
}

// A cell of the 2 x 2 flare atlas (mixTexture, indexTex), turned by spin
// about its centre, added over the copy of the frame.
fragment psLensFlare {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec2 centred = vUV - 0.5;
        float s = sin(spin), c = cos(spin);
        vec2 turned = vec2(c * centred.x - s * centred.y, s * centred.x + c * centred.y) + 0.5;
        if (any(lessThan(turned, vec2(0.0))) || any(greaterThan(turned, vec2(1.0))))
            discard;
        vec2 cell = vec2(float(indexTex % 2), float((indexTex / 2) % 2));
        vec4 flare = texture(mixTexture, (cell + turned) * 0.5);
        outColor = vec4(flare.rgb, flare.a * aplha);
    }
}

// Radial blur of the god-ray buffer towards the sun's screen position.
fragment psGodRays {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        const int kSamples = 48;
        vec2 step = (vUV - ScreenLightPos.xy) * (Density / float(kSamples));
        vec2 uv = vUV;
        float illumination = 1.0;
        vec3 sum = vec3(0.0);
        for (int i = 0; i < kSamples; ++i) {
            uv -= step;
            sum += texture(diffuseTexture, uv).rgb * illumination * Weight;
            illumination *= Decay;
        }
        outColor = vec4(sum * Exposure, 1.0);
    }
}

// Edge anti-aliasing: blends along the luma gradient of the 3 x 3 neighbourhood.
fragment psXFAA {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
    void main()
    {
        vec2 texel = 1.0 / vec2(max(widthWindow, 1.0), max(heightWindow, 1.0));
        vec3 m = texture(diffuseTexture, vUV).rgb;
        float n = luma(texture(diffuseTexture, vUV + vec2(0.0, -texel.y)).rgb);
        float s = luma(texture(diffuseTexture, vUV + vec2(0.0, texel.y)).rgb);
        float e = luma(texture(diffuseTexture, vUV + vec2(texel.x, 0.0)).rgb);
        float w = luma(texture(diffuseTexture, vUV + vec2(-texel.x, 0.0)).rgb);
        vec2 dir = vec2(n - s, e - w);
        float strength = length(dir);
        if (strength < 0.05) {
            outColor = vec4(m, 1.0);
            return;
        }
        dir = normalize(dir) * texel;
        vec3 a = texture(diffuseTexture, vUV + dir * 0.5).rgb;
        vec3 b = texture(diffuseTexture, vUV - dir * 0.5).rgb;
        outColor = vec4(mix(m, (a + b) * 0.5, clamp(strength * 2.0, 0.0, 1.0)), 1.0);
    }
}

technique colorTechnique {
    pass p0 { vertex = vsScreen; fragment = psColor; cull = none; depthTest = false; depthWrite = false; }
}
technique texTechnique {
    pass p0 { vertex = vsScreen; fragment = psTex; cull = none; depthTest = false; depthWrite = false; }
}
technique warningTechnique {
    pass p0 { vertex = vsScreen; fragment = psTex; cull = none; depthTest = false; depthWrite = false; }
}
technique tutorialTechnique {
    pass p0 { vertex = vsScreen; fragment = psTutorial; cull = none; depthTest = false; depthWrite = false; }
}
technique PlainTechnique {
    pass p0 { vertex = vsScreen; fragment = psPlain; cull = none; depthTest = false; depthWrite = false; }
}
technique lensFlareTechnique {
    pass p0 { vertex = vsFlare; fragment = psLensFlare; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique godRaysTechnique {
    pass p0 { vertex = vsScreen; fragment = psGodRays; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = one; blendDst = one; }
}
technique XFAATechnique {
    pass p0 { vertex = vsScreen; fragment = psXFAA; cull = none; depthTest = false; depthWrite = false; }
}
