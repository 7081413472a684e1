// Distance fog over the finished frame: the scene fades towards the sky
// cube seen along each pixel's view ray, by the depth of the geometry buffer.

float4x4 viewProjection;
float view_d = 0.866;          // 0.5 / tan(fov / 2): the distance of the half-height screen plane
float aspect_ratio = 1.7778;
float zFar = 1000.0;
float3 front = { 0, 0, 1 };
float3 up = { 0, 1, 0 };
float3 left = { -1, 0, 0 };
float delta = 1.0;
texture2D diffuseTexture { filter = point; mipFilter = none; address = clamp; }
texture2D depthTexture { filter = point; mipFilter = none; address = clamp; }
textureCube cubeTexture { filter = linear; address = clamp; }

glsl {
    // The depth written by packDepth in the geometry buffer's red, green and blue.
    float unpackDepth(vec3 e) { return dot(e, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0)); }
}

vertex vsScreen {
    in vec3 inPosition : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main() { vUV = inUV; gl_Position = viewProjection * vec4(inPosition, 1.0); }
}

fragment psFog {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main()
    {
        vec3 scene = texture(diffuseTexture, vUV).rgb;
        float depth = unpackDepth(texture(depthTexture, vUV).rgb) * zFar; // the buffer stores -view z / far
        vec2 ndc = vUV * 2.0 - 1.0;
        // The pixel's view ray: the screen plane sits 2 view_d half-heights ahead.
        vec3 ray = normalize(front * (2.0 * view_d) - left * ndc.x * aspect_ratio - up * ndc.y);
        vec3 sky = texture(cubeTexture, ray).rgb;
        // Clear up to a third of the far distance, then thickening to the far plane.
        float fogStart = zFar / 3.0;
        float amount = depth <= 0.0 ? 0.0 : clamp((depth - fogStart) / max(zFar - fogStart, 1e-3), 0.0, 1.0);
        outColor = vec4(mix(scene, sky, amount * clamp(delta, 0.0, 1.0)), 1.0);
    }
}

technique fogTechnique {
    pass p0 { vertex = vsScreen; fragment = psFog; cull = none; depthTest = false; depthWrite = false; }
}
