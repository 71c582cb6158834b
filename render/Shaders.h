/*
 * Holds the vertex and fragment shader texts for meshes, sprites, coloured triangles, interface
 * quads and full-screen passes. Each vertex text reads its attributes from fixed locations and
 * hands values on through v_ outputs, which the fragment text paired with it must declare with the
 * same names and types. Vertex buffers have to follow those locations; for meshes, 3 to 6 hold the
 * four columns of the instance matrix. One program covers several looks by testing a number, such
 * as u_mode, u_unlit, a_part or the first component of a_shape, so those numbers must agree with
 * the code that fills them.
 */
#pragma once

// Shader texts in the common subset of GLSL 3.30 core and GLSL ES 3.00; the loader adds the version line.
namespace horde::shaders {

// Lit meshes, instanced: flat faces from screen derivatives, one warm sun, a sky/ground ambient, distance
// fog. The outline pass uses the same program, pushed out along the normals and unlit.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_part;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_colorA;
layout(location = 8) in vec4 i_colorB;
layout(location = 9) in vec4 i_extra;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_colorA;
out vec3 v_colorB;
out vec3 v_emission;
out float v_part;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = m * vec4(a_position, 1.0);
    vec3 n = mat3(m) * a_normal;
    float len = length(n);
    if (len > 0.0) world.xyz += n / len * i_extra.w;
    v_world = world.xyz;
    v_colorA = i_colorA.rgb;
    v_colorB = i_colorB.rgb;
    v_emission = i_extra.rgb;
    v_part = a_part;
    gl_Position = u_viewProj * world;
}
)";

// The part arrives as a float, so it is matched by ranges around 0, 1 and 2; anything above 2.5 is
// near black. The checker adds the floors of world x and z: (2.3, 0.5) gives 2 and colour A, (2.3,
// -0.5) gives 1 and colour B. The face normal is flipped towards the camera, so lighting does not
// depend on triangle winding. u_sunDirection points the way the light travels and is not
// normalized here, so its length scales the sun. Fog is squared: halfway through the range it
// hides a quarter of the colour. Unlit output skips fog too.
inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_colorA;
in vec3 v_colorB;
in vec3 v_emission;
in float v_part;
uniform vec3 u_cameraPos;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_skyColor;
uniform vec3 u_groundColor;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
uniform float u_unlit;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 base = v_colorA;
    if (v_part > 0.5 && v_part < 1.5) base = v_colorB;
    else if (v_part > 1.5 && v_part < 2.5) {
        float c = mod(floor(v_world.x) + floor(v_world.z + 0.001), 2.0);
        base = mix(v_colorA, v_colorB, c);
    } else if (v_part > 2.5) base = vec3(0.06, 0.06, 0.07);
    if (u_unlit > 0.5) {
        o_color = vec4(v_colorA, 1.0);
        return;
    }
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    vec3 toEye = u_cameraPos - v_world;
    if (dot(n, toEye) < 0.0) n = -n;
    float sun = max(dot(n, -u_sunDirection), 0.0);
    vec3 ambient = mix(u_groundColor, u_skyColor, n.y * 0.5 + 0.5);
    // A soft rim keeps dark bodies readable against dark ground.
    float rim = pow(1.0 - max(dot(n, normalize(toEye)), 0.0), 3.0) * 0.25;
    vec3 color = base * (ambient + u_sunColor * sun) + base * rim + v_emission;
    float fog = clamp((length(toEye) - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(color, u_fogColor, fog * fog), 1.0);
}
)";

// Camera-facing quads: blob shadows lie on the ground (u_mode 0), particles face the camera (u_mode 1).
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_positionSize;
layout(location = 2) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform float u_mode;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 p = i_positionSize.xyz;
    float s = i_positionSize.w;
    if (u_mode < 0.5) p += vec3(a_corner.x, 0.0, a_corner.y) * s;
    else p += (u_right * a_corner.x + u_up * a_corner.y) * s;
    v_uv = a_corner;
    v_color = i_color;
    gl_Position = u_viewProj * vec4(p, 1.0);
}
)";

// The distance from the quad's centre shapes both modes, and the corners beyond 1 are discarded to
// leave a disc. A shadow is full up to 0.35 and gone at 1, so at 0.675 it has half its alpha. A
// particle starts fading at 0.25 and has a brighter core that returns to its own colour by 0.6: a
// channel of 0.2 becomes 0.57 at the centre, and 0.5 is capped at 1.
inline constexpr const char* kSpriteFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform float u_mode;
layout(location = 0) out vec4 o_color;
void main() {
    float d = length(v_uv);
    if (d > 1.0) discard;
    float a;
    vec3 c = v_color.rgb;
    if (u_mode < 0.5) {
        a = 1.0 - smoothstep(0.35, 1.0, d);
    } else {
        a = 1.0 - smoothstep(0.25, 1.0, d);
        c = mix(min(c * 1.6 + 0.25, vec3(1.0)), c, smoothstep(0.0, 0.6, d));
    }
    o_color = vec4(c, a * v_color.a);
}
)";

