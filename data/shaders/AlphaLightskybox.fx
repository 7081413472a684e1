// The cloud domes in the transparent light pass. The sky is unlit (the
// skybox wrote full light), so the domes leave the light target as it is.
// The pass exists because every transparent record is drawn in all four;
// its triangles lie beyond the far plane, so it rasterises nothing.

float4x4 viewProjection;

vertex vsNothing {
    in vec3 inPosition : POSITION;
    void main() { gl_Position = vec4(0.0, 0.0, 2.0, 1.0); } // depth 2: clipped
}

fragment psNothing {
    out vec4 outColor : COLOR0;
    void main() { outColor = vec4(0.0); }
}

technique AlphaLightskybox {
    pass p0 { vertex = vsNothing; fragment = psNothing; cull = none; depthWrite = false; colorWrite = none; }
}
