#pragma once

#include <LinearMath/btIDebugDraw.h>

// The world's debug drawer: keeps a debug mode and draws nothing. Owned by
// PhysicsManager; main thread only.
class PhysicsDebugger : public btIDebugDraw {
public:
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override { }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override { }
    void reportErrorWarning(const char*) override { }
    void draw3dText(const btVector3&, const char*) override { }
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    int mode_ = 0;
};
