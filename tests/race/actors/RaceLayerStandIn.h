#pragma once

#include "race/actors/GameObject.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Ship.h"
#include "race/course/CourseTestSupport.h"
#include "race/course/Terrain.h"

#include <functional>
#include <vector>

// The race as its boats see it, for tests: a world, water of a chosen height along x, a hero x, a game mode
// and a started flag, with the bounces it was asked for counted; the laps, the course length, the event type,
// a HUD and an over flag; the race's category and its racers; course tiles by point, with the flags of those
// eaten; the boats it holds.
class RaceLayerStandIn : public RaceLayer {
public:
    // A race on the world with flat water at `waterHeight`.
    static RefPtr<RaceLayerStandIn> onFlatWater(b2World* world, float waterHeight) {
        RefPtr<RaceLayerStandIn> race = RefPtr<RaceLayerStandIn>::make();
        race->worldRef = world;
        race->water = [waterHeight](float) { return waterHeight; };
        return race;
    }

    b2World* world() const override { return worldRef; }
    Terrain* terrain() const override { return course; }
    float getTerrainHeightAtX(float x) const override { return water ? water(x) : 0; }
    void bounceAtX(float, float) override { ++bounces; }
    float getHeroPosX() const override { return heroX; }
    bool isGameStarted() const override { return started; }
    int currentGameMode() const override { return mode; }
    int getMaxLaps() const override { return maxLaps; }
    float getTerrainLenght() const override { return length; }
    int getTrackName() const override { return track; }
    int currentEventType() const override { return eventType; }
    int getCurrentCategory() const override { return category; }
    int getOpponentsCount() const override { return static_cast<int>(racers.size()) - 1; }
    CGPoint getOpponentPos(int index) const override {
        return index >= 0 && index < static_cast<int>(racers.size()) ? racers[std::size_t(index)]
                                                                     : CGPoint{0, 0};
    }
    bool getOpponentIncapacited(int index) const override {
        return index >= 0 && index < static_cast<int>(down.size()) && down[std::size_t(index)];
    }
    RaceHud* raceHud() const override { return hud; }
    bool isRaceOver() const override { return over; }
    TileInfos getTileInfoAtPoint(CGPoint point, TileWorld*) const override {
        return tiles ? tiles(point) : TileInfos{};
    }
    void eatCoinsAt(const TileInfos& info, bool, vlColor4F, TileWorld*) override {
        eaten.push_back(info.flag);
    }
    void addProjectile(GameObject* projectile, int) override { shots.emplace_back(projectile); }
    const std::vector<RefPtr<GameObject>>& getGameObjectArray() const override { return objects; }
    Ship* heroShip() const override { return hero; }
    std::span<const RefPtr<Ship>> opponentShips() const override { return opponents; }

    b2World* worldRef = nullptr;
    Terrain* course = nullptr;
    std::function<float(float)> water;
    float heroX = 0;
    bool started = false;
    int mode = 3;
    int bounces = 0;
    int maxLaps = 3;
    float length = 1000;
    int track = 4;
    int eventType = -1;
    int category = -1;
    // Every racer's place, the player's boat last, and which are out of action.
    std::vector<CGPoint> racers;
    std::vector<bool> down;
    RaceHud* hud = nullptr;
    bool over = false;
    std::function<TileInfos(CGPoint)> tiles;
    std::vector<int> eaten;
    Ship* hero = nullptr;
    std::vector<RefPtr<Ship>> opponents;
    // The shots put in play, and the objects that shots and beams can hit.
    std::vector<RefPtr<GameObject>> shots;
    std::vector<RefPtr<GameObject>> objects;
};
