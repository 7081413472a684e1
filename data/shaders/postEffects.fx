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

// A full-screen colour fade: the frame towards `color` by delta.
fragment psColor {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main() { outColor = vec4(color, clamp(delta, 0.0, 1.0)); }
}

// A picture over the frame, its alpha scaled by delta and masked by mixTexture.
fragment psTex {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTexture, vUV);
        float mask = texture(mixTexture, vUV).a;
        outColor = vec4(c.rgb, c.a * mask * clamp(delta, 0.0, 1.0));
    }
}

fragment psWarning {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTexture, vUV);
        vec4 m = texture(mixTexture, vUV);
        outColor = vec4(mix(c.rgb, m.rgb, m.a * 0.5), c.a * clamp(delta, 0.0, 1.0));
    }
}

// One frame of a sprite sheet of rows x columns frames, drawn into the
// rectangle topLeftCorner..bottomRightCorner of the quad.
fragment psTutorial {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec2 size = max(bottomRightCorner - topLeftCorner, vec2(1e-5));
        vec2 local = (vUV - topLeftCorner) / size;
        if (any(lessThan(local, vec2(0.0))) || any(greaterThan(local, vec2(1.0))))
            discard;
        int cols = max(columns, 1);
        int frame = clamp(currentFrame, 0, max(rows, 1) * cols - 1);
        vec2 cell = vec2(float(frame % cols), float(frame / cols));
        vec2 uv = (cell + local) * vec2(frameWidth, frameHeight);
        vec4 c = texture(diffuseTexture, uv);
        vec4 m = texture(mixTexture, vUV);
        outColor = vec4(c.rgb, c.a * m.a * clamp(delta, 0.0, 1.0));
    }
}

fragment psPlain {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTexture, vUV);
        outColor = vec4(c.rgb, c.a * clamp(delta, 0.0, 1.0));
    }
}

// One flare sprite of a 2 x 2 atlas (indexTex), turned by spin about its centre.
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
        vec4 flare = texture(diffuseTexture, (cell + turned) * 0.5);
        float visible = texture(mixTexture, pos).r;
        outColor = vec4(flare.rgb, flare.a * aplha * visible);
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
    pass p0 { vertex = vsScreen; fragment = psColor; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique texTechnique {
    pass p0 { vertex = vsScreen; fragment = psTex; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique warningTechnique {
    pass p0 { vertex = vsScreen; fragment = psWarning; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique tutorialTechnique {
    pass p0 { vertex = vsScreen; fragment = psTutorial; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique PlainTechnique {
    pass p0 { vertex = vsScreen; fragment = psPlain; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique lensFlareTechnique {
    pass p0 { vertex = vsScreen; fragment = psLensFlare; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = srcAlpha; blendDst = one; }
}
technique godRaysTechnique {
    pass p0 { vertex = vsScreen; fragment = psGodRays; cull = none; depthTest = false; depthWrite = false;
              blend = true; blendSrc = one; blendDst = one; }
}
technique XFAATechnique {
    pass p0 { vertex = vsScreen; fragment = psXFAA; cull = none; depthTest = false; depthWrite = false; }
}
