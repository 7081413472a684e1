// The glow chain: cut-off, directional blur steps and the final mix of the
// five glow levels with their weights, added onto the frame.

float4x4 viewProjection;
float3 glow_dir = { 0.001, 0, 0 };      // texel step of one blur direction
float w0 = 1.0;
float w1 = 0.8;
float w2 = 0.6;
float w3 = 0.4;
float w4 = 0.2;
texture2D glowInputTexture { filter = linear; mipFilter = none; address = clamp; }
texture2D glow0Texture { filter = linear; mipFilter = none; address = clamp; }
texture2D glow1Texture { filter = linear; mipFilter = none; address = clamp; }
texture2D glow2Texture { filter = linear; mipFilter = none; address = clamp; }
texture2D glow3Texture { filter = linear; mipFilter = none; address = clamp; }
texture2D glow4Texture { filter = linear; mipFilter = none; address = clamp; }

vertex vsScreen {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main() { vUV = inUV; gl_Position = viewProjection * vec4(inPosition, 1.0); }
}

fragment psCutoff {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(glowInputTexture, vUV);
        outColor = max(c - vec4(0.5), vec4(0.0)) * 2.0;
    }
}

fragment psBlurStep {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        const float kWeights[4] = float[](0.383, 0.242, 0.061, 0.006);
        vec4 sum = texture(glowInputTexture, vUV) * kWeights[0];
        for (int i = 1; i < 4; ++i) {
            vec2 o = glow_dir.xy * float(i);
            sum += (texture(glowInputTexture, vUV + o) + texture(glowInputTexture, vUV - o)) * kWeights[i];
        }
        outColor = sum;
    }
}

fragment psFinal {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        outColor = texture(glow0Texture, vUV) * w0 + texture(glow1Texture, vUV) * w1
                   + texture(glow2Texture, vUV) * w2 + texture(glow3Texture, vUV) * w3
                   + texture(glow4Texture, vUV) * w4;
    }
}

technique glowCutoffTech {
    pass p0 { vertex = vsScreen; fragment = psCutoff; cull = none; depthTest = false; depthWrite = false; }
}
technique glowTech {
    pass p0 { vertex = vsScreen; fragment = psBlurStep; cull = none; depthTest = false; depthWrite = false; }
}
technique glowFinalPassTech {
    pass p0 {
        vertex = vsScreen; fragment = psFinal;
        cull = none; depthTest = false; depthWrite = false;
        blend = true; blendSrc = one; blendDst = one; colorWrite = rgb;
    }
}
