#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "render/DrawList.h"
#include "render/UiBatch.h"

namespace horde {

class Canvas;
class GameObject;
class MeshRenderer;
class Outline;
class ParticleSystem;
class TrailRenderer;

// Reads the running engine's scene into a frame's draw list: meshes with their poses, outlines and blob
// shadows, particles, trails, and the quads of the world and screen canvases (images and text). Pure: no
// graphics context, so it runs and is tested headless. It only reads the scene.
class FrameExtract {
public:
    // The MeshRenderer kind drawn as a soft disc of light lying flat (a fire's glow), not as a mesh.
    static constexpr std::string_view kGlowKind = "glow";

    explicit FrameExtract(const FontAtlas& font);

    // Fills `out` from Engine::TryCurrent(); without an engine the list is empty.
    void Extract(DrawList& out);

    // Leaves the screen canvases out (the developer panel's hide-all-windows switch).
    void SetInterfaceHidden(bool hidden) { _interfaceHidden = hidden; }
    // A short shake of the view from now on (a quarter of a second); `strength` 0..1.
    void Shake(float strength);

    // What the animator's figure is doing: the pose of its latest trigger, or else of its base layer's state;
    // idle when content gives the name no pose. Where the animator has a walk parameter, an idle or walking
    // figure walks while the parameter is above its threshold and stands otherwise.
    static AnimatorPose CurrentPose(const Animator& animator);
    // The pose as an extra local transform in the animator object's space, at game time `time` (seconds);
    // `phaseSeed` keeps figures of one crowd out of step.
    static Mat4 PoseMatrix(const Animator& animator, uint32_t phaseSeed, float time);

private:
    struct CanvasEntry {
        const Canvas* canvas;
        uint64_t sequence;
    };

    void VisitWorld(const GameObject& object, const Mat4& parent, const Outline* outline, DrawList& out);
    void AddMesh(const MeshRenderer& renderer, const Mat4& model, const Outline* outline, DrawList& out);
    void AddParticles(const ParticleSystem& system, const Mat4& model, DrawList& out);
    void AddTrail(const TrailRenderer& trail, const Vec3& cameraPos, DrawList& out);
    void AddCanvas(const Canvas& canvas);
    void VisitUi(const GameObject& object, const Mat4& parent, float alpha);
    Mat4 ShakenView(const Mat4& view);

    UiBatch _ui;
    std::vector<CanvasEntry> _canvases;
    std::vector<const TrailRenderer*> _trails;
    float _shake = 0;
    double _shakeStart = 0;
    bool _interfaceHidden = false;
};

}  // namespace horde
