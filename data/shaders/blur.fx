// A 17-tap cross blur of inputTexture; invResolutions holds
// (1 / width, 1 / height, 0).

float4x4 viewProjection;
float3 invResolutions = { 0.001, 0.001, 0.0 };
texture2D inputTexture { filter = linear; mipFilter = none; address = clamp; }

vertex vsScreen {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main() { vUV = inUV; gl_Position = viewProjection * vec4(inPosition, 1.0); }
}

fragment psBlur {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        const float kWeights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
        vec2 texel = invResolutions.xy;
        vec4 sum = texture(inputTexture, vUV) * kWeights[0];
        for (int i = 1; i < 5; ++i) {
            vec2 o = texel * float(i);
            sum += (texture(inputTexture, vUV + vec2(o.x, 0.0)) + texture(inputTexture, vUV - vec2(o.x, 0.0))
                    + texture(inputTexture, vUV + vec2(0.0, o.y)) + texture(inputTexture, vUV - vec2(0.0, o.y)))
                   * (kWeights[i] * 0.5);
        }
        outColor = sum;
    }
}

technique blurTech {
    pass p0 { vertex = vsScreen; fragment = psBlur; cull = none; depthTest = false; depthWrite = false; }
}