// Unlit coloured triangles (trails, the sky).
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Writes the interpolated vertex colour unchanged, with no light or fog, so any fade must already
// be in the vertex alpha.
inline constexpr const char* kColorFragment = R"(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color; }
)";

// Interface quads: plain and rounded rectangles, circles, rings and drops drawn from distances, glyphs from
// the font's distance field with an outline, fills cut by angle.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_outline;
layout(location = 5) in vec4 a_extra;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_outline;
out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_outline = a_outline;
    v_extra = a_extra;
    gl_Position = u_proj * vec4(a_position, 1.0);
}
)";

// v_shape.x picks 1 rounded, 2 ellipse, 3 ring, 4 glyph, 5 drop or 6 soft shadow; 0 fills the
// quad. Modes 1, 2, 3 and 5 find a distance d, negative inside, which coverage() turns into an
// edge about a pixel wide. With size 100 by 40 the radius is capped at 20, so the middle of the
// right edge gives q = (20, 0), d = 0 and half coverage. Glyphs return before the radial cut. That
// cut measures angles from the bottom, so origins 0 to 3 mean bottom, right, top and left.
inline constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_outline;
in vec4 v_extra;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
float coverage(float d) {
    float w = max(fwidth(d), 0.0001);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
void main() {
    int mode = int(v_shape.x + 0.5);
    vec2 size = v_shape.zw;
    vec2 p = (v_uv - 0.5) * size;
    vec4 color = v_color;
    float a = 1.0;
    if (mode == 1 || mode == 6) {
        float r = min(v_shape.y, 0.5 * min(size.x, size.y));
        vec2 q = abs(p) - 0.5 * size + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (mode == 1) a = coverage(d);
        else a = 1.0 - smoothstep(-r, 0.0, d);
    } else if (mode == 2) {
        vec2 e = p / (0.5 * size);
        float d = (length(e) - 1.0) * 0.5 * min(size.x, size.y);
        a = coverage(d);
    } else if (mode == 3) {
        float radius = 0.5 * min(size.x, size.y);
        float d = abs(length(p) - (radius - 0.5 * v_shape.y)) - 0.5 * v_shape.y;
        a = coverage(d);
    } else if (mode == 4) {
        vec2 uv = v_uv;
        float dist = texture(u_atlas, uv).r;
        float w = max(fwidth(dist), 0.0001) * 0.75;
        float fill = smoothstep(0.5 - w, 0.5 + w, dist);
        float edge = 0.5 - v_extra.x;
        float outline = v_extra.x > 0.0 ? smoothstep(edge - w, edge + w, dist) : 0.0;
        vec4 c = mix(vec4(v_outline.rgb, v_outline.a * outline), vec4(color.rgb, color.a), fill);
        a = max(fill * color.a, outline * v_outline.a);
        o_color = vec4(c.rgb, a);
        if (o_color.a <= 0.003) discard;
        return;
    } else if (mode == 5) {
        // A drop: a circle at the bottom drawn out into a point at the top.
        vec2 e = p / (0.5 * size.x);
        e.y += 0.35;
        float k = clamp(e.y, 0.0, 1.4);
        float d = length(vec2(e.x * (1.0 + k * 0.9), max(e.y - k * 0.55, min(e.y, 0.0)))) - 0.62;
        a = coverage(d * 0.5 * size.x);
    }
    if (v_extra.y < 0.999) {
        // Radial fill: the visible part sweeps from the origin side by the fill amount.
        float start = v_extra.z * 1.5707963;
        float ang = atan(p.x, -p.y);
        float dir = v_extra.w > 0.5 ? -1.0 : 1.0;
        float t = mod(dir * (ang - start) + 6.2831853 * 4.0, 6.2831853) / 6.2831853;
        if (t > v_extra.y) discard;
    }
    o_color = vec4(color.rgb, color.a * a);
    if (o_color.a <= 0.003) discard;
}
)";

// The finished picture copied into the window.
inline constexpr const char* kBlitVertex = R"(
layout(location = 0) in vec2 a_corner;
out vec2 v_uv;
void main() {
    v_uv = a_corner * 0.5 + 0.5;
    gl_Position = vec4(a_corner, 0.0, 1.0);
}
)";

// Blends by height on the screen, not by view direction. With kBlitVertex, v_uv.y runs from 0 at
// the bottom to 1 at the top; smoothstep flattens both ends, so a quarter of the way up only about
// 16% of u_top shows.
inline constexpr const char* kSkyFragment = R"(
in vec2 v_uv;
uniform vec3 u_top;
uniform vec3 u_bottom;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(mix(u_bottom, u_top, smoothstep(0.0, 1.0, v_uv.y)), 1.0); }
)";

}  // namespace horde::shaders
