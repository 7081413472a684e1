// The two full-screen mixes of the deferred frame: the shadows mix (light
// times shadow, plus the ambient colour) and the final mix (the surface's
// colour in that light, plus specular). Where no surface was drawn (the
// diffuse target's alpha is 0) the light shows as it is.

float4x4 viewProjection;
float3 ambientLight = { 0.2, 0.2, 0.25 };
texture2D accLightTexture { filter = point; mipFilter = none; address = clamp; }
texture2D shadowTexture { filter = linear; mipFilter = none; address = clamp; }
texture2D accSpecularTexture { filter = point; mipFilter = none; address = clamp; }
texture2D accDiffuseTexture { filter = point; mipFilter = none; address = clamp; }

vertex vsScreen {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main() { vUV = inUV; gl_Position = viewProjection * vec4(inPosition, 1.0); }
}

fragment psShadowsMix {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 light = texture(accLightTexture, vUV);
        float shadow = texture(shadowTexture, vUV).b; // blue of the normals-and-shadow target
        outColor = vec4(light.rgb * shadow + ambientLight, light.a);
    }
}

fragment psFinalMix {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 light = texture(accLightTexture, vUV);
        vec4 specular = texture(accSpecularTexture, vUV);
        vec4 diffuse = texture(accDiffuseTexture, vUV);
        vec3 lit = mix(light.rgb, light.rgb * diffuse.rgb, clamp(diffuse.a, 0.0, 1.0));
        outColor = vec4(lit + specular.rgb, 1.0);
    }
}

technique shadowsMixTech {
    pass p0 { vertex = vsScreen; fragment = psShadowsMix; cull = none; depthTest = false; depthWrite = false; }
}
technique finalMixTech {
    pass p0 { vertex = vsScreen; fragment = psFinalMix; cull = none; depthTest = false; depthWrite = false; }
}
