#pragma once

#include "platform/core/RefPtr.h"

class ActiveSystem;
class Body;
class Brake;
class Engine;
class Equipment;
class PassiveSystem;
class Weapon;

// The equipment catalogue: the definition of every equipment id, made on request. Ids come in bands of
// 4000, one per category: brakes from 0, engines from 4000, bodies from 8000, weapons from 12000, active
// systems from 16000 and passive systems from 20000; inside a band only the ids with a row of the band's
// table exist.
//
// Unlike other factories, the Create operations hand a new definition to the caller, who owns it; asking
// twice gives two equal, separate definitions. They touch the texture caches (see Equipment), so they run
// on the main thread. The look-ups below them read the tables only and are safe anywhere, so that boats can
// be built and decoded on worker queues without making definitions.
class EquipmentManager {
public:
    static constexpr int kBandSize = 4000;
    static constexpr int kIdLimit = 6 * kBandSize; // every id from here on is outside the catalogue

    EquipmentManager() = delete;

    // The definition of the id, of its category's class, with its id set; null when no row defines it.
    static RefPtr<Equipment> CreateEquipmentFor(int equipmentId);
    static RefPtr<Brake> CreateBrakeFor(int equipmentId);
    static RefPtr<Engine> CreateEngineFor(int equipmentId);
    static RefPtr<Body> CreateBodyFor(int equipmentId);
    static RefPtr<Weapon> CreateWeaponFor(int equipmentId);
    static RefPtr<ActiveSystem> CreateActiveSystemFor(int equipmentId);
    static RefPtr<PassiveSystem> CreatePassiveSystemFor(int equipmentId);

    // The category of the id's definition, -1 when there is none.
    static int categoryFor(int equipmentId);
    // How often the id's definition can be upgraded, 0 when there is none.
    static int maxNumberOfUpgradeFor(int equipmentId);
};
