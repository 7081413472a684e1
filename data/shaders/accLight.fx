// Point-light volumes of the deferred frame. The stencil holds 128 where no
// volume is. Pass 0 marks, by the depth-fail rule, the pixels whose surface
// lies inside the volume (back faces behind the surface count up, front
// faces behind it count down); pass 1 lights exactly those pixels from the
// volume's back faces and puts the stencil back to 128 for the next light.

float4x4 viewProjection;
float4x4 view;
float3 resolution = { 1280, 720, 0 };
float3 camera_tan_half_fov = { 1, -1, -1000 };   // far-plane corner scales, see the renderer
float3 light_pos_view_space;
float3 light_pos_world_space;
float light_max_radius = 1.0;
float light_intensity = 1.0;
float light_inv_delta_radius = 1.0;
float3 light_color = { 1, 1, 1 };
texture2D gBufferTex { filter = point; mipFilter = none; address = clamp; }
texture2D normalTex { filter = point; mipFilter = none; address = clamp; }
texture2D diffuseTex { filter = point; mipFilter = none; address = clamp; }

glsl {
    // The depth written by packDepth in the geometry buffer's red, green and blue.
    float unpackDepth(vec3 e) { return dot(e, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0)); }
}

// The light volume mesh is a unit sphere around the origin.
vertex vsVolume {
    in vec3 inPosition : POSITION;
    void main()
    {
        vec3 world = inPosition * light_max_radius + light_pos_world_space;
        gl_Position = viewProjection * vec4(world, 1.0);
    }
}

fragment psMark {
    out vec4 outLight : COLOR0;
    void main() { outLight = vec4(0.0); }
}

fragment psLight {
    out vec4 outLight : COLOR0;
    out vec4 outSpecular : COLOR1;
    void main()
    {
        vec2 uv = gl_FragCoord.xy / max(resolution.xy, vec2(1.0));
        float depth = unpackDepth(texture(gBufferTex, uv).rgb); // -view z / far
        vec2 ndc = uv * 2.0 - 1.0;
        vec3 farPoint = vec3(ndc.x * camera_tan_half_fov.x, ndc.y * camera_tan_half_fov.y, camera_tan_half_fov.z);
        vec3 position = farPoint * depth;
        vec2 nxy = texture(normalTex, uv).xy * 2.0 - 1.0;
        vec3 normal = vec3(nxy, sqrt(max(1.0 - dot(nxy, nxy), 0.0)));
        vec3 toLight = light_pos_view_space - position;
        float distance = length(toLight);
        vec3 l = toLight / max(distance, 1e-4);
        float attenuation = clamp((light_max_radius - distance) * light_inv_delta_radius, 0.0, 1.0);
        float diffuseTerm = max(dot(normal, l), 0.0) * attenuation * light_intensity;
        vec3 h = normalize(l + normalize(-position));
        float specularTerm = pow(max(dot(normal, h), 0.0), 32.0) * attenuation * light_intensity;
        // The final mix multiplies the light by the surface's colour.
        outLight = vec4(light_color * diffuseTerm, 1.0);
        outSpecular = vec4(light_color * specularTerm, 1.0);
    }
}

technique stencilAccLightTechnique {
    pass mark {
        vertex = vsVolume; fragment = psMark;
        cull = none; depthTest = true; depthWrite = false; depthFunc = lessEqual; colorWrite = none;
        stencil = true; stencilFunc = always; stencilRef = 128;
        twoSidedStencil = true;
        stencilZFail = decr;          // front faces behind the surface
        backStencilFunc = always;
        backStencilZFail = incr;      // back faces behind the surface
    }
    pass light {
        vertex = vsVolume; fragment = psLight;
        cull = ccw; depthTest = false; depthWrite = false;
        blend = true; blendSrc = one; blendDst = one;
        stencil = true; stencilFunc = notEqual; stencilRef = 128;
        stencilPass = replace;        // back to 128 for the next light
    }
}
