#pragma once

// The mark of a scene that moves from one scene to another. The director leaves the exit and enter calls
// of the scenes it joins to it: a scene switch to a transition does not exit the running scene, and a
// switch away from a transition does not enter the new one.
class VLTransitionSceneProtocol {
protected:
    VLTransitionSceneProtocol() = default;
    virtual ~VLTransitionSceneProtocol() = default;
};
