#pragma once

class VLDirector;

// What the application may answer for the director. Implemented by a reference-counted object, which the
// director refers to without owning.
class VLDirectorDelegate {
public:
    // Loads the projection when the director's projection is the custom one.
    virtual void updateProjection() {}
    virtual void directorDidReshapeProjection(VLDirector* director) { (void)director; }
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) {
        (void)orientation;
        return true;
    }

protected:
    VLDirectorDelegate() = default;
    ~VLDirectorDelegate() = default;
};
