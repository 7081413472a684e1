// Full-screen and screen-space pictures: the last copy to the back buffer,
// the loading screen and the menu pictures. Every technique draws the
// position + texcoord0 quad of drawScreenQuad / drawQuad.

float4x4 viewProjection;
float delta = 1.0;            // fade factor 0..1
texture2D diffuseTexture { filter = linear; mipFilter = none; address = clamp; }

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

fragment psCopy {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main() { outColor = vec4(texture(diffuseTexture, vUV).rgb, 1.0); }
}

// The loading pictures fade in and out with delta.
fragment psFade {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTexture, vUV);
        outColor = vec4(c.rgb, c.a * clamp(delta, 0.0, 1.0));
    }
}

fragment psPicture {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec4 c = texture(diffuseTexture, vUV);
        if (c.a < 0.004)
            discard;
        outColor = c;
    }
}

fragment psLine {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main() { outColor = vec4(1.0, 1.0, 1.0, clamp(delta, 0.0, 1.0)); }
}

technique lastPassTechnique {
    pass p0 { vertex = vsScreen; fragment = psCopy; cull = none; depthTest = false; depthWrite = false; }
}

technique loadingtechnique {
    pass p0 {
        vertex = vsScreen; fragment = psFade;
        cull = none; depthTest = false; depthWrite = false;
        blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha;
    }
}

technique loadingbackGroundTechnique {
    pass p0 { vertex = vsScreen; fragment = psCopy; cull = none; depthTest = false; depthWrite = false; }
}

technique LineTechnique {
    pass p0 {
        vertex = vsScreen; fragment = psLine;
        cull = none; depthTest = false; depthWrite = false;
        blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha;
    }
}

technique basicTechnique {
    pass p0 {
        vertex = vsScreen; fragment = psPicture;
        cull = none; depthTest = false; depthWrite = false;
        blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha;
    }
}
