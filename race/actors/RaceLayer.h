#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "race/course/TileInfos.h"

#include <span>
#include <vector>

class GameObject;
class RaceHud;
class Ship;
class Terrain;
class TileWorld;
class b2World;

// The race layer as the race's objects see it: the course they stand on, its physics world, where the
// player's boat is and whether the race runs. The race scene's game layer implements it; objects hold it
// through a weak handle, so that an object that outlives its race asks nothing of a freed layer.
class RaceLayer : public VLLayer {
public:
    // The physics world the boats' bodies live in; it belongs to the layer.
    virtual b2World* world() const = 0;
    // The course node, parent of every race object; null while the race is being built.
    virtual Terrain* terrain() const = 0;
    // The water's height at a course x; 0 without a course.
    virtual float getTerrainHeightAtX(float x) const = 0;
    // Starts a dip of the drawn water around x.
    virtual void bounceAtX(float x, float strength) = 0;
    // The x of the player's boat; 0 without one.
    virtual float getHeroPosX() const = 0;
    virtual bool isGameStarted() const = 0;
    // The race settings' game mode, 0 to 7.
    virtual int currentGameMode() const = 0;
    // The laps of the race, and the course length that one lap is; 0 while unknown.
    virtual int getMaxLaps() const { return 0; }
    virtual float getTerrainLenght() const { return 0; }
    // The race's track type; -1 while unknown.
    virtual int getTrackName() const { return -1; }
    // The licence id of a licence test, -1 otherwise.
    virtual int currentLicenseId() const { return -1; }
    // The race's event type in a career event, -1 otherwise.
    virtual int currentEventType() const { return -1; }
    // In a career event, the licence category of the event's bundle; -1 otherwise.
    virtual int getCurrentCategory() const { return -1; }
    // The race's opponents; index getOpponentsCount() is the player's boat. Beyond it, (0, 0) and NO.
    virtual int getOpponentsCount() const { return 0; }
    virtual CGPoint getOpponentPos(int) const { return CGPoint{0, 0}; }
    virtual bool getOpponentIncapacited(int) const { return false; }
    // The race's HUD; null in a race without one (the credits).
    virtual RaceHud* raceHud() const { return nullptr; }
    virtual bool isRaceOver() const { return false; }
    // The race shakes briefly (the player's boat exploded on screen).
    virtual void screenShakeTest() {}
    // The course tile under a point of the world, and the eating of a pick-up tile; nothing without a course.
    virtual TileInfos getTileInfoAtPoint(CGPoint, TileWorld*) const { return {}; }
    virtual void eatCoinsAt(const TileInfos&, bool, vlColor4F, TileWorld*) {}
    // The boats, for what one boat does to the others: the player's (null without one) and the
    // computer-driven ones.
    virtual Ship* heroShip() const { return nullptr; }
    virtual std::span<const RefPtr<Ship>> opponentShips() const { return {}; }
    // A shot put in play joins the race's live shots, under the course at z; without a race it stays out.
    virtual void addProjectile(GameObject*, int) {}
    // An object joins the race's objects under the course at z; without a race it stays out.
    virtual void addGameObject(GameObject*, int) {}
    // The race's objects that shots and beams can hit; none by default.
    virtual const std::vector<RefPtr<GameObject>>& getGameObjectArray() const;
};
